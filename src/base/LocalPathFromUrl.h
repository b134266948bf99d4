#pragma once

#include <QString>

namespace rv::base {

// Turns what a QML file dialog hands over into a path QFile can open:
// "qrc:/x" becomes the resource path ":/x", a "file://" URL its local path
// (a Windows drive written as "//c/dir" becomes "C:/dir"); any other text is
// returned unchanged.
QString localPathFromUrlString(const QString &text);

}  // namespace rv::base
