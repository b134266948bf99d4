#pragma once

#include <QString>

namespace rv::plotter {

// The network host name a plotter name gives: lower case, spaces as "-",
// only [a-z0-9-], at most 32 characters.
QString deriveHostname(const QString &name);
// The host name a plotter of the saved machine type announces until the user names it.
QString defaultMdnsHostname();

}  // namespace rv::plotter
