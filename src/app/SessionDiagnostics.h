#pragma once

#include <QString>

#include <memory>

namespace rv::app {

class RvSupportStore;
class SessionLogger;
class TraceRecorder;

// The diagnostics the process entry starts before anything else: the support
// store (lock, rotation, pruning), the session log with its header and
// handlers, and the current trace recorder with its "startup" event. Only
// the process that holds the support lock writes "session-log.txt" and
// "trace.jsonl"; a second instance writes neither.
//
// Ends in the order logger, trace, store: the store's lock goes last.
class SessionDiagnostics
{
public:
    explicit SessionDiagnostics(const QString &versionText);
    ~SessionDiagnostics();

    SessionDiagnostics(const SessionDiagnostics &) = delete;
    SessionDiagnostics &operator=(const SessionDiagnostics &) = delete;

    RvSupportStore &store() const { return *m_store; }
    SessionLogger &logger() const { return *m_logger; }
    TraceRecorder &trace() const { return *m_trace; }

    // Runs just before a relaunch starts the new process, so that process can
    // take the lock and truncate the trace.
    void releaseForRelaunch();

private:
    std::unique_ptr<RvSupportStore> m_store;
    std::unique_ptr<TraceRecorder> m_trace;
    std::unique_ptr<SessionLogger> m_logger;
};

}  // namespace rv::app
