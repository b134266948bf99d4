#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/path/DocumentMetadata.h"
#include "tracewright/path/PathEntity.h"

namespace tracewright {

struct SVGImportResult
{
    DocumentMetadata metadata;
    std::vector<PathEntity> paths;
    // 0 read, 1 not SVG, 2 not the rivvel dialect, 3 groups nested too deep,
    // 4 no drawable path, 5 another version.
    int32_t error_code = 0;
    std::string error_message;
};

// Reads the stroke geometry of the "rivvel" drawing dialect back: groups and
// their stroke attributes, paths, the title and the size. A text scanner, not
// an XML parser; the library's own writer output is refused (status 2).
class TRACEWRIGHT_API SVGImporter
{
public:
    // Group nesting deeper than this ends the import with status 3.
    static constexpr int kMaxGroupDepth = 256;

    // Refusals come back in the result. Unreadable numbers in path data throw
    // (std::invalid_argument or std::out_of_range).
    SVGImportResult import_from_string(
        const std::string &svg_text, const std::string &expected_version, bool skip_version_check) const;
};

}  // namespace tracewright
