#include "text_engine/MissingGlyphs.h"

#include "text_engine/Utf8Text.h"

#include <algorithm>

namespace text_engine {

void noteMissingGlyph(std::vector<MissingGlyphs> &list, const std::string &font, char32_t character)
{
    auto entry = std::find_if(
        list.begin(), list.end(), [&](const MissingGlyphs &known) { return known.font == font; });
    if (entry == list.end()) {
        list.push_back({font, {}});
        entry = std::prev(list.end());
    }
    if (entry->characters.find(character) == std::u32string::npos)
        entry->characters.push_back(character);
}

void mergeMissingGlyphs(std::vector<MissingGlyphs> &into, const std::vector<MissingGlyphs> &from)
{
    for (const MissingGlyphs &missing : from)
        for (const char32_t character : missing.characters)
            noteMissingGlyph(into, missing.font, character);
}

std::string describeMissingGlyphs(const MissingGlyphs &missing)
{
    const std::size_t count = missing.characters.size();
    std::string text = std::to_string(count)
        + (count == 1 ? " character is not in " : " characters are not in ") + missing.font + ":";
    for (const char32_t character : missing.characters)
        text += ' ' + utf8Encode(character);
    return text;
}

}  // namespace text_engine
