/*
 * Brings up the diagnostics in a fixed order and lets go of them for a relaunch. The store comes
 * first because its lock decides where the log and the trace may go. Rotation precedes the logger,
 * whose opening truncates the current log. The header is written before the handlers are
 * installed, so no captured message can come ahead of it.
 */
#include "app/SessionDiagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "app/RvSupportStore.h"
#include "app/SessionLogHeader.h"
#include "app/SessionLogger.h"
#include "app/TraceRecorder.h"

namespace rv::app {

namespace {

// Where the log goes: the support folder for its owner, nowhere for a second
// instance, a per-process file when the support folder can't be used.
QString sessionLogPathFor(const RvSupportStore &store)
{
    if (store.holdsLock())
        return RvSupportStore::sessionLogPath(store.root());
    if (store.isUsable())
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    // The process id keeps such processes out of each other's files: process 4321 writes
    // "session-log-4321.txt".
    return QStringLiteral("%1/session-log-%2.txt").arg(folder).arg(QCoreApplication::applicationPid());
}

void warnAboutStoreState(const RvSupportStore &store)
{
    if (!store.isUsable()) {
        qWarning("RvSupportStore is not usable (support root could not be created, or the lock failed for a "
                 "reason other than a live peer instance).");
    } else if (!store.holdsLock()) {
        qWarning(
            "RvSupportStore reports a live peer instance already holds the support-store lock; this "
            "process has no session log unless it turns out to be a genuine duplicate that exits shortly "
            "via the single-instance check below.");
    }
}

}  // namespace

SessionDiagnostics::SessionDiagnostics(const QString &versionText)
    : m_store(std::make_unique<RvSupportStore>(QString()))
{
    m_store->rotateSessionLog();
    m_logger = std::make_unique<SessionLogger>(sessionLogPathFor(*m_store));
    writeSessionLogHeader(m_logger.get(), versionText);
    installSessionLogHandlers(m_logger.get());
    m_trace = std::make_unique<TraceRecorder>(
        m_store->holdsLock() ? RvSupportStore::tracePath(m_store->root()) : QString());
    TraceRecorder::setCurrent(m_trace.get());
    m_trace->record(TraceCategory::App, "startup");
    // Comes after the handlers are installed, so that an unusable store is also noted in the
    // fallback log.
    warnAboutStoreState(*m_store);
}

// Defaulted here because the header only forward-declares the member types.
SessionDiagnostics::~SessionDiagnostics() = default;

void SessionDiagnostics::releaseForRelaunch()
{
    // The recorder stops being current before it is closed, and the lock goes last, once the trace
    // file is free.
    TraceRecorder::setCurrent(nullptr);
    m_trace->close();
    m_store->releaseLock();
}

}  // namespace rv::app
