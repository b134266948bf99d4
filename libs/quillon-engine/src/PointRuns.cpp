// The runs of point text: a text element and its tspans, each character at
// the position and in the style of the element that holds it.

#include "text_engine/DocumentTraverser.h"

#include "RestoreOnExit.h"
#include "RunMarkers.h"
#include "StyleValues.h"
#include "base/NumberText.h"
#include "text_engine/Utf8Text.h"

namespace text_engine {

using detail::RestoreOnExit;

namespace {

// What the characters of one element share.
struct PointRun
{
    std::int32_t fontId = 0;
    double size = 16.0;
    std::uint8_t anchor = 0;
    double x = 0.0;
    double y = 0.0;
    double lineHeightPx = 20.0;
};

}  // namespace

void DocumentTraverser::parseText(
    const Element &element, const Style &inherited, std::int32_t depth, double x0, double y0, double fontSize)
{
    if (hasTag(element, "text"))
        line_offset = 0.0;
    const Style own = parseNodeStyle(element);
    RestoreOnExit<std::int32_t> underline(underline_depth);
    if (hasUnderline(own))
        ++underline_depth;
    const Style style = cascadeStyle(inherited, own, true);

    PointRun run;
    run.size = resolveFontSize(own, fontSize);
    run.anchor = alignmentCode(style.textAnchor.value_or("start"));
    run.x = x0;
    if (const std::string x = element.get("x"); !x.empty()) {
        const std::optional<double> value = rv::base::tryParseDouble(x);
        if (!value) {
            skipped_complex_positioning = true;
            return;
        }
        run.x = *value;
    }
    RestoreOnExit<double> shift(baseline_shift);
    if (depth > 0)
        baseline_shift += baselineShiftPx(own, fontSize);
    // The line height comes from the inherited style, the size from the element.
    run.lineHeightPx = lineHeightPxFromText(inherited.lineHeight.value_or("1.25"), run.size);
    run.y = y0;
    const std::string y = element.get("y");
    if (const std::optional<double> value = rv::base::tryParseDouble(y); !y.empty() && value)
        run.y = *value;
    else if (y.empty() && namespacedAttribute(element, "sodipodi", "role") == "line")
        run.y += line_count * run.lineHeightPx;
    run.fontId = fontIndexFor(style.fontFamily.value_or("sans-serif"));

    const auto append = [this, &run](const std::string &raw) {
        const std::string rewritten = rewriteRunMarkers(raw);
        text += rewritten;
        CharStyle character;
        character.font_id = run.fontId;
        character.font_size = run.size;
        character.anchor = run.anchor;
        character.x = run.x;
        character.baseline_shift = run.size > 0.0 ? baseline_shift / run.size : 0.0;
        character.underline = underline_depth > 0;
        for (std::size_t at = 0; at < rewritten.size();) {
            const char32_t c = decodeUtf8At(rewritten, at);
            character.y = line_offset + run.y;
            chars.push_back(character);
            if (c == U'\r')
                line_offset += run.lineHeightPx;
        }
    };
    if (element.has_text())
        append(element.text());
    for (const Element &child : element.children()) {
        if (hasTag(child, "textPath")) {
            skipped_text_on_path = true;
            continue;
        }
        if (!hasTag(child, "tspan"))
            continue;
        parseText(child, style, depth + 1, run.x, run.y, run.size);
        if (namespacedAttribute(child, "sodipodi", "role") == "line")
            ++line_count;
        if (const std::string tail = child.tail(); !tail.empty())
            append(tail);
    }
}

}  // namespace text_engine
