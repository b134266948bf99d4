#pragma once

// Finds id references in attribute values and style sheets: url('#id'),
// url("#id"), url(#id) with blanks inside the parentheses, and bare #name.
// It gives the leftmost match, and at one position the url form before the
// bare name, as the ECMAScript pattern
//   url\(\s*(?:'#([^')\s]+)'|"#([^")\s]+)"|#([^)\s'"]+))\s*\)|#([A-Za-z0-9_\-]+)
// does, but in one pass without recursion: a regex engine that recurses per
// character overflows the stack on a long run in an imported style sheet.

#include <cstddef>
#include <optional>
#include <string_view>

namespace rvsvgcore {

struct ReferenceMatch
{
    enum Kind { Url, Name };

    Kind kind = Name;
    std::size_t begin = 0;  // the whole match
    std::size_t end = 0;
    std::size_t idBegin = 0;  // the id, without "#" or quotes
    std::size_t idEnd = 0;
    char quote = '\0';  // of url('#id') or url("#id"); '\0' otherwise
};

// The first match that begins at or after `from`.
std::optional<ReferenceMatch> findReference(std::string_view text, std::size_t from);

}  // namespace rvsvgcore
