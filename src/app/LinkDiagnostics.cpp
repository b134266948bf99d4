/*
 * Gives the plotter link its diagnostics by forwarding each call to the application's redaction,
 * support store, trace recorder and private temp files. No recorder is held between calls, so each
 * trace call acts on whichever recorder is current then, and does nothing or returns empty text
 * without one.
 */
#include "app/LinkDiagnostics.h"

#include "app/LogRedaction.h"
#include "app/RvSupportStore.h"
#include "app/TraceRecorder.h"
#include "document/PrivateTempFiles.h"

namespace rv::app {

LinkDiagnostics::LinkDiagnostics(QString supportRoot)
    : m_supportRoot(std::move(supportRoot))
{ }

QString LinkDiagnostics::redact(const QString &text) const
{
    return redactLogText(text);
}

QString LinkDiagnostics::anomalyReportPath(const QString &root, const QString &tag) const
{
    return RvSupportStore::anomalyReportPath(root, tag);
}

bool LinkDiagnostics::isTracing() const
{
    return TraceRecorder::current() != nullptr;
}

void LinkDiagnostics::trace(const QString &category, const QString &event, const QVariantMap &fields)
{
    TraceRecorder *recorder = TraceRecorder::current();
    if (!recorder)
        return;
    // Only the exact text "Job" selects the Job category; anything else, "job" included, is
    // recorded as Transport.
    const TraceCategory kind
        = category == QLatin1String("Job") ? TraceCategory::Job : TraceCategory::Transport;
    recorder->record(kind, event.toUtf8().constData(), fields);
}

QString LinkDiagnostics::recentTraceText(int count) const
{
    const TraceRecorder *recorder = TraceRecorder::current();
    return recorder ? recorder->recentEventsText(count) : QString();
}

QString LinkDiagnostics::writePrivateTempFile(
    const QString &prefix, const QString &suffix, const QByteArray &bytes)
{
    // Qualified because the bare name would find this three-argument member, not the free function
    // that also takes a stamp.
    return rv::document::writePrivateTempFile(prefix, rv::document::tempFileStamp(), suffix, bytes);
}

}  // namespace rv::app
