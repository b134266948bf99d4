#include "imagetool/PictorineExport.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "base/FileReplacing.h"

namespace rv::imagetool::pictorine {

namespace {

constexpr int kMaxWidthDecimals = 6;

QString widthLabel(double width, int decimals)
{
    return QString::number(width, 'f', decimals);
}

// The fewest decimals, from one, at which the widths have distinct labels.
int decimalsTellingApart(const QList<double> &widths)
{
    for (int decimals = 1; decimals < kMaxWidthDecimals; ++decimals) {
        QSet<QString> labels;
        for (double width : widths)
            labels.insert(widthLabel(width, decimals));
        if (labels.size() == widths.size())
            return decimals;
    }
    return kMaxWidthDecimals;
}

}  // namespace

QStringList brushWidthLabels(const QList<double> &widths)
{
    QHash<QString, QList<double>> sharing;
    for (double width : widths)
        sharing[widthLabel(width, 1)].append(width);
    QStringList labels;
    for (double width : widths) {
        const QList<double> &group = sharing.value(widthLabel(width, 1));
        labels << widthLabel(width, group.size() > 1 ? decimalsTellingApart(group) : 1);
    }
    return labels;
}

QStringList brushFilePaths(const QString &chosenPath, const QList<double> &widths)
{
    const QFileInfo info(chosenPath);
    const QString dir = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("svg") : info.suffix();
    QStringList paths;
    for (const QString &label : brushWidthLabels(widths))
        paths << QStringLiteral("%1/%2_%3mm.%4").arg(dir, base, label, suffix);
    return paths;
}

QString writeSvgFile(const QString &path, const QString &svg)
{
    rv::base::FileReplacer file(path);
    if (file.hasFailed())
        return QStringLiteral("Failed to open file for writing: ") + path;
    file.write(svg.toUtf8());
    QString reason;
    if (!file.finalize(&reason)) {
        qWarning() << reason;
        return QStringLiteral("Failed to write file: ") + path;
    }
    return {};
}

SvgExport writeSvgExport(
    const QString &chosenPath, const QString &svg, const QMap<double, QString> &brushSvgs)
{
    SvgExport result;
    const QStringList paths = brushFilePaths(chosenPath, brushSvgs.keys());
    qsizetype index = 0;
    for (const QString &brushSvg : brushSvgs) {
        const QString &path = paths.at(index++);
        result.error = writeSvgFile(path, brushSvg);
        if (!result.error.isEmpty())
            return result;
        result.brushFiles << path;
        qDebug() << "Exported multi-brush SVG:" << path;
    }
    result.error = writeSvgFile(chosenPath, svg);
    return result;
}

}  // namespace rv::imagetool::pictorine
