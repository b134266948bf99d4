/*
 * Passes events and texts on to a borrowed diagnostics object, asking at each event whether
 * tracing is on, so recording can start or stop at will.
 */
#include "plotter/LinkTrace.h"

#include "plotter/ILinkDiagnostics.h"

namespace rv::plotter {

void LinkTrace::trace(const QString &category, const QString &event, const QVariantMap &fields) const
{
    if (m_diagnostics && m_diagnostics->isTracing())
        m_diagnostics->trace(category, event, fields);
}

QString LinkTrace::redact(const QString &text) const
{
    return m_diagnostics ? m_diagnostics->redact(text) : text;
}

}  // namespace rv::plotter
