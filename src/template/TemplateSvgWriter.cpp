/*
 * Serialises a template model to one SVG string whose user unit is a millimetre. Control starts in
 * templateModelToSvg, which writes the root, then shared definitions, the background, the text
 * boxes and the objects, so later items paint over earlier ones. The background is parsed first
 * because its placed extent decides whether a page clip is defined and wrapped around it. Beside
 * what is drawn, the data-rv-* attributes carry model values that the drawn form alone would lose,
 * such as an object's markup before recolouring. The helpers append to one stream and keep no
 * state between calls.
 */
#include "template/TemplateSvgWriter.h"

#include "template/AsciiText.h"
#include "template/DrawableContent.h"
#include "template/Lengths.h"
#include "template/NumberText.h"
#include "template/QuarterTurns.h"
#include "template/SanitizeRecords.h"
#include "template/TextBoxWriter.h"
#include "template/ValueEncodings.h"

#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace rv::tmpl {

using rvsvgcore::trimSvgWhitespace;
using text::formatFixedTrimmed;

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char *kXlinkNamespace = "http://www.w3.org/1999/xlink";
// An SVG inch has 96 user units, so a length of 96 units is 25.4 mm.
constexpr double kMmPerUserUnit = 25.4 / 96.0;

// Root attributes that stay off the background group: the document and the
// group's own attributes already say what they would.
constexpr std::array<std::string_view, 14> kBackgroundRootOnly {"xmlns", "width", "height", "viewBox", "x",
    "y", "preserveAspectRatio", "id", "version", "baseProfile", "transform", "zoomAndPan",
    "contentScriptType", "contentStyleType"};

std::string fourPlaces(double value)
{
    return formatFixedTrimmed(value, 4);
}

// For computed values such as scales and offsets, where rounding to four places would be
// multiplied by the coordinates it applies to.
std::string tenPlaces(double value)
{
    return formatFixedTrimmed(value, 10);
}

// Lets pugixml print straight into a standard stream. It holds a reference, so the stream must
// outlive it.
struct StreamWriter : pugi::xml_writer
{
    explicit StreamWriter(std::ostream &stream)
        : out(stream)
    { }
    void write(const void *data, std::size_t size) override
    {
        out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::ostream &out;
};

// Writes what is inside the node but not its own tag, so callers can supply another wrapper. Raw
// format adds no indentation, which would otherwise become extra whitespace inside text elements.
void printChildren(std::ostream &out, const pugi::xml_node &node)
{
    StreamWriter writer(out);
    for (const pugi::xml_node &child : node.children())
        child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

std::optional<std::array<double, 4>> usableViewBox(const pugi::xml_node &root)
{
    const std::vector<double> numbers = parseNumberList(root.attribute("viewBox").value());
    // The negated comparisons also turn away NaN, which a plain "<= 0" test would let through.
    // Callers may therefore divide by the width and height.
    if (numbers.size() != 4 || !(numbers[2] > 0.0) || !(numbers[3] > 0.0))
        return std::nullopt;
    return std::array<double, 4> {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Picks the first usable source: a positive length on the attribute, then the viewBox extent at 96
// units per inch, then the page. A zero, negative or unreadable length counts as absent.
double lengthMm(const pugi::xml_node &root, const char *name, std::optional<double> fromViewBox, double page)
{
    const std::optional<double> given = parseLengthMm(root.attribute(name).value());
    if (given && *given > 0.0)
        return *given;
    return fromViewBox ? *fromViewBox * kMmPerUserUnit : page;
}

// True when the placed background reaches past the page. A background that draws nothing needs no
// clip, whatever its size.
bool needsPageClip(const pugi::xml_node &root, const Background &background, const Page &page)
{
    if (!root || !hasDrawableContent(root))
        return false;
    const SizeMm size = backgroundSizeMm(root, page.widthMm, page.heightMm);
    const Affine &m = background.placement;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // All four corners are mapped because a placement may turn or mirror the rectangle; after a
    // quarter turn the origin corner need not be the top left one.
    for (const auto &[x, y] :
        {std::pair {0.0, 0.0}, {size.width, 0.0}, {0.0, size.height}, {size.width, size.height}}) {
        const auto [px, py] = m.apply(x, y);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    // Slack for rounding: a millionth of the longer page side, so 0.000297 mm on a page 297 mm
    // long, and never less than 0.000001 mm.
    const double tol = std::max({page.widthMm, page.heightMm, 1.0}) * 1e-6;
    return minX < -tol || minY < -tol || maxX > page.widthMm + tol || maxY > page.heightMm + tol;
}

void writeRoot(std::ostream &out, const TemplateModel &model)
{
    const Page &page = model.page;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg";
    writeAttribute(out, "xmlns", kSvgNamespace);
    writeAttribute(out, "xmlns:xlink", kXlinkNamespace);
    writeAttribute(out, "width", fourPlaces(page.widthMm) + "mm");
    writeAttribute(out, "height", fourPlaces(page.heightMm) + "mm");
    // The viewBox repeats the size without a unit, which makes one user unit one millimetre. The
    // millimetre coordinates written later depend on this.
    writeAttribute(out, "viewBox", "0 0 " + fourPlaces(page.widthMm) + " " + fourPlaces(page.heightMm));
    writeAttribute(out, "data-rv-template", "1");
    writeAttribute(out, "data-rv-margins",
        fourPlaces(page.marginL) + " " + fourPlaces(page.marginT) + " " + fourPlaces(page.marginR) + " "
            + fourPlaces(page.marginB));
    if (model.sourcePlatform)
        writeAttribute(out, "data-rv-source", *model.sourcePlatform);
    // The svg element stays open here; templateModelToSvg closes it after the last object.
    out << ">\n";
}

void writeDefinitions(std::ostream &out, const TemplateModel &model, bool pageClip)
{
    out << "<defs>";
    for (const TextBox &box : model.boxes) {
        // The mask reduces turns to 0..3, so 4 counts as unturned and -1 as 3. A turned frame is
        // computed from the stored rectangle and keeps ten places.
        const bool turned = (box.quarterTurns & 3) != 0;
        const RectMm frame = turned ? quarterTurnedRect(box.rect, box.quarterTurns) : box.rect;
        const auto text = turned ? tenPlaces : fourPlaces;
        out << "<rect";
        writeAttribute(out, "id", box.id + "-bounds");
        writeAttribute(out, "x", text(frame.x));
        writeAttribute(out, "y", text(frame.y));
        writeAttribute(out, "width", text(frame.w));
        writeAttribute(out, "height", text(frame.h));
        out << "/>";
    }
    if (pageClip) {
        out << "<clipPath";
        // writeBackground refers to this id by name, so the two must change together.
        writeAttribute(out, "id", "rv-page-clip");
        writeAttribute(out, "data-rv-page-clip", "1");
        out << "><rect";
        writeAttribute(out, "x", "0");
        writeAttribute(out, "y", "0");
        writeAttribute(out, "width", fourPlaces(model.page.widthMm));
        writeAttribute(out, "height", fourPlaces(model.page.heightMm));
        out << "/></clipPath>";
    }
    out << "</defs>\n";
}

bool isBackgroundRootOnly(std::string_view name, std::string_view value)
{
    // The xlink declaration is dropped only when it matches the one on the outer root. Bound to
    // another namespace it has to stay, or the prefixes inside would change meaning. The data-rv-
    // names are kept off so they can't clash with the group's own.
    return std::find(kBackgroundRootOnly.begin(), kBackgroundRootOnly.end(), name)
        != kBackgroundRootOnly.end()
        || name.substr(0, 8) == "data-rv-" || (name == "xmlns:xlink" && value == kXlinkNamespace);
}

// Builds the map from the background's user units to page millimetres. SVG applies the rightmost
// entry first, so content is scaled, then shifted, then placed. Parts that change nothing are left
// out, and the result may be empty.
std::string backgroundTransform(const pugi::xml_node &root, const Background &background, const Page &page)
{
    std::vector<std::string> parts;
    if (!background.placement.isIdentity(kIdentityPlacement))
        parts.push_back("matrix(" + formatMatrix(background.placement) + ")");
    // Without a usable viewBox, units are plain 96-per-inch units. With one, a viewBox of "0 0 100
    // 50" on a 200 by 100 mm background gives a scale of 2 and no shift.
    rvsvgcore::ViewBoxTransform map {kMmPerUserUnit, kMmPerUserUnit, 0.0, 0.0};
    if (const auto viewBox = usableViewBox(root)) {
        const SizeMm size = backgroundSizeMm(root, page.widthMm, page.heightMm);
        map = rvsvgcore::viewBoxTransform(root.attribute("preserveAspectRatio").value(), (*viewBox)[0],
            (*viewBox)[1], (*viewBox)[2], (*viewBox)[3], size.width, size.height);
    }
    if (map.translateX != 0.0 || map.translateY != 0.0)
        parts.push_back("translate(" + tenPlaces(map.translateX) + "," + tenPlaces(map.translateY) + ")");
    if (!(std::abs(map.scaleX - 1.0) <= 1e-9) || !(std::abs(map.scaleY - 1.0) <= 1e-9)) {
        std::string scale = "scale(" + tenPlaces(map.scaleX);
        if (std::abs(map.scaleX - map.scaleY) > 1e-12)
            scale += "," + tenPlaces(map.scaleY);
        parts.push_back(scale + ")");
    }
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// Needs model.background to be set and root to be its parsed root element. pageClip must be the
// value given to writeDefinitions, or the clip reference would point at nothing.
void writeBackground(std::ostream &out, const pugi::xml_node &root, const TemplateModel &model, bool pageClip)
{
    const Background &background = *model.background;
    // The clip sits on an outer group of its own: a clip path is read in the coordinates of the
    // element that refers to it, so on the inner group the page rectangle would be moved by the
    // background's transform.
    if (pageClip) {
        out << "<g";
        writeAttribute(out, "data-rv-page-clip", "1");
        writeAttribute(out, "clip-path", "url(#rv-page-clip)");
        out << ">\n";
    }
    out << "<g";
    writeAttribute(out, "data-rv-background", "1");
    for (const char *name : {"width", "height", "viewBox"}) {
        if (const pugi::xml_attribute attribute = root.attribute(name)) {
            std::string key = std::string("data-rv-bg-") + name;
            // Gives data-rv-bg-viewbox for viewBox.
            std::transform(key.begin(), key.end(), key.begin(), [](char c) { return detail::asciiLower(c); });
            writeAttribute(out, key, attribute.value());
        }
    }
    // The remaining root attributes are stored whole, including those such as id that are not put
    // on the group below, so the original root can be rebuilt.
    std::vector<NamedValue> others;
    for (const pugi::xml_attribute &attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name != "width" && name != "height" && name != "viewBox")
            others.emplace_back(attribute.name(), attribute.value());
    }
    if (!others.empty())
        writeAttribute(out, "data-rv-bg-attrs", encodePairList(others));
    std::string lifted;
    for (const std::string &id : background.liftedIds) {
        if (!id.empty())
            lifted += (lifted.empty() ? "" : " ") + id;
    }
    if (!lifted.empty())
        writeAttribute(out, "data-rv-lifted", lifted);
    if (!background.renamedIds.empty()) {
        const std::vector<NamedValue> renamed(background.renamedIds.begin(), background.renamedIds.end());
        writeAttribute(out, "data-rv-renamed", encodePairList(renamed));
    }
    // The rest, such as fill or style, is also set directly on the group so that the children go
    // on inheriting it.
    for (const pugi::xml_attribute &attribute : root.attributes()) {
        if (!isBackgroundRootOnly(attribute.name(), attribute.value()))
            writeAttribute(out, attribute.name(), attribute.value());
    }
    // Stored apart from the transform, which merges the placement with the viewBox map.
    if (!background.placement.isIdentity(kIdentityPlacement))
        writeAttribute(out, "data-rv-bg-placement", formatMatrix(background.placement));
    if (const std::string transform = backgroundTransform(root, background, model.page); !transform.empty())
        writeAttribute(out, "transform", transform);
    out << '>';
    printChildren(out, root);
    out << "</g>\n";
    if (pageClip)
        out << "</g>\n";
}

std::string recoloredMarkup(const std::string &markup, const std::string &color)
{
    pugi::xml_document fragment;
    // Fragment parsing accepts several top-level nodes or bare text. Markup that doesn't parse is
    // returned with its colours unchanged.
    if (!fragment.load_buffer(markup.data(), markup.size(),
            pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment, pugi::encoding_auto))
        return markup;
    rewriteObjectColors(fragment, color);
    std::ostringstream out;
    printChildren(out, fragment);
    return out.str();
}

void writeObject(std::ostream &out, const SvgObject &object)
{
    // A colour that is not a hex colour is ignored, and the object is written in its own colours.
    const bool onePen = object.onePenColor && isHexColor(*object.onePenColor);
    const int turns = object.quarterTurns & 3;
    const RectMm &r = object.rect;
    out << "<g";
    writeAttribute(out, "id", object.id);
    writeAttribute(out, "data-rv-object", "svg");
    writeAttribute(out, "data-rv-native", tenPlaces(object.nativeW) + " " + tenPlaces(object.nativeH));
    writeAttribute(out, "data-rv-quarter-turns", std::to_string(turns));
    if (onePen)
        writeAttribute(out, "data-rv-one-pen", *object.onePenColor);
    writeAttribute(out, "data-rv-rect",
        fourPlaces(r.x) + " " + fourPlaces(r.y) + " " + fourPlaces(r.w) + " " + fourPlaces(r.h));
    // Recolouring can't be undone from the drawn result, so the untouched markup travels along.
    // The group's fill reaches shapes that name no fill themselves.
    if (onePen) {
        writeAttribute(out, "data-rv-source-markup", base64Encode(object.markup));
        writeAttribute(out, "fill", *object.onePenColor);
    }
    std::string transform = "translate(" + tenPlaces(r.x) + "," + tenPlaces(r.y) + ")";
    if (turns != 0) {
        const PointMm pivot = quarterTurnPivot(turns, r.w, r.h);
        transform += " rotate(" + std::to_string(90 * turns) + ", " + tenPlaces(pivot.x) + ", "
            + tenPlaces(pivot.y) + ")";
    }
    // An unusable native size scales as 1; data-rv-native still shows it.
    const double sx = object.nativeW > 0.0 ? object.nativeW : 1.0;
    const double sy = object.nativeH > 0.0 ? object.nativeH : 1.0;
    // Scaling happens before the turn, so an odd turn swaps the target sides. Native 100 by 50 in
    // a 20 by 40 rectangle with one turn: dw is 40 and dh is 20, both scales are 0.4, and the
    // turned 40 by 20 drawing fills 20 by 40.
    const double dw = (turns & 1) ? r.h : r.w;
    const double dh = (turns & 1) ? r.w : r.h;
    transform += " scale(" + tenPlaces(dw / sx) + "," + tenPlaces(dh / sy) + ")";
    writeAttribute(out, "transform", transform);
    out << '>' << (onePen ? recoloredMarkup(object.markup, *object.onePenColor) : object.markup) << "</g>\n";
}

// Only the first argument is lowered; the second must already be lower case.
bool equalsLower(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size()
        && std::equal(text.begin(), text.end(), lower.begin(),
            [](char a, char b) { return detail::asciiLower(a) == b; });
}

bool isPaint(std::string_view property)
{
    const std::string_view name = trimSvgWhitespace(property);
    // Whole names are compared, so stroke-width and fill-opacity are not taken for paints.
    return equalsLower(name, "fill") || equalsLower(name, "stroke");
}

// Declarations keep their place and their semicolons; the new colour drops
// whatever followed the old value, "!important" included.
std::string recoloredStyle(std::string_view style, const std::string &color)
{
    std::string result;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(style.find(';', begin), style.size());
        std::string_view piece = style.substr(begin, end - begin);
        const std::size_t colon = piece.find(':');
        // With "#0000ff", the style "fill: red;stroke:none" becomes "fill: #0000ff;stroke:none". A
        // value of none stays, since colouring it would make an unpainted area visible.
        if (colon != std::string_view::npos && isPaint(piece.substr(0, colon))
            && !equalsLower(trimSvgWhitespace(piece.substr(colon + 1)), "none")) {
            // Up to the old value, or just past the colon when there is none.
            const std::string_view value = trimSvgWhitespace(piece.substr(colon + 1));
            // The trimmed value is a view into piece, so the pointer difference is its offset: 6
            // for "fill: red". This keeps the spacing after the colon.
            const std::size_t valueStart
                = value.empty() ? colon + 1 : static_cast<std::size_t>(value.data() - piece.data());
            result.append(piece.substr(0, valueStart)).append(color);
        } else {
            result.append(piece);
        }
        // A style ending in a semicolon takes one more round with an empty piece, so the semicolon
        // survives.
        if (end == style.size())
            return result;
        result += ';';
        begin = end + 1;
    }
}

// Replaces paints that are present and adds none; an element without them keeps inheriting. The
// style is handled too because its declarations override the attributes.
void recolorElement(pugi::xml_node element, const std::string &color)
{
    for (const char *name : {"stroke", "fill"}) {
        pugi::xml_attribute attribute = element.attribute(name);
        if (attribute && !equalsLower(trimSvgWhitespace(attribute.value()), "none"))
            attribute.set_value(color.c_str());
    }
    if (pugi::xml_attribute style = element.attribute("style"))
        style.set_value(recoloredStyle(style.value(), color).c_str());
}

}  // namespace

// Each side is settled on its own: width "100mm", no height and a viewBox of "0 0 200 96" give 100
// by 25.4 mm. The clip test and the background transform both use this, so they agree on the
// extent.
SizeMm backgroundSizeMm(const pugi::xml_node &backgroundRoot, double pageWidthMm, double pageHeightMm)
{
    const auto viewBox = usableViewBox(backgroundRoot);
    return {
        lengthMm(backgroundRoot, "width", viewBox ? std::optional((*viewBox)[2]) : std::nullopt, pageWidthMm),
        lengthMm(
            backgroundRoot, "height", viewBox ? std::optional((*viewBox)[3]) : std::nullopt, pageHeightMm)};
}

// Edits the tree in place, so a caller who needs the old colours must keep a copy.
void rewriteObjectColors(pugi::xml_node node, const std::string &color)
{
    // Without recursion: outside markup may nest deeply.
    rvsvgcore::forEachDescendantElement(
        node, [&color](pugi::xml_node element) { recolorElement(element, color); });
}

std::string templateModelToSvg(const TemplateModel &model)
{
    std::ostringstream out;
    writeRoot(out, model);

    // Declared at function level because backgroundRoot is just a handle into this document and is
    // used until the background is written.
    pugi::xml_document backgroundDocument;
    pugi::xml_node backgroundRoot;
    if (model.background) {
        const std::string &bytes = model.background->svgBytes;
        // If parsing fails the root stays null and the background is left out, while boxes and
        // objects are still written.
        if (backgroundDocument.load_buffer(
                bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto))
            backgroundRoot = backgroundDocument.document_element();
    }
    const bool pageClip = backgroundRoot && needsPageClip(backgroundRoot, *model.background, model.page);
    if (!model.boxes.empty() || pageClip)
        writeDefinitions(out, model, pageClip);
    if (backgroundRoot)
        writeBackground(out, backgroundRoot, model, pageClip);
    for (const TextBox &box : model.boxes)
        writeTextBoxElement(out, box, {});
    for (const SvgObject &object : model.objects)
        writeObject(out, object);
    out << "</svg>\n";
    return out.str();
}

}  // namespace rv::tmpl
