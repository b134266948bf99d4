/*
 * Gives one gap per pair of neighbouring paragraphs, so none or one paragraph gives an empty
 * vector.
 */
#include "text/ParagraphSpacing.h"

#include <algorithm>

namespace rv::text {

std::vector<double> paragraphGaps(const std::vector<ParagraphSpacing> &spacing, double base)
{
    const double lineHeight = base > 0 ? base : 12.0;
    std::vector<double> gaps;
    for (std::size_t k = 0; k + 1 < spacing.size(); ++k) {
        // With base 12, 6 after and 12 before give 1 + 12 / 12 = 2 lines.
        const double space = std::max(spacing[k].after.value_or(0.0), spacing[k + 1].before.value_or(0.0));
        gaps.push_back(std::max(1.0, 1.0 + space / lineHeight));
    }
    return gaps;
}

}  // namespace rv::text
