#pragma once

#include <cstdint>
#include <string>

namespace tracewright {

// The target document. The library reads only the size; the other fields are
// the caller's, carried unread.
struct DocumentMetadata
{
    std::string title;
    uint32_t reserved = 0;
    double width_mm = 210.0;
    double height_mm = 297.0;
    uint32_t revision = 1;
};

}  // namespace tracewright
