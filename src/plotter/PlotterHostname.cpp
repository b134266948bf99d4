#include "plotter/PlotterHostname.h"

#include <QRegularExpression>

#include "settings/PlotterVersion.h"

namespace rv::plotter {

QString deriveHostname(const QString &name)
{
    static const QRegularExpression disallowed(QStringLiteral("[^a-z0-9-]"));
    QString host = name.toLower();
    host.replace(QLatin1Char(' '), QLatin1Char('-'));
    host.remove(disallowed);
    return host.left(32);
}

QString defaultMdnsHostname()
{
    const int type = rv::settings::savedPlotterVersion();
    QString base;
    switch (type) {
    case 1:
        base = QStringLiteral("Canvero 1824");
        break;
    case 2:
        base = QStringLiteral("Canvero 2436");
        break;
    case 3:
        base = QStringLiteral("Canvero Vistara");
        break;
    default:
        base = rv::settings::plotterVersionDisplayName(type);
        base.remove(QStringLiteral("Rivvel "));
        base.remove(QLatin1Char(' '));
        break;
    }
    return deriveHostname(base);
}

}  // namespace rv::plotter
