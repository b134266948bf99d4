#pragma once

// Pieces the setup sheets of one job and of a batch share.

#include <QString>
#include <QVariantMap>

// The colour swatch of a tool row; large: with min-width and line-height.
QString setupSheetSwatch(const QVariantMap &row, bool large);
// Prints the HTML into an A4 PDF at path, through a file beside it that
// replaces the target only when printing worked.
bool printSetupSheet(const QString &path, const QString &html);
