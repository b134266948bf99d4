#pragma once

#include <QString>

namespace rv::plotter {

// One address found by a discovery scan, waiting for its probe.
struct DiscoveryCandidate
{
    QString hostname;  // without a trailing ".local." or ".local"
    QString ipAddress;  // IPv4, dotted decimal
    quint16 port = 80;
};

}  // namespace rv::plotter
