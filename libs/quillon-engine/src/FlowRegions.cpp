// The runs of flowed text, a flowRoot's paragraphs or SVG 2 text inside a
// shape-inside rectangle, with the map from each character back to the
// document's text that metrics report.

#include "text_engine/DocumentTraverser.h"

#include "Lengths.h"
#include "RestoreOnExit.h"
#include "RunMarkers.h"
#include "StyleValues.h"
#include "base/NumberText.h"
#include "text_engine/Utf8Text.h"

#include <stdexcept>

namespace text_engine {

using detail::RestoreOnExit;

namespace {

double blockFontSizePx(const Style &style)
{
    const std::string text = style.blockFontSize.value_or("12");
    if (const std::optional<double> px = parseLengthPx(text, 16.0))
        return *px;
    return rv::base::tryParseDouble(text).value_or(16.0);
}

double blockLineHeightFactor(const Style &style)
{
    return lineHeightFactor(style.blockLineHeight.value_or("1.25"), blockFontSizePx(style));
}

// The row of a run: everything but the font, the shift and the underline,
// which the traverser fills in when the run is appended.
CharStyle runStyle(const Style &style, double size)
{
    CharStyle character;
    character.font_size = size;
    character.anchor = alignmentCode(style.textAlign.value_or("start"));
    character.line_height = lineHeightFactor(style.lineHeight.value_or("1.25"), size);
    return character;
}

}  // namespace

void DocumentTraverser::appendRun(const std::string &run, CharStyle style)
{
    if (settings.report_metrics)
        noteSourceRun(run);
    const std::string rewritten = rewriteRunMarkers(run);
    style.baseline_shift = style.font_size > 0.0 ? baseline_shift / style.font_size : 0.0;
    style.underline = underline_depth > 0;
    text += rewritten;
    for (std::size_t at = 0; at < rewritten.size();) {
        decodeUtf8At(rewritten, at);
        chars.push_back(style);
    }
}

void DocumentTraverser::parseFlowRoot(const Element &element, const Style &style, double fontSize)
{
    walkFlowChildren(element, style, fontSize);
}

void DocumentTraverser::walkFlowChildren(const Element &element, const Style &style, double fontSize)
{
    const bool underFlowRoot = hasTag(element, "flowRoot");
    for (const Element &child : element.children()) {
        if (hasTag(child, "flowRegion") || hasTag(child, "flowRegionExclude"))
            continue;
        const Style own = parseNodeStyle(child);
        // Not a block: the flowRoot's block font size and line height stand.
        const Style childStyle = cascadeStyle(style, own, false);
        const double size = resolveFontSize(own, fontSize);

        CharStyle row = runStyle(childStyle, size);
        row.line_height_size = blockFontSizePx(childStyle);
        row.line_height_alt = blockLineHeightFactor(childStyle);
        row.use_alt_line_height = !own.lineHeight.has_value();
        row.font_id = fontIndexFor(childStyle.fontFamily.value_or("sans-serif"));
        {
            RestoreOnExit<double> shift(baseline_shift);
            RestoreOnExit<std::int32_t> underline(underline_depth);
            baseline_shift += baselineShiftPx(own, fontSize);
            if (hasUnderline(own))
                ++underline_depth;
            if (child.has_text())
                appendRun(child.text(), row);
            if (hasTag(child, "flowPara") || hasTag(child, "flowSpan") || hasTag(child, "tspan"))
                walkFlowChildren(child, childStyle, size);
        }
        if (!underFlowRoot) {
            if (const std::string tail = child.tail(); !tail.empty()) {
                CharStyle tailRow = runStyle(style, fontSize);
                tailRow.line_height_size = row.line_height_size;
                tailRow.line_height_alt = row.line_height_alt;
                tailRow.use_alt_line_height = row.use_alt_line_height;
                tailRow.font_id = fontIndexFor(style.fontFamily.value_or("sans-serif"));
                appendRun(tail, tailRow);
            }
        }
        if (hasTag(child, "flowPara")) {
            text += '\n';
            if (settings.report_metrics)
                noteParagraphBreak();
            row.baseline_shift = row.font_size > 0.0 ? baseline_shift / row.font_size : 0.0;
            row.underline = underline_depth > 0;
            chars.push_back(row);
        }
    }
}

void DocumentTraverser::parseSvg2FlowText(const Element &element, const Style &style, double fontSize)
{
    if (element.has_text()) {
        CharStyle row = runStyle(style, fontSize);
        row.line_height_size = fontSize;
        row.line_height_alt = row.line_height;
        row.use_alt_line_height = !parseNodeStyle(element).lineHeight.has_value();
        row.font_id = fontIndexFor(style.fontFamily.value_or("sans-serif"));
        appendRun(element.text(), row);
    }
    for (const Element &child : element.children()) {
        const Style own = parseNodeStyle(child);
        const Style childStyle = cascadeStyle(style, own, true);
        const double size = resolveFontSize(own, fontSize);
        CharStyle row = runStyle(childStyle, size);
        row.line_height_size = size;
        row.line_height_alt = row.line_height;
        row.use_alt_line_height = !own.lineHeight.has_value();
        {
            RestoreOnExit<double> shift(baseline_shift);
            RestoreOnExit<std::int32_t> underline(underline_depth);
            baseline_shift += baselineShiftPx(own, fontSize);
            if (hasUnderline(own))
                ++underline_depth;
            if (child.has_text()) {
                row.font_id = fontIndexFor(childStyle.fontFamily.value_or("sans-serif"));
                appendRun(child.text(), row);
            }
            if (hasTag(child, "tspan"))
                parseFlowRoot(child, childStyle, size);
        }
        if (const std::string tail = child.tail(); !tail.empty()) {
            CharStyle tailRow = runStyle(style, fontSize);
            tailRow.line_height_size = size;
            tailRow.line_height_alt = row.line_height;
            tailRow.use_alt_line_height = row.use_alt_line_height;
            tailRow.font_id = fontIndexFor(style.fontFamily.value_or("sans-serif"));
            appendRun(tail, tailRow);
        }
    }
}

void DocumentTraverser::noteSourceRun(const std::string &run)
{
    forEachRunPiece(run, [this](const RunPiece &piece) {
        source_index.push_back(source_pos);
        source_count.push_back(static_cast<std::int32_t>(piece.sourceChars));
        source_pos += static_cast<std::int32_t>(piece.sourceChars);
        if (piece.kind == RunPieceKind::LiteralBackslash) {
            // The rewrite's word joiner stands for no source character.
            source_index.push_back(source_pos);
            source_count.push_back(0);
        }
    });
}

void DocumentTraverser::noteParagraphBreak()
{
    source_index.push_back(source_pos);
    source_count.push_back(1);
    source_pos += 1;
}

bool DocumentTraverser::svg2Box(const Style &own, double x, double y, Box &box) const
{
    const std::string id = shapeInsideTarget(own.shapeInside.value_or(std::string()));
    if (id.empty() || !document)
        return false;
    const std::optional<Element> rect = document->find_by_id(id);
    if (!rect || !hasTag(*rect, "rect"))
        return false;
    const std::string width = rect->get("width");
    if (width.empty())
        return false;
    const auto valueOr = [&rect](const char *name, double fallback) {
        const std::string value = rect->get(name);
        return value.empty() ? fallback : rv::base::stod(value);
    };
    try {
        box = Box {rv::base::stod(width), valueOr("height", 100.0), valueOr("x", x), valueOr("y", y)};
    } catch (const std::invalid_argument &) {
        return false;
    } catch (const std::out_of_range &) {
        return false;
    }
    return true;
}

std::string shapeInsideTarget(const std::string &value)
{
    constexpr std::string_view kOpen = "url(";
    if (value.size() < kOpen.size() + 1 || value.compare(0, kOpen.size(), kOpen) != 0 || value.back() != ')')
        return {};
    std::string inner = value.substr(kOpen.size(), value.size() - kOpen.size() - 1);
    const auto isQuote = [](char c) { return c == '\'' || c == '"'; };
    if (!inner.empty() && isQuote(inner.front()))
        inner.erase(0, 1);
    if (!inner.empty() && isQuote(inner.back()))
        inner.pop_back();
    if (inner.empty() || inner.front() != '#')
        return {};
    return inner.substr(1);
}

}  // namespace text_engine
