/*
 * Hashes byte strings with FNV-1a and derives from such hashes and the page's settings what one
 * text box renders with. boxSeed gives a box a repeatable seed, and boxRenderRequest puts a seed
 * into a copy of the page's request and switches off what applies only to whole pages.
 */
#include "templateeditor/BoxRenderKeys.h"

#include <array>
#include <utility>

namespace rv::templateeditor {

std::uint64_t fnv64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string fnv64Hex(std::string_view bytes)
{
    std::uint64_t hash = fnv64(bytes);
    static constexpr std::array<char, 16> kDigits {
        '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // Filled from the last digit backwards, so a small hash keeps its leading zeros and the text
    // is 16 digits long.
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return text;
}

std::int32_t boxSeed(std::int32_t baseSeed, std::string_view boxId)
{
    std::string text = std::to_string(baseSeed);
    // The separator keeps seed 1 with id "2x" apart from seed 12 with id "x".
    text += '\x1f';
    text += boxId;
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // The remainder is at most 2147483644, so adding 2 cannot overflow the signed result; a hash
    // of 2147483645 gives 0 + 2 = 2.
    return static_cast<std::int32_t>(hash % 2147483645u) + 2;
}

text::TextRenderRequest boxRenderRequest(text::TextRenderRequest pageRequest, std::int32_t seed)
{
    // The engine's overflow codes.
    constexpr std::int32_t kScaleDownOnly = 2;
    constexpr std::int32_t kMultiplePages = 4;
    text::TextRenderRequest request = std::move(pageRequest);
    request.seed = seed;
    request.dataMergeEnabled = false;
    request.previewMerge = false;
    request.csvPath.clear();
    request.csvPreviewCardOpen = false;
    // Fields and signatures are resolved only in mode 0.
    request.renderMode = 2;
    request.useCachedMergeFacts = true;
    request.cachedHasFields = false;
    request.cachedRowsPerPage = 1;
    if (request.overflow == kMultiplePages)
        request.overflow = kScaleDownOnly;
    return request;
}

}  // namespace rv::templateeditor
