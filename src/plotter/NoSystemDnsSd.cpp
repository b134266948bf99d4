// A build without the platform's DNS-SD interface: discovery is unavailable.

#include "plotter/DnsSd.h"

std::unique_ptr<IDnsSd> makeSystemDnsSd()
{
    return nullptr;
}
