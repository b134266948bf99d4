/*
 * Collects what a parsed SVG document holds that won't be drawn as shown, and words it for
 * display. undrawnInDocument() reads the image's flags, lists and lengths and adds at most one
 * note per kind, with details made by the small formatting functions. undrawnText() later sets a
 * note's detail into the text of its kind. Nothing is kept between calls.
 */
#include "gcode/UndrawnContent.h"

#include "base/NumberText.h"

#include <cmath>
#include <string_view>

namespace rv::gcode {

std::string tenthsOfMillimetre(double length)
{
    // Halves round up, as the window's numbers do.
    return rv::base::formatFixedDecimals(1, std::round(length * 10.0) / 10.0);
}

std::string namesDetail(const std::vector<std::string> &names, std::string_view fallback)
{
    if (names.empty())
        return std::string(fallback);
    std::string text;
    for (const std::string &name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

std::vector<UndrawnNote> undrawnInDocument(const rvsvgcore::NSVGimage &image)
{
    std::vector<UndrawnNote> notes;
    if (image.flags & rvsvgcore::NSVG_FLAG_STYLE_RULES_SKIPPED)
        notes.push_back(
            {UndrawnKind::SkippedStyleRules, namesDetail(image.skippedStyleRules, "see the log")});
    // These three flags share one list of references, so they lead to a single note however many
    // are set.
    constexpr std::uint8_t kUnresolved = rvsvgcore::NSVG_FLAG_UNRESOLVED_REFERENCE
        | rvsvgcore::NSVG_FLAG_REFERENCE_CYCLE | rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED;
    if (image.flags & kUnresolved)
        notes.push_back(
            {UndrawnKind::UnresolvedReferences, namesDetail(image.unresolvedReferences, "see the log")});
    // The least length that passes, 0.05, is shown as 0.1, so this note never reads 0.0 mm.
    if (image.outsidePageLength >= kLeastCutLength)
        notes.push_back({UndrawnKind::OutsidePage, tenthsOfMillimetre(image.outsidePageLength)});
    // A further effect bit needs a branch of its own here, or the note won't name it.
    if (image.unfollowedEffects != 0) {
        std::vector<std::string> effects;
        if (image.unfollowedEffects & rvsvgcore::NSVG_EFFECT_CLIP_PATH)
            effects.emplace_back("what clip paths hide is drawn");
        if (image.unfollowedEffects & rvsvgcore::NSVG_EFFECT_MASK)
            effects.emplace_back("what masks hide is drawn");
        if (image.unfollowedEffects & rvsvgcore::NSVG_EFFECT_MARKER)
            effects.emplace_back("markers are not drawn");
        if (image.unfollowedEffects & rvsvgcore::NSVG_EFFECT_FOREIGN_OBJECT)
            effects.emplace_back("foreign objects are not drawn");
        notes.push_back({UndrawnKind::UnfollowedEffects, namesDetail(effects, "")});
    }
    return notes;
}

std::string missingGlyphsDetail(const std::vector<std::string> &perFont)
{
    std::string detail;
    for (const std::string &text : perFont)
        detail += (detail.empty() ? "" : "; ") + text;
    return detail;
}

std::string skippedTextDetail(const std::vector<std::string> &sentences)
{
    std::string detail;
    for (const std::string &sentence : sentences)
        detail += (detail.empty() ? "" : " ") + sentence;
    return detail;
}

std::string undrawnText(const UndrawnNote &note)
{
    std::string text = undrawnKindInfo(note.kind).text;
    // Only the first mark is replaced, and the detail is not searched again, so a "%1" inside a
    // font's or rule's name stays as it is. A text without the mark is returned unchanged.
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, note.detail);
    return text;
}

}  // namespace rv::gcode
