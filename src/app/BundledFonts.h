#pragma once

#include <QString>
#include <QStringList>

namespace rv::app {

// Registers the application's fonts from `folder` (":/qrc/fonts" in the
// application) and lets the text fonts fall back to the symbol font.
// Returns the file names that could not be registered.
QStringList registerBundledFonts(const QString &folder);

}  // namespace rv::app
