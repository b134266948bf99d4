// Takes a session folder the way the program does, prints its path and
// waits to be killed, so the folder it leaves is a real stale one.
#include <QCoreApplication>

#include <cstdio>

#include "document/SessionCache.h"

using rv::document::SessionCache;

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));
    QCoreApplication app(argc, argv);
    SessionCache::initialize(false);
    std::printf("%s\n", qPrintable(SessionCache::currentPath()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
