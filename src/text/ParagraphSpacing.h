#pragma once

// Paragraph spacing of RTF and HTML documents turned into the gaps of
// TextContent by one rule for both readers.

#include <optional>
#include <vector>

namespace rv::text {

struct ParagraphSpacing
{
    std::optional<double> before;  // points
    std::optional<double> after;  // points
};

// Gap k = max(1, 1 + max(after of k, before of k + 1) / base), in lines; a
// base of 0 or less counts as 12 points.
std::vector<double> paragraphGaps(const std::vector<ParagraphSpacing> &spacing, double base);

}  // namespace rv::text
