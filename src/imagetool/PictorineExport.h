#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Writing the image tool's drawings: the combined SVG and, after a
// multi-brush run, one file per brush width beside it.
namespace rv::imagetool::pictorine {

// The width parts of the per-width file names, in the order given: one
// decimal in the C locale ("0.7", "12.0"); only widths that would share a
// name get the fewest decimals (up to 6) that tell them apart.
QStringList brushWidthLabels(const QList<double> &widths);

// The per-width file names for a chosen path: "<dir>/<base>_<width>mm.<suffix>",
// the suffix "svg" when the chosen path has none.
QStringList brushFilePaths(const QString &chosenPath, const QList<double> &widths);

// Replaces the file with the text (UTF-8) once all of it is on disk; an
// existing file stays as it was on any failure. Empty error on success,
// otherwise the message the window shows.
QString writeSvgFile(const QString &path, const QString &svg);

struct SvgExport
{
    QString error;  // empty when every file was written
    QStringList brushFiles;  // per-width files written, without the chosen path
};

// The per-width files in ascending width, then the combined drawing at the
// chosen path. Stops at the first file that fails; files already written
// stay, and the error names them.
SvgExport writeSvgExport(
    const QString &chosenPath, const QString &svg, const QMap<double, QString> &brushSvgs);

}  // namespace rv::imagetool::pictorine
