#pragma once

#include <QString>
#include <QVariantMap>

namespace rv::plotter {

class ILinkDiagnostics;

// The diagnostics the process entry hands the link, as every part of the
// link uses them: trace events while a recorder runs, and redacted texts.
// Without diagnostics nothing is traced and texts pass unchanged.
class LinkTrace
{
public:
    ILinkDiagnostics *diagnostics() const { return m_diagnostics; }
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }

    // category is "Transport" or "Job".
    void trace(const QString &category, const QString &event, const QVariantMap &fields) const;
    QString redact(const QString &text) const;

private:
    ILinkDiagnostics *m_diagnostics = nullptr;
};

}  // namespace rv::plotter
