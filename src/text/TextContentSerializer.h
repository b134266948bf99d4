#pragma once

// The byte form of TextContent ("TCT1", or "TCT2" with an underline byte per
// run), stored in the flow digest, in project bundles and in resolved
// entries. Little-endian; the writer is deterministic, since the bytes also
// feed the revision hash of template entries.

#include "text/TextContent.h"

#include <string>
#include <string_view>

namespace rv::text {

class TextContentSerializer
{
public:
    static std::string serialize(const TextContent &content);
    // Throws std::runtime_error "TextContentSerializer: truncated data" or
    // "TextContentSerializer: bad magic header"; never gives partial content.
    static TextContent deserialize(std::string_view bytes);
};

}  // namespace rv::text
