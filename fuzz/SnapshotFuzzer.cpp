// Page cache files over arbitrary bytes. The input is the file without its
// closing CRC-32, which is added here so that inputs reach the fields rather
// than stop at the checksum. A page read must write out again and read back.
#include "document/PageSnapshot.h"
#include "document/PageSnapshotCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using rv::document::crc32Update;
using rv::document::PageSnapshot;
using rv::document::PageSnapshotCodec;

namespace {

QString g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_folder = folder.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::uint32_t crc = crc32Update(bytes);
    bytes.append(reinterpret_cast<const char *>(&crc), sizeof crc);

    const QString input = g_folder + QStringLiteral("/input.snap");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    PageSnapshot page;
    if (!PageSnapshotCodec::read(page, input))
        return 0;
    const QString output = g_folder + QStringLiteral("/output.snap");
    PageSnapshot again;
    if (!PageSnapshotCodec::write(page, output) || !PageSnapshotCodec::read(again, output))
        std::abort();
    return 0;
}
