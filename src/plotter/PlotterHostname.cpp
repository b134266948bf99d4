/*
 * Turns a plotter's name into a host name, and builds the default one from the saved machine type,
 * using the type's display name when it has no host name base.
 */
#include "plotter/PlotterHostname.h"

#include <QRegularExpression>

#include "settings/PlotterConfig.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

QString deriveHostname(const QString &name)
{
    static const QRegularExpression disallowed(QStringLiteral("[^a-z0-9-]"));
    QString host = name.toLower();
    host.replace(QLatin1Char(' '), QLatin1Char('-'));
    // Spaces are already dashes here; "Pen Bot_2" gives "pen-bot2".
    host.remove(disallowed);
    return host.left(32);
}

QString defaultMdnsHostname()
{
    const int type = rv::settings::savedPlotterVersion();
    QString base = QString::fromStdString(rv::settings::machineFacts(type).hostnameBase);
    if (base.isEmpty()) {
        base = rv::settings::plotterVersionDisplayName(type);
        base.remove(QStringLiteral("Rivvel "));
        base.remove(QLatin1Char(' '));
    }
    return deriveHostname(base);
}

}  // namespace rv::plotter
