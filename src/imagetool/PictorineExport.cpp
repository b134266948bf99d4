/*
 * Names and writes the SVG files of a finished drawing, one per brush width and then the combined
 * one. Widths become labels, labels become paths, and the paths are matched to the drawings by
 * position alone, so both have to follow the ascending key order of the map. The first failure
 * ends the export, and its message also lists what was already saved.
 */
#include "imagetool/PictorineExport.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "base/FileReplacing.h"

namespace rv::imagetool::pictorine {

namespace {

// Equal widths never get distinct labels, so the search for enough decimals needs an end.
constexpr int kMaxWidthDecimals = 6;

QString widthLabel(double width, int decimals)
{
    return QString::number(width, 'f', decimals);
}

// The fewest decimals, from one, at which the widths have distinct labels.
int decimalsTellingApart(const QList<double> &widths)
{
    // 0.7 and 0.72 both read "0.7" at one decimal, but "0.70" and "0.72" at two, so 2 is returned.
    // The maximum itself is not tested, as it is the answer either way.
    for (int decimals = 1; decimals < kMaxWidthDecimals; ++decimals) {
        QSet<QString> labels;
        for (double width : widths)
            labels.insert(widthLabel(width, decimals));
        if (labels.size() == widths.size())
            return decimals;
    }
    return kMaxWidthDecimals;
}

// "1 of the 4 files was saved before the export stopped: cat_2.0mm.svg";
// empty when none was.
QString savedBeforeTheStop(const QStringList &saved, qsizetype total)
{
    if (saved.isEmpty())
        return {};
    QStringList names;
    for (const QString &path : saved)
        names << QFileInfo(path).fileName();
    const QString list = names.join(QStringLiteral(", "));
    if (saved.size() == 1)
        return QStringLiteral("1 of the %1 files was saved before the export stopped: %2")
            .arg(QString::number(total), list);
    return QStringLiteral("%1 of the %2 files were saved before the export stopped: %3")
        .arg(QString::number(saved.size()), QString::number(total), list);
}

}  // namespace

QStringList brushWidthLabels(const QList<double> &widths)
{
    // Groups the widths by their one-decimal label; only a group of two or more gets longer
    // labels. 0.7, 0.72 and 1.5 become "0.70", "0.72" and "1.5".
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
    // completeBaseName keeps inner dots: "cat.v2.svg" gives the base "cat.v2" and the suffix
    // "svg".
    const QFileInfo info(chosenPath);
    const QString dir = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("svg") : info.suffix();
    QStringList paths;
    // All four parts go into one arg call, so a "%1" inside the chosen file name is not taken for
    // a place marker.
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
    // The detailed reason goes to the log only; the returned message names just the path.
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
    // The widths' files that stand already are told with the failure.
    const auto failed = [&](const QString &error) {
        result.error = error;
        // The + 1 counts the combined drawing: three widths make 4 files.
        const QString saved = savedBeforeTheStop(result.brushFiles, paths.size() + 1);
        if (!saved.isEmpty())
            result.error += QStringLiteral("\n\n") + saved;
        return result;
    };
    // keys() and this loop both run in ascending key order, so the index pairs each drawing with
    // its own path.
    qsizetype index = 0;
    for (const QString &brushSvg : brushSvgs) {
        const QString &path = paths.at(index++);
        if (const QString error = writeSvgFile(path, brushSvg); !error.isEmpty())
            return failed(error);
        // Added only after a successful write, so the failure message never names a file that was
        // not saved.
        result.brushFiles << path;
        qDebug() << "Exported multi-brush SVG:" << path;
    }
    // Written last, so the file at the chosen path is replaced only when all the per-width files
    // are in place.
    if (const QString error = writeSvgFile(chosenPath, svg); !error.isEmpty())
        return failed(error);
    return result;
}

}  // namespace rv::imagetool::pictorine
