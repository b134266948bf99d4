#include "text_engine/StrokeFont.h"

#include "GlyphInk.h"
#include "base/NumberText.h"
#include "text_engine/Document.h"

#include <algorithm>
#include <exception>

namespace text_engine {

namespace {

// Marks fonts written by the handwriting web service.
constexpr std::string_view kServiceMark = "Zareroz Ududadavuri";
constexpr double kFallbackDivisor = 1000.0;
const std::string kSignatureText = "\xE2\x88\x9E";  // U+221E

// Leaves `value` alone when the attribute is absent, empty or not a number.
void readNumber(const Element &element, const char *attribute, double &value, double divisor = 1.0)
{
    if (const std::optional<double> parsed = rv::base::tryParseDouble(element.get(attribute)))
        value = *parsed / divisor;
}

bool serviceMarked(const Document &document)
{
    for (const Element &metadata : document.find_elements("metadata")) {
        if (metadata.text().find(kServiceMark) != std::string::npos)
            return metadata.get("data-scriptalize") != "standard";
    }
    return false;
}

// a.ss01, a.ss and a.ssx name the base a; so does a.2; a.alt names none.
std::string alternateBaseName(const std::string &name)
{
    const std::size_t stylisticSet = name.find(".ss");
    if (stylisticSet != std::string::npos)
        return name.substr(0, stylisticSet);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return {};
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return {};
    }
    return name.substr(0, dot);
}

Glyph readGlyph(const Element &element, double divisor, double defaultAdvance)
{
    Glyph glyph;
    glyph.advance = defaultAdvance;
    if (const std::optional<double> advance = rv::base::tryParseDouble(element.get("horiz-adv-x")))
        glyph.advance = *advance / divisor;
    std::string d = element.get("d");
    if (!d.empty())
        glyph.pathData = std::move(d);
    glyph.glyphName = element.get("glyph-name");
    return glyph;
}

// A service font offers its real "~", "`" and "|" drawings as signatures.
void addServiceSignatures(StrokeFont &font)
{
    const Glyph *reference = referenceGlyph(font);
    if (!reference)
        return;
    const Glyph referenceCopy = *reference;
    for (const char *text : {"~", "`", "|"}) {
        const Glyph *candidate = font.glyph(text, 0);
        if (!candidate || !glyphLooksRealAgainst(*candidate, referenceCopy, 0))
            continue;
        Glyph copy = *candidate;
        copy.unicode = kSignatureText;
        font.glyphs[kSignatureText].push_back(std::move(copy));
    }
}

// First text, one NUL, second text: "ab"+"c" and "a"+"bc" stay apart.
std::string kerningKey(std::string_view first, std::string_view second)
{
    std::string key;
    key.reserve(first.size() + 1 + second.size());
    key.append(first);
    key.push_back('\0');
    key.append(second);
    return key;
}

// A pair needs both of its two attributes and a number; anything else is
// skipped.
void readKerningPair(const Element &element, const char *firstAttribute, const char *secondAttribute,
    std::vector<KerningPair> &pairs)
{
    std::string first = element.get(firstAttribute);
    std::string second = element.get(secondAttribute);
    if (first.empty() || second.empty())
        return;
    const std::optional<double> k = rv::base::tryParseDouble(element.get("k"));
    if (!k)
        return;
    pairs.push_back({std::move(first), std::move(second), *k});
}

void readKerning(const Element &fontElement, StrokeFont &font)
{
    for (const Element &element : fontElement.children("hkern")) {
        readKerningPair(element, "u1", "u2", font.hkernByText);
        readKerningPair(element, "g1", "g2", font.hkernByName);
    }
    font.buildKerningTable();
}

std::optional<StrokeFont> readFont(const Document &document)
{
    if (!document.root().is_valid())
        return std::nullopt;
    const std::vector<Element> fonts = document.find_elements("font");
    if (fonts.empty())
        return std::nullopt;
    const Element &fontElement = fonts.front();

    StrokeFont font;
    font.scriptalize = serviceMarked(document);
    double advanceUnits = 500.0;
    readNumber(fontElement, "horiz-adv-x", advanceUnits);

    const Element face = fontElement.first_child("font-face");
    if (face.is_valid()) {
        font.family = face.get("font-family");
        font.allowMatch = face.get("allow-match");
        readNumber(face, "units-per-em", font.unitsPerEm);
    }
    const double divisor = font.unitsPerEm > 0.0 ? font.unitsPerEm : kFallbackDivisor;
    if (face.is_valid()) {
        readNumber(face, "ascent", font.ascent, divisor);
        readNumber(face, "descent", font.descent, divisor);
        readNumber(face, "cap-height", font.capHeight, divisor);
    }
    font.defaultAdvance = advanceUnits / divisor;

    const Element missing = fontElement.first_child("missing-glyph");
    if (missing.is_valid())
        font.missingGlyph = readGlyph(missing, divisor, font.defaultAdvance);

    const std::vector<Element> glyphElements = fontElement.children("glyph");
    // Complete before the glyphs are read, so an alternate may name a base
    // glyph further down the file.
    std::unordered_map<std::string, std::string> unicodeByName;
    for (const Element &element : glyphElements) {
        std::string unicode = element.get("unicode");
        std::string name = element.get("glyph-name");
        if (!unicode.empty() && !name.empty())
            unicodeByName.try_emplace(std::move(name), std::move(unicode));
    }

    for (const Element &element : glyphElements) {
        std::string unicode = element.get("unicode");
        Glyph glyph = readGlyph(element, divisor, font.defaultAdvance);
        if (unicode.empty()) {
            const auto base = unicodeByName.find(alternateBaseName(glyph.glyphName));
            if (base == unicodeByName.end())
                continue;
            unicode = base->second;
        }
        glyph.unicode = unicode;
        if (!glyph.glyphName.empty())
            font.glyphsByName.try_emplace(glyph.glyphName, glyph);
        font.glyphs[unicode].push_back(std::move(glyph));
    }

    if (font.glyphs.empty())
        return std::nullopt;
    readKerning(fontElement, font);
    if (font.scriptalize)
        addServiceSignatures(font);
    return font;
}

}  // namespace

const Glyph *StrokeFont::glyph(const std::string &text, int index) const
{
    const auto found = glyphs.find(text);
    if (found == glyphs.end() || found->second.empty())
        return nullptr;
    const std::vector<Glyph> &alternates = found->second;
    if (index < 0 || static_cast<std::size_t>(index) >= alternates.size())
        return &alternates.front();
    return &alternates[static_cast<std::size_t>(index)];
}

int StrokeFont::variantCount(const std::string &text) const
{
    const auto found = glyphs.find(text);
    return found == glyphs.end() ? 0 : static_cast<int>(found->second.size());
}

void StrokeFont::buildKerningTable()
{
    kerningMap.clear();
    const double scale = unitsPerEm > 0.0 ? 1.0 / unitsPerEm : 1.0 / kFallbackDivisor;
    for (const KerningPair &pair : hkernByText)
        kerningMap[kerningKey(pair.first, pair.second)] = pair.k * scale;
    for (const KerningPair &pair : hkernByName) {
        const auto first = glyphsByName.find(pair.first);
        const auto second = glyphsByName.find(pair.second);
        if (first == glyphsByName.end() || second == glyphsByName.end())
            continue;
        if (first->second.unicode.empty() || second->second.unicode.empty())
            continue;
        kerningMap.try_emplace(kerningKey(first->second.unicode, second->second.unicode), pair.k * scale);
    }
}

KerningLookup StrokeFont::kerning(std::string_view first, std::string_view second) const
{
    const auto found = kerningMap.find(kerningKey(first, second));
    if (found == kerningMap.end())
        return {};
    return {&found->second, found->second};
}

std::vector<std::string> StrokeFont::multiByteKeys() const
{
    std::vector<std::string> keys;
    for (const auto &[text, alternates] : glyphs) {
        if (text.size() > 1)
            keys.push_back(text);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

const Glyph *StrokeFont::firstMultiByteGlyph(const std::string &text) const
{
    const Glyph *first = glyph(text, 0);
    return first && first->unicode.size() > 1 ? first : nullptr;
}

std::optional<StrokeFont> parseSvgFont(const std::string &path)
{
    try {
        return readFont(Document::load(path));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

}  // namespace text_engine
