// A second instance of the diagnostics start-up, run by the tests while the
// test process holds the support lock. Prints what its store found.
#include <QCoreApplication>

#include <cstdio>

#include "app/AppIdentity.h"
#include "app/RvSupportStore.h"
#include "app/SessionDiagnostics.h"
#include "app/SessionLogger.h"
#include "app/TraceRecorder.h"

int main(int argc, char **argv)
{
    rv::applyApplicationIdentity();
    QCoreApplication app(argc, argv);
    rv::SessionDiagnostics diagnostics(rv::applicationVersionText());
    diagnostics.trace().record(rv::TraceCategory::Transport, "wsConnected");
    qWarning("peer warning");
    std::printf("holdsLock=%d usable=%d logFilePath=%s\n", int(diagnostics.store().holdsLock()),
        int(diagnostics.store().isUsable()), qPrintable(diagnostics.logger().logFilePath()));
    return 0;
}
