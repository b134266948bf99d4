#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// A path whose geometry lives in a byte buffer: a little-endian unsigned
// 32-bit segment count, then eight little-endian doubles per segment (start,
// control1, control2, end; x before y). Only segments, colour and width are
// kept.
struct TRACEWRIGHT_API PathEntity
{
    static constexpr uint32_t kPathKind = 1;

    uint32_t kind = kPathKind;
    std::vector<uint8_t> data;
    Color color;
    double stroke_width = 0.0;
    bool flag = false;

    // Exactly 4 + 64 × (segment count) bytes.
    static PathEntity from_path(const Path &path);

    // The segments the buffer wholly holds, up to the count it claims: a short
    // or lying buffer gives what it has, never an error.
    Path to_path() const;
};

}  // namespace tracewright
