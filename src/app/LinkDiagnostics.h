#pragma once

#include <QString>

#include "plotter/ILinkDiagnostics.h"

namespace rv::app {

// The application's diagnostics as the plotter link sees them: the session
// log's redaction, anomaly reports in the support folder and the trace.
class LinkDiagnostics : public rv::plotter::ILinkDiagnostics
{
public:
    explicit LinkDiagnostics(QString supportRoot);

    QString redact(const QString &text) const override;
    QString supportRoot() const override { return m_supportRoot; }
    QString anomalyReportPath(const QString &root, const QString &tag) const override;
    bool isTracing() const override;
    void trace(const QString &category, const QString &event, const QVariantMap &fields) override;
    QString recentTraceText(int count) const override;
    QString writePrivateTempFile(
        const QString &prefix, const QString &suffix, const QByteArray &bytes) override;

private:
    QString m_supportRoot;
};

}  // namespace rv::app
