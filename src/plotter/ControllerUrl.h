#pragma once

#include <QString>
#include <QUrl>

namespace rv::plotter {

// The controller's web server is reached over plain HTTP: a request is this
// prefix, the plotter's address and a path.
QString controllerUrlPrefix();

// A GET of a controller command at address, its text percent-encoded.
QUrl controllerCommandUrl(const QString &address, const QString &commandText);

}  // namespace rv::plotter
