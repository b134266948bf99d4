#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace rv::plotter {

// What the plotter link needs from the application's diagnostics, handed in
// by the process entry: log redaction, where anomaly reports go, and the
// structured trace, and files for outside data only this user can read.
class ILinkDiagnostics
{
public:
    virtual ~ILinkDiagnostics() = default;

    // Removes secrets and personal paths from text bound for logs and files.
    virtual QString redact(const QString &text) const = 0;
    // The support folder and the path of an anomaly report tagged with tag in it.
    virtual QString supportRoot() const = 0;
    virtual QString anomalyReportPath(const QString &root, const QString &tag) const = 0;
    // True while a trace recorder is installed.
    virtual bool isTracing() const = 0;
    // category is "Transport" or "Job".
    virtual void trace(const QString &category, const QString &event, const QVariantMap &fields) = 0;
    // The text of the last count trace events, oldest first.
    virtual QString recentTraceText(int count) const = 0;
    // Creates a file only this user can read, under an unpredictable name
    // starting with prefix, holding bytes. The path, or empty on failure.
    virtual QString writePrivateTempFile(
        const QString &prefix, const QString &suffix, const QByteArray &bytes)
        = 0;
};

}  // namespace rv::plotter
