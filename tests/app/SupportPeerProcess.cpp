// A second process for the single-owner tests of the support folder.
// Without arguments it runs the diagnostics start-up and prints what its
// store found; with "--hold" it takes the support lock and keeps it until
// it is killed or its input closes.
#include <QCoreApplication>

#include <cstdio>

#include "app/AppIdentity.h"
#include "app/RvSupportStore.h"
#include "app/SessionDiagnostics.h"
#include "app/SessionLogger.h"
#include "app/TraceRecorder.h"

namespace {

int holdLockUntilKilled()
{
    rv::app::RvSupportStore store {QString()};
    std::printf("holdsLock=%d\n", int(store.holdsLock()));
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    rv::app::applyApplicationIdentity();
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--hold")))
        return holdLockUntilKilled();
    rv::app::SessionDiagnostics diagnostics(rv::app::applicationVersionText());
    diagnostics.trace().record(rv::app::TraceCategory::Transport, "wsConnected");
    qWarning("peer warning");
    std::printf("holdsLock=%d usable=%d logFilePath=%s\n", int(diagnostics.store().holdsLock()),
        int(diagnostics.store().isUsable()), qPrintable(diagnostics.logger().logFilePath()));
    return 0;
}
