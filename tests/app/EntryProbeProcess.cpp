// The program with another QML root, from RV_PROBE_ROOT (a broken one, or
// one that arms a relaunch). A relaunch runs with RV_PROBE_NEXT_ROOT's root.
// With RV_PROBE_STARTED set, each start appends "<pid> <root>" to that file,
// so a test can tell its own processes from what earlier runs left.
#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include "app/ApplicationEntry.h"

int main(int argc, char *argv[])
{
    const QUrl root(qEnvironmentVariable("RV_PROBE_ROOT"));
    if (qEnvironmentVariableIsSet("RV_PROBE_STARTED")) {
        QFile started(qEnvironmentVariable("RV_PROBE_STARTED"));
        if (started.open(QIODevice::WriteOnly | QIODevice::Append))
            started.write(
                QByteArray::number(QCoreApplication::applicationPid()) + ' ' + root.toEncoded() + '\n');
    }
    if (qEnvironmentVariableIsSet("RV_PROBE_NEXT_ROOT")) {
        qputenv("RV_PROBE_ROOT", qgetenv("RV_PROBE_NEXT_ROOT"));
        qunsetenv("RV_PROBE_NEXT_ROOT");
    }
    return rv::app::runApplication(argc, argv, root);
}
