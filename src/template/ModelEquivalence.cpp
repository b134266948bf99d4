/*
 * Two models are walked together from the page through background, boxes and objects, and the
 * first difference found returns false. Parts are paired by index, so the same boxes in another
 * order count as different. The two tolerances are handed down from modelsEquivalent: tolGeom
 * reaches pages, rectangles, native sizes and the background's translation, tolFont reaches the
 * spans. Backgrounds are compared by a reprinted form of their SVG, while object markup is
 * compared byte for byte.
 */
#include "template/ModelEquivalence.h"

#include "template/Tolerance.h"

#include <pugixml.hpp>

#include <sstream>

namespace rv::tmpl {

namespace {

using detail::within;

// Gap ratios are compared tightly whatever the caller's tolerances.
constexpr double kGapRatioTolerance = 1e-6;
// Far tighter than tolGeom because linear terms multiply coordinates: an error of 1e-6 in a scale
// already moves a point at 10,000 by 0.01.
constexpr double kPlacementLinearTolerance = 1e-9;

bool pagesEquivalent(const Page &a, const Page &b, double tol)
{
    return within(a.widthMm - b.widthMm, tol) && within(a.heightMm - b.heightMm, tol)
        && within(a.marginL - b.marginL, tol) && within(a.marginT - b.marginT, tol)
        && within(a.marginR - b.marginR, tol) && within(a.marginB - b.marginB, tol);
}

bool rectsEquivalent(const RectMm &a, const RectMm &b, double tol)
{
    return within(a.x - b.x, tol) && within(a.y - b.y, tol) && within(a.w - b.w, tol)
        && within(a.h - b.h, tol);
}

bool spansEquivalent(const Span &a, const Span &b, double tolFont)
{
    return a.text == b.text && a.fontFamily == b.fontFamily && within(a.fontSizePt - b.fontSizePt, tolFont);
}

// Span boundaries count: "ab" in one span differs from "a" and "b" in two, even in the same font.
bool paragraphsEquivalent(const Paragraph &a, const Paragraph &b, double tolFont)
{
    if (a.align != b.align || !within(a.gapBeforeRatio - b.gapBeforeRatio, kGapRatioTolerance)
        || a.spans.size() != b.spans.size())
        return false;
    // The equal sizes checked above are what allows b to be indexed by a's count.
    for (std::size_t i = 0; i < a.spans.size(); ++i) {
        if (!spansEquivalent(a.spans[i], b.spans[i], tolFont))
            return false;
    }
    return true;
}

bool boxesEquivalent(const TextBox &a, const TextBox &b, double tolGeom, double tolFont)
{
    if (a.id != b.id || a.overflow != b.overflow || a.penColor != b.penColor
        || a.quarterTurns != b.quarterTurns || !rectsEquivalent(a.rect, b.rect, tolGeom)
        || a.paragraphs.size() != b.paragraphs.size())
        return false;
    for (std::size_t i = 0; i < a.paragraphs.size(); ++i) {
        if (!paragraphsEquivalent(a.paragraphs[i], b.paragraphs[i], tolFont))
            return false;
    }
    return true;
}

bool objectsEquivalent(const SvgObject &a, const SvgObject &b, double tolGeom)
{
    return a.id == b.id && a.markup == b.markup && within(a.nativeW - b.nativeW, tolGeom)
        && within(a.nativeH - b.nativeH, tolGeom) && rectsEquivalent(a.rect, b.rect, tolGeom)
        && a.quarterTurns == b.quarterTurns && a.onePenColor == b.onePenColor;
}

}  // namespace

bool modelsEquivalent(const TemplateModel &a, const TemplateModel &b, double tolGeom, double tolFont)
{
    if (a.docId != b.docId || a.sourcePlatform != b.sourcePlatform
        || !pagesEquivalent(a.page, b.page, tolGeom))
        return false;
    if (a.boxes.size() != b.boxes.size() || a.objects.size() != b.objects.size())
        return false;
    if (a.background.has_value() != b.background.has_value())
        return false;
    // Testing a alone is enough before both are dereferenced, since the check above made sure that
    // both or neither hold a background.
    if (a.background && !backgroundsEquivalent(*a.background, *b.background, tolGeom))
        return false;
    for (std::size_t i = 0; i < a.boxes.size(); ++i) {
        if (!boxesEquivalent(a.boxes[i], b.boxes[i], tolGeom, tolFont))
            return false;
    }
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        if (!objectsEquivalent(a.objects[i], b.objects[i], tolGeom))
            return false;
    }
    return true;
}

bool backgroundsEquivalent(const Background &a, const Background &b, double tol)
{
    // The cheap members come after the text comparison, which parses both drawings; id lists must
    // match in order as well as content.
    return canonicalSvgText(a) == canonicalSvgText(b) && a.liftedIds == b.liftedIds
        && a.renamedIds == b.renamedIds && a.placement.isNear(b.placement, {kPlacementLinearTolerance, tol});
}

// Parsing and printing again removes differences of spelling: <g id='a'></g> and <g id="a"/> give
// the same text. Attribute order survives the round trip, so a reordered attribute still makes two
// drawings differ.
std::string canonicalSvgText(const Background &background)
{
    const std::string &bytes = background.svgBytes;
    pugi::xml_document document;
    // The default flags already drop comments, processing instructions, the document type and text
    // made of blanks only. The declaration does become a node here, which the loop below leaves
    // out.
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
    if (!parsed)
        return bytes;
    std::ostringstream out;
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() != pugi::node_declaration)
            node.print(out, "", pugi::format_raw);
    }
    return out.str();
}

}  // namespace rv::tmpl
