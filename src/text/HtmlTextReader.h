#pragma once

// HTML documents read through Qt's rich-text document, after a rewrite that
// makes it read what it otherwise would not: margins in points become pixels
// (it reads pt margins at the wrong scale), <ins> becomes <u> and
// text-decoration-line becomes text-decoration.

#include "text/TextContent.h"

#include <QByteArray>
#include <QString>

namespace rv::text {

// The rewrite alone; text outside style attributes and the three patterns is
// copied unchanged.
QString prepareHtmlForImport(const QString &html);

// Needs a QGuiApplication; never fails.
TextContent readHtml(const QByteArray &bytes);

}  // namespace rv::text
