// Writes two different pages to one cache file, one after the other, until
// it is killed; prints a line once the first page stands.
#include <QCoreApplication>

#include <cstdio>

#include "SnapshotTestPages.h"
#include "document/PageSnapshotCodec.h"

using rv::document::PageSnapshotCodec;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const auto first = rv::test::samplePage("first", 400);
    const auto second = rv::test::samplePage("second", 900);
    if (!PageSnapshotCodec::write(*first, target))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (!PageSnapshotCodec::write(*second, target) || !PageSnapshotCodec::write(*first, target))
            return 1;
    }
}
