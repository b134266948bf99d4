// A build without the platform's DNS-SD interface: discovery is unavailable.

#include "plotter/DnsSd.h"

namespace rv::plotter {

std::unique_ptr<IDnsSd> makeSystemDnsSd()
{
    return nullptr;
}

}  // namespace rv::plotter
