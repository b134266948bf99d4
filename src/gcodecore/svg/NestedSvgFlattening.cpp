/*
 * Rewrites svg elements nested in the root svg as groups whose transform places and scales their
 * content as the nested viewport did. A cheap scan of the text comes first, and only a text that
 * may hold a nested svg is parsed as a tree. The nested elements are collected before the first is
 * changed, and they are rewritten all together or not at all. viewBoxTransform does the fitting
 * arithmetic behind each matrix.
 */
#include "gcodecore/svg/NestedSvgFlattening.h"

#include "gcodecore/svg/SvgTextUtils.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <sstream>

namespace rvsvgcore {

namespace {

std::string_view localName(std::string_view full)
{
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

bool isLocalName(pugi::xml_node node, std::string_view name)
{
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

// x, y, width and height of a viewBox with a usable size.
std::optional<std::array<double, 4>> readViewBox(pugi::xml_attribute viewBox)
{
    const std::string_view text(viewBox.value());
    std::array<double, 4> numbers {};
    std::size_t position = 0;
    for (double &number : numbers) {
        position = text.find_first_not_of("\t\n\r ,", position);
        if (position == std::string_view::npos)
            return std::nullopt;
        const rv::base::NumberPrefix parsed = rv::base::parseNumberPrefix(text.substr(position));
        if (parsed.consumed == 0)
            return std::nullopt;
        number = parsed.value;
        position += parsed.consumed;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(numbers[2] > 0) || !(numbers[3] > 0))
        return std::nullopt;
    return numbers;
}

bool isPercentage(pugi::xml_attribute attribute)
{
    return attribute && parseLength(attribute.value()).percent;
}

bool isOkLength(pugi::xml_attribute attribute)
{
    return attribute && parseLength(attribute.value()).ok;
}

// Whether the rewrite can express the nested element exactly.
bool canFlatten(pugi::xml_node svg)
{
    // The rewrite appends a transform of its own, which would then be the second one on the
    // element.
    if (svg.attribute("transform"))
        return false;
    // The scale is the viewport size divided by the view box size, so both lengths have to be
    // readable.
    if (svg.attribute("viewBox")) {
        if (!isOkLength(svg.attribute("width")) || !isOkLength(svg.attribute("height")))
            return false;
    } else if (isPercentage(svg.attribute("x")) || isPercentage(svg.attribute("y"))) {
        return false;
    }
    for (const pugi::xml_node child : svg.children()) {
        if (isLocalName(child, "style") || isLocalName(child, "defs"))
            return false;
    }
    return true;
}

double lengthOrZero(pugi::xml_attribute attribute)
{
    const ParsedLength length = parseLength(attribute ? attribute.value() : nullptr);
    return length.ok ? length.value : 0.0;
}

// For x=10, y=20, width=200, height=100 and viewBox "0 0 100 100" with no preserveAspectRatio, the
// scale is 1 and half of the 100 spare units goes to the left: matrix(1,0,0,1,60,20). x and y are
// added unscaled, as they are measured outside the view box.
std::string viewportMatrix(pugi::xml_node svg)
{
    ViewBoxTransform placement;
    placement.translateX = lengthOrZero(svg.attribute("x"));
    placement.translateY = lengthOrZero(svg.attribute("y"));
    if (const pugi::xml_attribute viewBoxAttribute = svg.attribute("viewBox")) {
        if (const auto viewBox = readViewBox(viewBoxAttribute)) {
            const ViewBoxTransform fit
                = viewBoxTransform(svg.attribute("preserveAspectRatio").value(), (*viewBox)[0], (*viewBox)[1],
                    (*viewBox)[2], (*viewBox)[3], parseLength(svg.attribute("width").value()).value,
                    parseLength(svg.attribute("height").value()).value);
            placement.scaleX = fit.scaleX;
            placement.scaleY = fit.scaleY;
            placement.translateX += fit.translateX;
            placement.translateY += fit.translateY;
        }
    }
    return "matrix(" + formatMatrixNumber(placement.scaleX) + ",0,0," + formatMatrixNumber(placement.scaleY)
        + "," + formatMatrixNumber(placement.translateX) + "," + formatMatrixNumber(placement.translateY)
        + ")";
}

void rewriteAsGroup(pugi::xml_node svg)
{
    // The matrix is worked out from the attributes removed next, so it has to come first. Other
    // attributes, such as id, class or fill, stay on the group.
    const std::string matrix = viewportMatrix(svg);
    for (const char *name : {"x", "y", "width", "height", "viewBox", "preserveAspectRatio", "overflow"})
        svg.remove_attribute(name);
    svg.append_attribute("transform").set_value(matrix.c_str());
    // The prefix is kept: svg:svg becomes svg:g. The new name is built as a separate string
    // because the view points into the node's present name.
    const std::string_view name(svg.name());
    const std::string renamed = std::string(name.substr(0, name.size() - localName(svg.name()).size())) + "g";
    svg.set_name(renamed.c_str());
}

// A byte a tag name may hold, as the XML reader takes them.
bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
        || c == '-' || c == '.' || c >= 0x80;
}

// False only when the text can't hold an svg element below another one: at
// most one tag, counting those in comments and character data, is named svg.
// Reading the whole text as a tree costs far more than this scan, and most
// drawings have one svg element. A text in a wide encoding is left to the reader.
bool mayHoldNestedSvg(std::string_view text)
{
    // The scan compares single bytes and would miss tags in UTF-16, where each ASCII letter comes
    // with a zero byte.
    const std::string_view head = text.substr(0, 4);
    if (head.find('\0') != std::string_view::npos || head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE"))
        return true;
    int svgTags = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && isNameByte(static_cast<unsigned char>(text[end])))
            ++end;
        // A closing tag isn't counted, since the slash is no name byte and the name read is empty.
        // A prefixed svg:svg is.
        if (localName(text.substr(at + 1, end - at - 1)) == "svg" && ++svgTags > 1)
            return true;
    }
    return false;
}

}  // namespace

std::string flattenNestedSvgs(std::string text)
{
    if (!mayHoldNestedSvg(text))
        return text;
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;
    if (!document.load_buffer(text.data(), text.size(), options))
        return text;
    pugi::xml_node root;
    for (const pugi::xml_node child : document.children()) {
        if (isLocalName(child, "svg")) {
            root = child;
            break;
        }
    }
    if (!root)
        return text;
    std::vector<pugi::xml_node> nested;
    collectNestedSvgs(root, root, nested);
    // One nested svg that can't be expressed leaves the whole document as it was, so the text
    // never holds a mixture.
    if (nested.empty() || !std::all_of(nested.begin(), nested.end(), canFlatten))
        return text;
    // Renaming keeps the nodes in place, so the handles stay valid, and an svg inside another
    // becomes a group inside a group whose matrices combine.
    for (const pugi::xml_node svg : nested)
        rewriteAsGroup(svg);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return std::move(out).str();
}

ViewBoxTransform viewBoxTransform(std::string_view preserveAspectRatio, double viewBoxX, double viewBoxY,
    double viewBoxWidth, double viewBoxHeight, double viewportWidth, double viewportHeight)
{
    if (viewBoxWidth <= 0 || viewBoxHeight <= 0)
        return {};
    const auto contains
        = [&](std::string_view word) { return preserveAspectRatio.find(word) != std::string_view::npos; };
    const double fitX = viewportWidth / viewBoxWidth;
    const double fitY = viewportHeight / viewBoxHeight;
    // Each axis is stretched on its own, and the translation brings the view box corner to the
    // viewport's origin.
    if (contains("none"))
        return {fitX, fitY, -viewBoxX * fitX, -viewBoxY * fitY};

    // 0 min, 0.5 mid, 1 max: the share of the spare room put before the view box.
    double alignX = 0.5;
    double alignY = 0.5;
    bool slice = false;
    if (!preserveAspectRatio.empty()) {
        alignX = contains("xMin") ? 0.0 : contains("xMax") ? 1.0 : 0.5;
        alignY = contains("YMin") ? 0.0 : contains("YMax") ? 1.0 : 0.5;
        slice = contains("slice");
    }
    // Slice covers the viewport and meet fits inside it. For a 200 by 100 viewport and a 100 by
    // 100 view box, meet gives scale 1 and spare room of 100 by 0; slice gives scale 2 and 0 by
    // -100, so centring moves the content up by 50.
    const double scale = slice ? std::max(fitX, fitY) : std::min(fitX, fitY);
    const double spareX = viewportWidth - viewBoxWidth * scale;
    const double spareY = viewportHeight - viewBoxHeight * scale;
    return {scale, scale, spareX * alignX - viewBoxX * scale, spareY * alignY - viewBoxY * scale};
}

void collectNestedSvgs(pugi::xml_node node, pugi::xml_node root, std::vector<pugi::xml_node> &list)
{
    forEachDescendantElement(node, [&](pugi::xml_node element) {
        // The root is compared explicitly so that the outermost svg isn't listed as nested in
        // itself.
        if (element != root && isLocalName(element, "svg"))
            list.push_back(element);
    });
}

std::string formatMatrixNumber(double x)
{
    // Negative zero also compares equal to 0.0, and negating a view box origin of 0 gives it, so
    // it is written without a sign.
    if (x == 0.0)
        return "0";
    // "%.8g" drops trailing zeros and a trailing point by itself.
    return rv::base::formatNumber(x, 8);
}

}  // namespace rvsvgcore
