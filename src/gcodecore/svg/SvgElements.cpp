/*
 * Turns SVG start and end tags into changes of one shared SvgParseContext: a stack of inherited
 * attributes, depth counters, layer names and the shape last built. nsvgStartElement counts the
 * depth, drops untaken switch branches and skipped layers, then opens a group or hands a drawable
 * to the shape builder, and nsvgEndElement undoes the same steps from the same depth. Attributes,
 * whether written singly or inside style, end in nsvgParseAttr, which changes the top stack entry.
 * A shape's outline must lie in p.plist before nsvgAddShape wraps it, and the finished shape is
 * left in p.made with flags telling where it is to be filed.
 */
#include "gcodecore/svg/SvgElements.h"

#include "gcodecore/svg/SvgColors.h"
#include "gcodecore/svg/SvgShapeBuilder.h"
#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgUses.h"
#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace rvsvgcore::svgparse {

namespace {

constexpr const char *kSvgNamespaceUri = "http://www.w3.org/2000/svg";
// Longest name or value kept from a style declaration; the buffers are one byte longer for the
// terminator, so the two sizes must change together.
constexpr size_t kMaxStyleFieldLength = 511;

// Out-of-range opacities are pulled to the nearest end: 2.5 becomes 1 and -1 becomes 0.
float clampedUnit(const char *value)
{
    return std::clamp(nsvgAtof(value), 0.0f, 1.0f);
}

// A paint no renderer shows: none, transparent, or a colour whose alpha is 0.
bool paintShows(const char *value)
{
    while (isSvgSpace(*value))
        ++value;
    if (equals(value, "none") || equals(value, "transparent"))
        return false;
    // Only these two prefixes are searched for an alpha; other colour forms count as showing.
    const bool withAlpha = std::strncmp(value, "rgba(", 5) == 0 || std::strncmp(value, "hsla(", 5) == 0;
    if (!withAlpha)
        return true;
    const char *close = std::strchr(value, ')');
    // Without a closing bracket the search for the alpha starts at the end of the text.
    const char *end = close ? close : value + std::strlen(value);
    const char *alpha = end;
    // Walks back from the bracket to the last separator, so the alpha is what follows it:
    // "rgba(0,0,0,0)" leaves "0)", which reads 0, and the paint does not show. Reaching the start
    // of the text means there is no separator and hence no alpha, and the paint counts as showing.
    while (alpha > value && alpha[-1] != ',' && alpha[-1] != '/')
        --alpha;
    return alpha == value || nsvgAtof(alpha) > 0.0f;
}

// A link draws what it holds as a group does.
bool isGroup(const char *name)
{
    return equals(name, "g") || equals(name, "a");
}

// Elements whose content is drawn only where something refers to it.
bool holdsOnlyReferenced(const char *name)
{
    // A symbol is missing from this list on purpose of the flow: it pushes a stack entry and
    // collects members under its id, so start and end tags treat it separately. Names added here
    // raise p.defsDepth at the start tag and lower it at the end tag.
    return equals(name, "defs") || equals(name, "clipPath") || equals(name, "mask") || equals(name, "pattern")
        || equals(name, "marker");
}

void markLayer(SvgParseContext &p, NSVGattrib &attr)
{
    // Counted once per entry, even if the mark arrives again; nsvgAddShape derives the number of
    // shapes outside layers from this count.
    if (!attr.isLayer)
        ++p.layerCount;
    attr.isLayer = 1;
    // Replaces a layer number inherited from an enclosing layer, so a nested layer gets its own.
    attr.layerId = p.groupCounter;
    p.hasLayers = true;
}

void applyLabel(SvgParseContext &p, NSVGattrib &attr, const char *value)
{
    copyField(attr.label, sizeof(attr.label), value);
    // A label starting with "%" marks content to leave out. It is still copied to the entry but
    // gets no name in p.names, and nsvgStartElement turns the flag into p.skipDepth for groups.
    attr.skip = value[0] == '%';
    if (!attr.skip)
        p.names[p.groupCounter] = attr.label;
}

void applyDataName(SvgParseContext &p, NSVGattrib &attr, const char *value)
{
    // The label is inherited, so a data-name below a labelled group names nothing.
    if (attr.label[0] == '\0')
        applyLabel(p, attr, value);
    // Unlike markLayer, a data-name inside an existing layer keeps that layer's number and does
    // not raise p.layerCount.
    if (attr.isLayer)
        return;
    attr.isLayer = 1;
    if (attr.layerId == 0)
        attr.layerId = p.groupCounter;
    p.hasLayers = true;
}

// Trims blanks and ":" on both sides of [begin, end) and copies at most
// kMaxStyleFieldLength characters into field.
void copyStyleField(char *field, const char *begin, const char *end)
{
    // Both loops stop where the ends meet, so a field of nothing but blanks and colons becomes an
    // empty string.
    while (begin < end && (isSvgSpace(*begin) || *begin == ':'))
        ++begin;
    while (end > begin && (isSvgSpace(end[-1]) || end[-1] == ':'))
        --end;
    // Longer text is cut, not refused. At the limit the terminator lands on index 511, the last
    // byte of the callers' 512-byte buffers.
    const size_t length = std::min(static_cast<size_t>(end - begin), kMaxStyleFieldLength);
    std::memcpy(field, begin, length);
    field[length] = '\0';
}

// Splits one declaration at its first colon: " fill : red " gives the name "fill" and the value
// "red". Later colons stay in the value, as in a URL.
void parseStyleDeclaration(SvgParseContext &p, const char *begin, const char *end)
{
    while (begin < end && isSvgSpace(*begin))
        ++begin;
    while (end > begin && isSvgSpace(end[-1]))
        --end;
    // An empty declaration, such as the one between two semicolons, changes nothing.
    if (begin == end)
        return;
    const char *colon = static_cast<const char *>(std::memchr(begin, ':', static_cast<size_t>(end - begin)));
    // With no colon the whole text is the name and the value is empty.
    const char *nameEnd = colon ? colon : end;
    char name[kMaxStyleFieldLength + 1];
    char value[kMaxStyleFieldLength + 1];
    copyStyleField(name, begin, nameEnd);
    copyStyleField(value, colon ? colon + 1 : end, end);
    nsvgParseAttr(p, name, value);
}

// Fills the four view box fields in order and stops at the first text that is not a number. Fields
// not reached keep their earlier value: "0 0 100" sets the origin and the width but not the
// height.
void readViewBox(SvgParseContext &p, const char *s)
{
    float *fields[4] = {&p.viewMinX, &p.viewMinY, &p.viewWidth, &p.viewHeight};
    for (float *field : fields) {
        while (isSvgSpace(*s) || *s == ',' || *s == '%')
            ++s;
        const char *next = nsvgReadNumber(s, *field);
        if (next == s)
            return;
        s = next;
    }
}

// Looks for the keywords anywhere in the value: "xMidYMax slice" gives alignX 1, alignY 2 and
// alignType 2. An axis that is not named keeps its setting, and "none" returns before either axis
// is touched.
void readAspectRatio(SvgParseContext &p, const char *value)
{
    if (std::strstr(value, "none")) {
        p.alignType = 0;
        return;
    }
    if (std::strstr(value, "xMin"))
        p.alignX = 0;
    else if (std::strstr(value, "xMid"))
        p.alignX = 1;
    else if (std::strstr(value, "xMax"))
        p.alignX = 2;
    // The standard spells the vertical part "YMid"; the lower-case spelling
    // stays accepted.
    if (std::strstr(value, "YMin") || std::strstr(value, "yMin"))
        p.alignY = 0;
    else if (std::strstr(value, "YMid") || std::strstr(value, "yMid"))
        p.alignY = 1;
    else if (std::strstr(value, "YMax") || std::strstr(value, "yMax"))
        p.alignY = 2;
    // Type 2 is slice and 1 is the fitting scale, which also applies when neither word is given; 0
    // was handled above.
    p.alignType = std::strstr(value, "slice") ? 2 : 1;
}

void nsvgParseSVG(SvgParseContext &p, const char **attributes)
{
    applyAttributes(p, attributes, [&p](const char *name, const char *value) {
        // A percentage of the document size reads 0.
        if (equals(name, "width"))
            p.image->width = nsvgParseCoordinate(value, 0.0f, 0.0f, p.dpi);
        else if (equals(name, "height"))
            p.image->height = nsvgParseCoordinate(value, 0.0f, 0.0f, p.dpi);
        else if (equals(name, "viewBox"))
            readViewBox(p, value);
        else if (equals(name, "preserveAspectRatio"))
            readAspectRatio(p, value);
    });
}

// Tells whether an element that is not converted would have been seen. Its display is tried on a
// temporary stack entry, so a "none" here does not reach the siblings that follow.
bool nsvgIsVisible(SvgParseContext &p, const char **attributes)
{
    // Content of defs and symbols is drawn through a reference, so it raises no notice by itself.
    if (p.inDefs || p.inSymbol)
        return false;
    p.pushAttr();
    for (int i = 0; attributes[i]; i += 2) {
        if (equals(attributes[i], "style") || equals(attributes[i], "display"))
            nsvgParseAttr(p, attributes[i], attributes[i + 1]);
    }
    const bool visible = p.top().visible != 0;
    p.popAttr();
    return visible;
}

void startSymbol(SvgParseContext &p, const char **attributes)
{
    // Set before the attributes are read, because nsvgParseAttr refuses a transform while it is
    // true. The entry's matrix therefore stays the one inherited from outside the symbol, which is
    // what is stored for it below.
    p.inSymbol = true;
    // Stays on the stack until nsvgEndElement sees the end tag of the symbol.
    p.pushAttr();
    nsvgParseLayerAttrs(p, attributes);
    nsvgParseSymbol(p, attributes);
    NSVGattrib &attr = p.top();
    // nsvgAddShape does not file hidden shapes as symbol members, so a display none read up to
    // this point must not carry over to the members.
    attr.hidden = 0;
    copyField(p.symbolId, sizeof(p.symbolId), attr.id);
    // Nothing can refer to a symbol without an id; its members are then set aside but not filed as
    // members.
    if (p.symbolId[0] == '\0')
        return;
    p.shapeBuilder->startSymbol(p.symbolId);
    std::array<float, 6> &parent = p.symbolParents[p.symbolId];
    std::copy(attr.xform, attr.xform + 6, parent.begin());
}

void openNamedGroup(SvgParseContext &p)
{
    const NSVGattrib &attr = p.top();
    // Groups without an id, and groups inside a symbol, leave no record, so openNamedGroups can be
    // shorter than the nesting of groups.
    if (attr.id[0] == '\0' || p.inSymbol)
        return;
    SvgParseContext::OpenNamedGroup &open = p.openNamedGroups.emplace_back();
    open.named.id = attr.id;
    open.elementDepth = p.elementDepth;
    SvgParseContext::NamedGroup &group = open.named.group;
    // Read again as endElement when the group closes; the two readings enclose what the builder
    // was handed in between.
    group.firstElement = p.shapeBuilder->handedOver();
    std::memcpy(group.parentXform, attr.parentXform, sizeof(group.parentXform));
    group.shown = attr.visible != 0;
    group.ownDisplayNone = attr.ownDisplayNone != 0;
}

// The depth tells whether the innermost record belongs to this end tag. In a group "a" at depth 2
// holding an unnamed group at depth 3, the end tag at depth 3 finds a record for depth 2 and
// leaves it open.
void closeNamedGroup(SvgParseContext &p, int32_t depth)
{
    if (p.openNamedGroups.empty() || p.openNamedGroups.back().elementDepth != depth)
        return;
    SvgParseContext::OpenNamedGroup &open = p.openNamedGroups.back();
    open.named.group.endElement = p.shapeBuilder->handedOver();
    // Inner groups close first, so they come before the groups around them in this list.
    p.closedNamedGroups.push_back(std::move(open.named));
    p.openNamedGroups.pop_back();
}

struct DrawableElement
{
    const char *name;
    DrawableKind kind;
};

// Start tags are matched against this table alone to find drawables, so an element missing here is
// never given to the shape builder.
constexpr DrawableElement kDrawableElements[] = {
    {"path", DrawableKind::Path},
    {"rect", DrawableKind::Rect},
    {"circle", DrawableKind::Circle},
    {"ellipse", DrawableKind::Ellipse},
    {"line", DrawableKind::Line},
    {"polyline", DrawableKind::Polyline},
    {"polygon", DrawableKind::Polygon},
    {"use", DrawableKind::Use},
};

void registerSvgPrefixes(SvgParseContext &p, const char **attributes)
{
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        // Every attribute of every element comes here: two characters settle
        // it for nearly all, an "x" among them.
        if (name[0] != 'x' || name[1] != 'm' || std::strncmp(name, "xmlns:", 6) != 0
            || !equals(attributes[i + 1], kSvgNamespaceUri))
            continue;
        // The text after "xmlns:" is the prefix, so "xmlns:svg" registers "svg".
        const std::string_view prefix(name + 6);
        if (prefix.empty() || prefix.size() > kMaxNamespacePrefixLength)
            continue;
        const auto known = p.svgPrefixes + p.svgPrefixCount;
        // A repeated declaration takes no second slot, and once the table is full further prefixes
        // are ignored.
        if (std::find(p.svgPrefixes, known, prefix) != known || p.svgPrefixCount == kMaxNamespacePrefixes)
            continue;
        p.svgPrefixes[p.svgPrefixCount++] = prefix;
    }
}

// With "svg" registered, "svg:rect" becomes "rect". A foreign prefix stays in place, so an element
// of another namespace does not match a plain SVG name. The result points into the given text and
// lives no longer than it.
const char *strippedOfSvgPrefix(const SvgParseContext &p, const char *name)
{
    const char *colon = std::strchr(name, ':');
    if (!colon)
        return name;
    const std::string_view prefix(name, static_cast<size_t>(colon - name));
    for (int i = 0; i < p.svgPrefixCount; ++i) {
        if (p.svgPrefixes[i] == prefix)
            return colon + 1;
    }
    return name;
}

// Every start and end tag's name comes here: most drawings declare no
// prefix for the SVG namespace, and then there is nothing to call.
inline const char *withoutSvgPrefix(const SvgParseContext &p, const char *name)
{
    return p.svgPrefixCount == 0 ? name : strippedOfSvgPrefix(p, name);
}

}  // namespace

// Applies what an element says about its look to the top entry, leaving its geometry to others:
// the empty callback ignores leftover attributes, and a path's "d" is passed over.
void applyOwnPresentation(SvgParseContext &p, DrawableKind kind, const char **attributes)
{
    if (kind != DrawableKind::Path) {
        applyAttributes(p, attributes, [](const char *, const char *) {});
        return;
    }
    for (int i = 0; attributes[i]; i += 2) {
        if (equals(attributes[i], "d"))
            continue;
        // One attribute at a time through the layer filter: a path's own
        // inkscape:label never names anything.
        const char *single[3] = {attributes[i], attributes[i + 1], nullptr};
        // Seen alone, a label has no groupmode or data-name beside it and is dropped, whereas a
        // data-name marks itself and gets through.
        nsvgParseLayerAttrs(p, single);
    }
}

// True when applying the attributes changes nothing but the element's own entry, so the work can
// be left to the builder. Names and layer marks also write p.names, p.layerCount or p.hasLayers,
// which later elements read, and must be applied in document order.
bool ownPresentationIsLocal(const SvgParseContext &p, const char **attributes)
{
    // At the full stack the element gets no entry of its own: its attributes change its parent's.
    if (p.attrHead >= kAttribStackSize - 1)
        return false;
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        switch (name[0]) {
        case 'd':
            if (equals(name, "data-name"))
                return false;
            break;
        case 'i':
            if (startsWith(name, "inkscape:"))
                return false;
            break;
        case 's':
            // A style is split into declarations that go through nsvgParseAttr, so a data-name can
            // hide in it. The plain text search may also hit inside a value, which merely sends
            // the element down the immediate route.
            if (equals(name, "style") && std::strstr(attributes[i + 1], "data-name"))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

namespace {

// Clipping, masks and markers are not followed: where an element asks for
// one, the image says so, as its drawing then differs from a viewer's.
void noteEffect(SvgParseContext &p, NSVGeffects effect, const char *value)
{
    while (isSvgSpace(*value))
        ++value;
    // Flags are only added, so one element asking for the effect marks the whole image.
    if (*value != '\0' && !startsWith(value, "none") && !startsWith(value, "inherit"))
        p.image->unfollowedEffects |= effect;
}

}  // namespace

// Applies one attribute to the top entry and returns whether it was taken. A name must be listed
// under its own first letter, or the switch never reaches its comparison.
bool nsvgParseAttr(SvgParseContext &p, const char *name, const char *value)
{
    NSVGattrib &attr = p.top();
    // Every element's attributes come here: the first character picks the
    // few names to compare.
    switch (name[0]) {
    case 'c':
        if (equals(name, "clip-path")) {
            noteEffect(p, NSVG_EFFECT_CLIP_PATH, value);
            return true;
        }
        return false;
    case 'd':
        if (equals(name, "display")) {
            // Other display values change nothing, so a child cannot undo the none of a parent,
            // unlike visibility, where "visible" clears an inherited "hidden".
            if (equals(value, "none")) {
                attr.visible = 0;
                attr.ownDisplayNone = 1;
                attr.hidden = 1;
            }
            return true;
        }
        if (equals(name, "data-name")) {
            applyDataName(p, attr, value);
            return true;
        }
        return false;
    case 'f':
        if (equals(name, "fill")) {
            attr.givenPaints |= kFillGiven;
            attr.hasFill = paintShows(value);
            // A paint that does not show leaves the inherited colour in place and clears only
            // hasFill.
            if (attr.hasFill)
                attr.fillColor = nsvgParseColor(value);
            return true;
        }
        if (equals(name, "font-size")) {
            // Keywords (medium, larger) keep the inherited size.
            const float size = nsvgParseCoordinate(value, 0.0f, attr.fontSize, p.dpi, attr.fontSize);
            if (size > 0.0f)
                attr.fontSize = size;
            return true;
        }
        if (equals(name, "fill-opacity")) {
            attr.fillOpacity = clampedUnit(value);
            return true;
        }
        if (equals(name, "fill-rule")) {
            attr.fillRule = nsvgParseFillRule(value);
            return true;
        }
        return false;
    case 'h':
    case 'x':
        if (equals(name, "href") || equals(name, "xlink:href")) {
            // A local reference is stored without its "#", so "#star" becomes "star" and compares
            // directly with an id.
            copyField(attr.href, sizeof(attr.href), value[0] == '#' ? value + 1 : value);
            return true;
        }
        return false;
    case 'i':
        if (equals(name, "id")) {
            copyField(attr.id, sizeof(attr.id), value);
            return true;
        }
        if (equals(name, "inkscape:groupmode")) {
            markLayer(p, attr);
            return true;
        }
        if (equals(name, "inkscape:label")) {
            applyLabel(p, attr, value);
            return true;
        }
        return false;
    case 'm':
        if (equals(name, "mask")) {
            noteEffect(p, NSVG_EFFECT_MASK, value);
            return true;
        }
        if (equals(name, "marker-start") || equals(name, "marker-mid") || equals(name, "marker-end")
            || equals(name, "marker")) {
            noteEffect(p, NSVG_EFFECT_MARKER, value);
            return true;
        }
        return false;
    case 'o':
        if (equals(name, "opacity")) {
            attr.opacity = clampedUnit(value);
            return true;
        }
        return false;
    case 's':
        if (equals(name, "style")) {
            nsvgParseStyle(p, value);
            return true;
        }
        if (equals(name, "stroke")) {
            if (!equals(value, "inherit"))
                attr.givenPaints |= kStrokeGiven;
            // "inherit" keeps the colour already on the entry, and is not recorded as a paint
            // given here.
            attr.hasStroke = paintShows(value);
            if (attr.hasStroke && !equals(value, "inherit"))
                attr.strokeColor = nsvgParseColor(value);
            return true;
        }
        if (equals(name, "stroke-width")) {
            if (!equals(value, "inherit"))
                attr.strokeWidth = nsvgReadLength(p, value, LengthAxis::Diagonal);
            return true;
        }
        if (equals(name, "stroke-opacity")) {
            attr.strokeOpacity = clampedUnit(value);
            return true;
        }
        return false;
    case 't':
        if (equals(name, "transform")) {
            // Members of a symbol keep only the transform inherited from outside it.
            if (p.inSymbol)
                return false;
            float own[6];
            nsvgParseTransform(own, value);
            // Combined with the inherited matrix rather than replacing it, so transforms of nested
            // groups add up.
            nsvgXformPremultiply(attr.xform, own);
            return true;
        }
        return false;
    case 'v':
        if (equals(name, "visibility")) {
            if (equals(value, "hidden") || equals(value, "collapse"))
                attr.invisible = 1;
            else if (equals(value, "visible"))
                attr.invisible = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

namespace {

// What a length's percentage refers to, along each axis.
struct LengthReference
{
    float origin;
    float length;
};
using LengthReferences = std::array<LengthReference, 5>;

// Positions refer to the view box with its origin, sizes to its extent alone. The diagonal is
// divided by the square root of 2, so for a square view box of 100 by 100 it is 141.42 / 1.4142 =
// 100, the side itself. The table is indexed by LengthAxis and needs a slot for each value of it.
LengthReferences lengthReferences(const SvgParseContext &p)
{
    const float diagonal = std::sqrt(p.viewWidth * p.viewWidth + p.viewHeight * p.viewHeight) / 1.4142135f;
    LengthReferences references {};
    references[static_cast<size_t>(LengthAxis::X)] = {p.viewMinX, p.viewWidth};
    references[static_cast<size_t>(LengthAxis::Y)] = {p.viewMinY, p.viewHeight};
    references[static_cast<size_t>(LengthAxis::Width)] = {0.0f, p.viewWidth};
    references[static_cast<size_t>(LengthAxis::Height)] = {0.0f, p.viewHeight};
    references[static_cast<size_t>(LengthAxis::Diagonal)] = {0.0f, diagonal};
    return references;
}

float readLength(
    const SvgParseContext &p, const LengthReferences &references, const char *value, LengthAxis axis)
{
    const LengthReference &reference = references[static_cast<size_t>(axis)];
    return nsvgParseCoordinate(value, reference.origin, reference.length, p.dpi, p.top().fontSize);
}

}  // namespace

float nsvgReadLength(const SvgParseContext &p, const char *value, LengthAxis axis)
{
    return readLength(p, lengthReferences(p), value, axis);
}

// Writes only the targets whose attribute is present, so the caller's starting values serve as
// defaults. If a name occurs twice, the later value wins.
void readLengths(
    const SvgParseContext &p, const char **attributes, std::initializer_list<LengthAttribute> lengths)
{
    // Each axis's reference looked up rather than picked by a branch per
    // length: a shape's attributes name the axes in any order.
    const LengthReferences references = lengthReferences(p);
    for (int i = 0; attributes[i]; i += 2) {
        for (const LengthAttribute &length : lengths) {
            if (equals(attributes[i], length.name)) {
                *length.target = readLength(p, references, attributes[i + 1], length.axis);
                break;
            }
        }
    }
}

void nsvgParseStyle(SvgParseContext &p, const char *text)
{
    // The last declaration needs no semicolon: the search then returns the terminator, and the
    // loop ends there. "fill:red;stroke:none" takes two passes, and a later declaration overrides
    // an earlier one.
    while (*text) {
        // A library search: every group's and often every shape's style comes here.
        const char *end = strchrnul(text, ';');
        parseStyleDeclaration(p, text, end);
        text = *end ? end + 1 : end;
    }
}

void nsvgParseLayerAttrs(SvgParseContext &p, const char **attributes)
{
    // Found in a pass of its own because the mark may stand after the label it validates. Without
    // a mark, an inkscape:label on an ordinary group is ignored and names no layer.
    bool marksLayer = false;
    for (int i = 0; attributes[i]; i += 2)
        marksLayer
            = marksLayer || equals(attributes[i], "inkscape:groupmode") || equals(attributes[i], "data-name");
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        if (!marksLayer && (equals(name, "inkscape:label") || equals(name, "data-name")))
            continue;
        nsvgParseAttr(p, name, attributes[i + 1]);
    }
}

// Turns the collected paths into one shape carrying the state of the top entry. The entry must
// still be the element's own, with its presentation applied. Without paths it returns and leaves
// p.made untouched.
void nsvgAddShape(SvgParseContext &p, bool fillCanShow)
{
    if (!p.plist)
        return;
    NSVGpath *paths = p.plist;
    // The list is taken over before anything can fail, so the next element starts empty and the
    // paths have one owner: the shape, or the free call below.
    p.plist = nullptr;
    p.plistTail = nullptr;
    ShapePtr shape(nsvgAllocShape());
    if (!shape) {
        nsvgFreePaths(paths);
        return;
    }
    const NSVGattrib &attr = p.top();
    std::memcpy(shape->id, attr.id, sizeof(shape->id));
    std::memcpy(shape->xform, attr.xform, sizeof(shape->xform));
    const float *t = attr.xform;
    // The stroke has one width, so uneven scaling is averaged: a scale of 2 by 4 gives (2 + 4) / 2
    // = 3, and a stroke width of 1 becomes 3.
    const float scale = (std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) / 2.0f;
    shape->strokeWidth = attr.strokeWidth * scale;
    shape->fillRule = attr.fillRule;
    shape->opacity = attr.opacity;
    shape->groupNumber = p.groupCounter;
    setPaints(*shape, attr);
    // Shapes outside layers get the complement of the layer count, for example ~2 = -3 after two
    // layers. Such shapes share a number until another layer is counted, and stay apart from the
    // group numbers used for layers.
    shape->layerId = attr.isLayer ? attr.layerId : ~p.layerCount;
    shape->paths = paths;
    for (NSVGpath *path = paths; path; path = path->next) {
        shape->lastPath = path;
        // The first path sets the box; starting from zeros would stretch it to the origin.
        const bool first = path == paths;
        shape->bounds[0] = first ? path->bounds[0] : std::min(shape->bounds[0], path->bounds[0]);
        shape->bounds[1] = first ? path->bounds[1] : std::min(shape->bounds[1], path->bounds[1]);
        shape->bounds[2] = first ? path->bounds[2] : std::max(shape->bounds[2], path->bounds[2]);
        shape->bounds[3] = first ? path->bounds[3] : std::max(shape->bounds[3], path->bounds[3]);
    }

    MadeShape &made = p.made;
    // Symbol members are never filed in the image directly. They are also filed under the symbol
    // when it has an id and the shape is neither hidden nor without visible paint.
    if (p.inSymbol) {
        shape->visible = 1;
        made.filing = kFileAside;
        if (!attr.hidden && !showsNothing(p, attr, fillCanShow) && p.symbolId[0] != '\0')
            made.filing |= kFileAsSymbolMember;
    } else {
        // Filed by id whether or not it is drawn in place. The flags below are added with |= so as
        // not to wipe what this call recorded; made.filing must therefore be clear on entry.
        if (attr.id[0] != '\0')
            fileWithId(made, attr);
        if (p.inDefs || !attr.visible || showsNothing(p, attr, fillCanShow)) {
            // Drawn only through use; own display none can't even be used.
            shape->visible = attr.ownDisplayNone ? 0 : 1;
            made.filing |= kFileAside;
        } else {
            shape->visible = 1;
            made.filing |= kFileInImage;
        }
    }
    // Ownership leaves the local pointer here and goes with p.made to whoever collects it.
    made.shape = shape.release();
}

namespace {

// The drawing's language for systemLanguage tests.
constexpr std::string_view kDrawingLanguage = "en";

// One entry of a systemLanguage list matches the language or one of its regions.
bool languageListMatches(std::string_view list)
{
    // Takes one entry per round and trims it: in "de, EN-gb" the first fails and the second
    // matches without regard to case. An empty list matches nothing.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!entry.empty() && isSvgSpace(entry.front()))
            entry.remove_prefix(1);
        while (!entry.empty() && isSvgSpace(entry.back()))
            entry.remove_suffix(1);
        // The character after the language must be a hyphen, so "en-US" passes but "eng" does not.
        if (entry.size() < kDrawingLanguage.size()
            || (entry.size() > kDrawingLanguage.size() && entry[kDrawingLanguage.size()] != '-'))
            continue;
        bool same = true;
        for (std::size_t i = 0; i < kDrawingLanguage.size(); ++i) {
            const char c = entry[i];
            same = same
                && (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kDrawingLanguage[i];
        }
        if (same)
            return true;
    }
    return false;
}

// Whether a renderer would draw this branch of a switch: no extension is
// supported, feature strings are no longer tested, the language must match.
bool conditionsPass(const char **attributes)
{
    for (int i = 0; attributes[i]; i += 2) {
        // The presence of the attribute is enough; its value is not read.
        if (equals(attributes[i], "requiredExtensions"))
            return false;
        if (equals(attributes[i], "systemLanguage") && !languageListMatches(attributes[i + 1]))
            return false;
    }
    return true;
}

// Passes over every branch of an open switch but the first whose conditions pass.
bool startsUntakenBranch(SvgParseContext &p, const char **attributes)
{
    // Only direct children of the innermost open switch are branches; deeper elements belong to a
    // branch already chosen.
    if (p.switches.empty() || p.switches.back().depth != p.elementDepth - 1)
        return false;
    SvgParseContext::OpenSwitch &open = p.switches.back();
    if (open.taken || !conditionsPass(attributes))
        return true;
    open.taken = true;
    return false;
}

}  // namespace

void nsvgStartElement(void *context, const char *element, const char **attributes)
{
    SvgParseContext &p = *static_cast<SvgParseContext *>(context);
    // Counted before any return, since nsvgEndElement lowers it for every end tag; a missed count
    // would shift all later depth comparisons.
    ++p.elementDepth;
    if (p.untakenBranchDepth > 0)
        return;
    if (startsUntakenBranch(p, attributes)) {
        // Remembers the root of the dropped branch. Everything below it is ignored until the end
        // tag at this same depth.
        p.untakenBranchDepth = p.elementDepth;
        return;
    }
    // Must come before the name is looked at, because an element may declare the very prefix it
    // uses.
    registerSvgPrefixes(p, attributes);
    const char *name = withoutSvgPrefix(p, element);

    if (equals(name, "switch")) {
        // The depth lets the matching end tag and the direct children be recognised. The entry
        // pushed next holds the switch's own presentation for the branch that is taken.
        p.switches.push_back({p.elementDepth, false});
        p.pushAttr();
        nsvgParseLayerAttrs(p, attributes);
        return;
    }
    // A link is a group: its transform and presentation apply to what it holds.
    if (isGroup(name)) {
        const bool hadLayers = p.hasLayers;
        const bool insideSkipped = p.skipDepth > 0;
        // Raised before the attributes are read, because labels and layer marks are stored under
        // this number. The end tag does not lower it, so a later group does not reuse it.
        ++p.groupCounter;
        p.pushAttr();
        nsvgParseLayerAttrs(p, attributes);
        // A link's href names a page, not an element a use inside would copy.
        p.top().href[0] = '\0';
        openNamedGroup(p);
        // Groups are handled before the skipDepth test, here and at the end tag, so the stack
        // stays balanced inside skipped layers.
        if (p.top().skip)
            ++p.skipDepth;
        // A layer that is not drawn leaves no notice either.
        if (insideSkipped || p.top().skip)
            p.hasLayers = hadLayers;
        return;
    }
    if (p.skipDepth > 0)
        return;
    for (const DrawableElement &drawable : kDrawableElements) {
        if (equals(name, drawable.name)) {
            // What only changes the element's own entry is left to the builder.
            if (ownPresentationIsLocal(p, attributes)) {
                // The last argument tells the builder whether the presentation is already on the
                // top entry: false here, true below.
                p.shapeBuilder->build(p, drawable.kind, attributes, false);
                return;
            }
            // Pushed and popped within the start tag, so drawables need no work at their end tag.
            p.pushAttr();
            applyOwnPresentation(p, drawable.kind, attributes);
            p.shapeBuilder->build(p, drawable.kind, attributes, true);
            p.popAttr();
            return;
        }
    }
    if (holdsOnlyReferenced(name)) {
        // A count, not a flag, because these elements nest: a clipPath inside defs raises it to 2,
        // and its end tag lowers it to 1, still inside defs.
        p.inDefs = ++p.defsDepth > 0;
    } else if (equals(name, "svg")) {
        nsvgParseSVG(p, attributes);
    } else if (equals(name, "symbol")) {
        startSymbol(p, attributes);
    } else if (equals(name, "foreignObject")) {
        if (nsvgIsVisible(p, attributes))
            p.image->unfollowedEffects |= NSVG_EFFECT_FOREIGN_OBJECT;
    } else if (equals(name, "image") || equals(name, "text")) {
        if (nsvgIsVisible(p, attributes))
            p.image->flags |= equals(name, "image") ? NSVG_FLAG_HAS_IMAGE : NSVG_FLAG_HAS_TEXT;
        // The ids are noted even for images that are not visible or lie in defs, unlike the flag
        // above.
        if (equals(name, "image")) {
            for (int i = 0; attributes[i]; i += 2) {
                if (equals(attributes[i], "id"))
                    p.imageIds.emplace(attributes[i + 1]);
            }
        }
    }
}

void nsvgEndElement(void *context, const char *element)
{
    SvgParseContext &p = *static_cast<SvgParseContext *>(context);
    // The value before lowering is the depth this element had at its start tag.
    const int32_t depth = p.elementDepth--;
    if (p.untakenBranchDepth > 0) {
        // The dropped branch's root pushed nothing at its start tag, so nothing is popped here
        // either.
        if (depth == p.untakenBranchDepth)
            p.untakenBranchDepth = 0;
        return;
    }
    const char *name = withoutSvgPrefix(p, element);
    if (!p.switches.empty() && p.switches.back().depth == depth && equals(name, "switch")) {
        p.switches.pop_back();
        p.popAttr();
        return;
    }
    if (isGroup(name)) {
        closeNamedGroup(p, depth);
        // Read before popAttr removes the entry whose flag raised the count at the start tag.
        if (p.top().skip && p.skipDepth > 0)
            --p.skipDepth;
        p.popAttr();
        return;
    }
    if (p.skipDepth > 0)
        return;
    if (holdsOnlyReferenced(name)) {
        p.inDefs = --p.defsDepth > 0;
    } else if (equals(name, "symbol")) {
        p.inSymbol = false;
        // Cleared so that a following symbol without an id cannot collect members under this one's
        // name.
        p.symbolId[0] = '\0';
        p.popAttr();
    }
}

}  // namespace rvsvgcore::svgparse
