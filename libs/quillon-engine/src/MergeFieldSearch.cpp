#include "MergeFieldSearch.h"

#include "RunMarkers.h"

namespace text_engine {

std::vector<MergeFieldMatch> findMergeFields(std::string_view text)
{
    constexpr std::string_view kOpen = "{{";
    constexpr std::string_view kLiteralBackslash = kLiteralBackslashToken;
    std::vector<MergeFieldMatch> matches;
    // The first "}" at or after the body start; remembered so that a run of
    // openings without a closing brace is not scanned again for each of them.
    std::size_t nextBrace = 0;
    std::size_t searchFrom = 0;
    for (;;) {
        const auto open = text.find(kOpen, searchFrom);
        if (open == std::string_view::npos)
            break;
        const auto bodyStart = open + kOpen.size();
        if (nextBrace < bodyStart)
            nextBrace = text.find('}', bodyStart);
        if (nextBrace == std::string_view::npos)
            break;
        if (nextBrace + 1 >= text.size() || text[nextBrace + 1] != '}') {
            searchFrom = open + 1;
            continue;
        }
        const auto end = nextBrace + 2;
        const auto whole = text.substr(open, end - open);
        if (whole != kLiteralBackslash)
            matches.push_back(
                {open, whole.size(), std::string(text.substr(bodyStart, nextBrace - bodyStart))});
        searchFrom = end;
    }
    return matches;
}

}  // namespace text_engine
