/*
 * Turns SVG text into markup without scripts, animation or references that leave the document. The
 * two object paths share one pipeline that parses, checks limits, removes elements and attributes,
 * expands uses, flattens nested svg elements and inlines style sheets; afterwards they adjust ids
 * and drop references without a target. The background takes a lighter path that edits the tree in
 * place and gives back the input text if nothing had to go. Failures travel as a status with a
 * message, and a separate function turns the status into text for the user.
 */
#include "template/MarkupSanitizer.h"

#include "template/AsciiText.h"
#include "template/Lengths.h"
#include "template/NumberText.h"
#include "template/UseExpansion.h"

#include "gcodecore/svg/CssInlining.h"
#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/SvgIdPrefixing.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace rv::tmpl {

using rvsvgcore::hasOnlyLocalUrlReferences;
using rvsvgcore::localName;
using rvsvgcore::trimSvgWhitespace;
using rvsvgcore::urlReferences;

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char *kXlinkNamespace = "http://www.w3.org/1999/xlink";

// Scripting, animation and embedded content: removed with everything inside.
constexpr std::array<std::string_view, 15> kForbiddenElements {"script", "foreignObject", "handler",
    "listener", "animate", "animateColor", "animateMotion", "animateTransform", "set", "iframe", "embed",
    "object", "audio", "video", "canvas"};

// Root attributes that the object's g does not take over: its size and
// placement become the native size and the translation instead.
constexpr std::array<std::string_view, 13> kRootOnlyAttributes {"width", "height", "viewBox",
    "preserveAspectRatio", "x", "y", "version", "baseProfile", "transform", "zoomAndPan", "contentScriptType",
    "contentStyleType", "enable-background"};

struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, std::size_t size) override
    {
        // The output may arrive in several chunks, so it is appended.
        text.append(static_cast<const char *>(data), size);
    }
};

SanitizeResult failure(SanitizeStatus status, std::string message = {})
{
    // Fields other than status and message keep their defaults, so a failed result carries no
    // partial markup.
    SanitizeResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// Default options: CDATA kept, references decoded; comments, declarations,
// the document type and blank text dropped. No DTD entity is expanded.
bool parseMarkup(pugi::xml_document &document, std::string_view text)
{
    return document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
}

bool isSvgElement(const pugi::xml_node &node)
{
    return node.type() == pugi::node_element && localName(node.name()) == "svg";
}

bool hasRasterImage(const pugi::xml_node &root)
{
    bool found = false;
    // The walk has no early exit; the flag simply stays set once an image was seen.
    rvsvgcore::forEachDescendantElement(root, [&found](const pugi::xml_node &element) {
        const std::string_view name = localName(element.name());
        found = found || name == "image" || name == "feImage";
    });
    return found;
}

void removeDisallowedAttributes(pugi::xml_node element)
{
    pugi::xml_attribute attribute = element.first_attribute();
    while (attribute) {
        // The next attribute is fetched first, because removing the current one makes its handle
        // unusable.
        const pugi::xml_attribute next = attribute.next_attribute();
        if (!isAttributeAllowed(attribute))
            element.remove_attribute(attribute);
        attribute = next;
    }
}

std::string writeRaw(const pugi::xml_node &node)
{
    StringWriter writer;
    // The cast needs the xml_document object itself behind the reference, as the callers here pass
    // it. An xml_node handle that merely refers to a document node must not come here.
    if (node.type() == pugi::node_document)
        static_cast<const pugi::xml_document &>(node).save(
            writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    else
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.text;
}

std::set<std::string, std::less<>> collectIds(const pugi::xml_node &root, bool withRoot)
{
    // The transparent comparator lets the reference checks look up a string_view without building
    // a string for each lookup.
    std::set<std::string, std::less<>> ids;
    if (withRoot && root.attribute("id"))
        ids.insert(root.attribute("id").value());
    rvsvgcore::forEachDescendantElement(root, [&ids](const pugi::xml_node &element) {
        if (const pugi::xml_attribute id = element.attribute("id"))
            ids.insert(id.value());
    });
    return ids;
}

bool referencesResolve(std::string_view text, const std::set<std::string, std::less<>> &ids)
{
    // Text without url() references passes, because there is nothing to resolve. One reference
    // that is empty, not local or unknown fails the whole text.
    for (const std::string &reference : urlReferences(text)) {
        if (reference.empty() || reference.front() != '#'
            || !ids.contains(std::string_view(reference).substr(1)))
            return false;
    }
    return true;
}

// The declarations whose references resolve; empty when none is left.
std::string resolvingDeclarations(std::string_view style, const std::set<std::string, std::less<>> &ids)
{
    std::string kept;
    std::size_t begin = 0;
    while (begin <= style.size()) {
        // The last declaration has no ';' after it, so the end falls back to the text's length;
        // `begin` then passes the length and ends the loop. With "fill:url(#a);stroke:red" and no
        // id "a", the result is "stroke:red".
        const std::size_t end = std::min(style.find(';', begin), style.size());
        const std::string_view piece = trimSvgWhitespace(style.substr(begin, end - begin));
        begin = end + 1;
        if (piece.empty() || !referencesResolve(piece, ids))
            continue;
        if (!kept.empty())
            kept += ';';
        kept += piece;
    }
    return kept;
}

void dropDanglingOf(pugi::xml_node element, const std::set<std::string, std::less<>> &ids)
{
    pugi::xml_attribute attribute = element.first_attribute();
    while (attribute) {
        const pugi::xml_attribute next = attribute.next_attribute();
        const std::string_view name = attribute.name();
        const std::string_view value = attribute.value();
        bool keep = true;
        // A link is dropped unless it is '#' plus a known id. A style attribute loses just the
        // declarations that don't resolve, while other attributes are kept or dropped whole.
        if (localName(name) == "href") {
            const std::string_view reference = trimSvgWhitespace(value);
            keep = reference.size() >= 2 && reference.front() == '#' && ids.contains(reference.substr(1));
        } else if (name == "style") {
            if (!referencesResolve(value, ids)) {
                // `kept` is a string of its own, since set_value may overwrite the memory that
                // `value` points into.
                const std::string kept = resolvingDeclarations(value, ids);
                keep = !kept.empty();
                if (keep)
                    attribute.set_value(kept.c_str());
            }
        } else {
            keep = referencesResolve(value, ids);
        }
        if (!keep)
            element.remove_attribute(attribute);
        attribute = next;
    }
}

bool isObjectIdPrefixed(std::string_view id, std::string_view prefix)
{
    // substr stops at the end of the id, so an id shorter than the prefix compares unequal instead
    // of failing.
    return id.substr(0, prefix.size()) == prefix;
}

// An id that carries another object's prefix ("rv-obj-12-a") keeps only what
// follows it; every other id is kept whole behind the new prefix.
std::string reprefixedId(const std::string &id, const std::string &prefix)
{
    if (isObjectIdPrefixed(id, prefix))
        return id;
    constexpr std::string_view kObjectStart = "rv-obj-";
    std::string_view rest = id;
    if (rest.substr(0, kObjectStart.size()) == kObjectStart) {
        std::size_t at = kObjectStart.size();
        while (at < rest.size() && detail::isDigit(rest[at]))
            ++at;
        // Something must follow the dash, or the id would become the bare prefix. With the prefix
        // "rv-obj-3-", "rv-obj-12-a" becomes "rv-obj-3-a", whereas "rv-obj-12-" is kept whole and
        // becomes "rv-obj-3-rv-obj-12-".
        if (at > kObjectStart.size() && at + 1 < rest.size() && rest[at] == '-')
            rest.remove_prefix(at + 1);
    }
    return prefix + std::string(rest);
}

// Event handlers, a base for relative links, and values that reach outside
// the document: an href or url() that isn't "#", or a backslash that could
// hide one in an escape.
bool isActiveOrOutsideAttribute(const pugi::xml_attribute &attribute)
{
    const std::string_view name = attribute.name();
    const std::string_view local = localName(name);
    // Matches by the first two letters in either case, so no list of event names has to be kept up
    // to date.
    if (local.size() >= 2 && detail::asciiLower(local[0]) == 'o' && detail::asciiLower(local[1]) == 'n')
        return true;
    if (name == "xml:base")
        return true;
    const std::string_view value = attribute.value();
    if (local == "href") {
        // An empty link counts as reaching outside too, because it does not start with '#'.
        const std::string_view reference = trimSvgWhitespace(value);
        if (reference.empty() || reference.front() != '#')
            return true;
    }
    return value.find('\\') != std::string_view::npos || !hasOnlyLocalUrlReferences(value);
}

bool isForbiddenElement(const pugi::xml_node &element)
{
    return std::find(kForbiddenElements.begin(), kForbiddenElements.end(), localName(element.name()))
        != kForbiddenElements.end();
}

// A style sheet that imports another or points outside, possibly behind an
// escape.
bool isOutsideStyleSheet(const pugi::xml_node &element)
{
    if (localName(element.name()) != "style")
        return false;
    // The text of all direct children is joined before the search, so a word split between text
    // and CDATA nodes is still found. Lower-casing makes "@IMPORT" match as well.
    std::string lowered;
    for (const pugi::xml_node &child : element.children())
        lowered += child.value();
    for (char &c : lowered)
        c = detail::asciiLower(c);
    return lowered.find("@import") != std::string::npos || lowered.find('\\') != std::string::npos
        || !hasOnlyLocalUrlReferences(lowered);
}

// Drops the attributes that run or reach outside; tells whether any went.
bool removeActiveAttributes(pugi::xml_node element)
{
    // The return value lets the background path know whether the tree still equals the input text.
    bool removed = false;
    pugi::xml_attribute attribute = element.first_attribute();
    while (attribute) {
        const pugi::xml_attribute next = attribute.next_attribute();
        if (isActiveOrOutsideAttribute(attribute)) {
            element.remove_attribute(attribute);
            removed = true;
        }
        attribute = next;
    }
    return removed;
}

bool isInstruction(const pugi::xml_node &node)
{
    // The XML declaration has a node type of its own and does not count here, so a background
    // keeps it.
    return node.type() == pugi::node_pi || node.type() == pugi::node_doctype;
}

std::string groupedThousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so positions still to come do not shift. For 1234567 the first comma
    // goes in at 4 and the next at 1, giving "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// The size the object's markup is drawn in, and where its content starts.
struct NativeBox
{
    double minX = 0.0;
    double minY = 0.0;
    double width = 0.0;
    double height = 0.0;
};

std::optional<NativeBox> nativeBox(const pugi::xml_node &root)
{
    // A usable viewBox wins over width and height, since the content is drawn in its units: "10 20
    // 100 50" gives a box of 100 by 50 starting at 10, 20, whatever the width says. Otherwise both
    // lengths must convert to pixels; "100%" does not, counts as 0 and leaves no size.
    const std::vector<double> viewBox = parseNumberList(root.attribute("viewBox").value());
    if (viewBox.size() == 4 && viewBox[2] > 0.0 && viewBox[3] > 0.0)
        return NativeBox {viewBox[0], viewBox[1], viewBox[2], viewBox[3]};
    const double width = parseLengthPx(root.attribute("width").value()).value_or(0.0);
    const double height = parseLengthPx(root.attribute("height").value()).value_or(0.0);
    if (width > 0.0 && height > 0.0)
        return NativeBox {0.0, 0.0, width, height};
    return std::nullopt;
}

bool isContentNode(const pugi::xml_node &node)
{
    return node.type() == pugi::node_element || node.type() == pugi::node_pcdata
        || node.type() == pugi::node_cdata;
}

}  // namespace

void removeForbiddenElements(pugi::xml_node node)
{
    pugi::xml_node child = node.first_child();
    while (child) {
        // Fetched before the switch, because the child may be removed in it.
        const pugi::xml_node next = child.next_sibling();
        switch (child.type()) {
        case pugi::node_comment:
        case pugi::node_pi:
        case pugi::node_declaration:
        case pugi::node_doctype:
            node.remove_child(child);
            break;
        case pugi::node_element: {
            // A copy, not a view: `prefix` and `local` point into it and are still read after
            // set_name has replaced the element's own name.
            const std::string name = child.name();
            const std::string_view prefix = namePrefix(name);
            const std::string_view local = localName(name);
            // Elements with a prefix other than "svg" go with their whole subtree, whatever their
            // local name is.
            if ((!prefix.empty() && prefix != "svg") || isForbiddenElement(child)) {
                node.remove_child(child);
                break;
            }
            // "svg:path" loses the prefix and its colon and becomes "path", so later steps can
            // compare plain names.
            if (!prefix.empty())
                child.set_name(name.substr(prefix.size() + 1).c_str());
            // Links and switches turn into plain groups, which keeps the artwork inside them.
            if (local == "a" || local == "switch")
                child.set_name("g");
            removeDisallowedAttributes(child);
            // Recursive, so the caller must have limited the depth first, as sanitizeSvgTree does
            // with maxNodeDepth.
            removeForbiddenElements(child);
            break;
        }
        default:
            break;
        }
        child = next;
    }
}

bool isAttributeAllowed(const pugi::xml_attribute &attribute)
{
    if (isActiveOrOutsideAttribute(attribute))
        return false;
    const std::string_view name = attribute.name();
    // Namespace declarations go as well. Both object paths add xmlns:xlink again where the result
    // needs it, and a removed prefix leaves no declaration behind.
    if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
        return false;
    const std::string_view prefix = namePrefix(name);
    return prefix.empty() || prefix == "xlink" || prefix == "xml";
}

void dropDanglingReferences(pugi::xml_node root)
{
    // The ids are gathered once over the whole tree, before any attribute goes, so a reference may
    // point forwards as well as backwards. Call this after elements have been removed and ids
    // renamed; earlier, it would judge references against ids that are about to change.
    const auto ids = collectIds(root, true);
    dropDanglingOf(root, ids);
    rvsvgcore::forEachDescendantElement(
        root, [&ids](pugi::xml_node element) { dropDanglingOf(element, ids); });
}

std::uint64_t maxNodeDepth(const pugi::xml_document &document)
{
    // The document's direct children have depth 1, and text nodes count like elements. An svg
    // holding a g that holds an empty path gives 3; an empty document gives 0.
    std::uint64_t depth = 1;
    std::uint64_t deepest = 0;
    pugi::xml_node current = document.first_child();
    while (current) {
        deepest = std::max(deepest, depth);
        if (current.first_child()) {
            current = current.first_child();
            ++depth;
            continue;
        }
        // Each step up takes back one level, so `depth` again fits the node whose sibling comes
        // next.
        while (current != document && !current.next_sibling()) {
            current = current.parent();
            --depth;
        }
        if (current == document)
            break;
        current = current.next_sibling();
    }
    return deepest;
}

bool hasXlinkAttributes(const pugi::xml_node &node)
{
    const auto hasXlink = [](const pugi::xml_node &element) {
        for (const pugi::xml_attribute &attribute : element.attributes()) {
            // The declaration "xmlns:xlink" starts differently and does not count as a use of the
            // prefix.
            if (std::string_view(attribute.name()).substr(0, 6) == "xlink:")
                return true;
        }
        return false;
    };
    bool found = hasXlink(node);
    rvsvgcore::forEachDescendantElement(
        node, [&](const pugi::xml_node &element) { found = found || hasXlink(element); });
    return found;
}

bool hasNestedSvg(const pugi::xml_node &node)
{
    // The walk covers descendants, so a root svg does not count as nested in itself.
    bool found = false;
    rvsvgcore::forEachDescendantElement(node,
        [&found](const pugi::xml_node &element) { found = found || localName(element.name()) == "svg"; });
    return found;
}

// Fills `document` and `root` for the caller. `root` is a handle into `document`, so the document
// must outlive it, and neither is meant for use unless the status is Ok. The order matters: the
// limits are checked before the costly passes, and style sheets are inlined last, on the final set
// of elements.
SanitizeResult sanitizeSvgTree(pugi::xml_document &document, pugi::xml_node &root, const std::string &markup,
    const SanitizeLimits &limits)
{
    if (!parseMarkup(document, markup))
        return failure(SanitizeStatus::Malformed, "XML parse error");
    root = document.document_element();
    if (!isSvgElement(root))
        return failure(SanitizeStatus::Malformed, "root element is not <svg>");
    // Measured without recursion; every recursive pass below relies on it.
    if (maxNodeDepth(document) >= 257)
        return failure(SanitizeStatus::Unsupported, "element nesting too deep");
    // Counts the source elements, before removal and before uses are expanded. The same limits go
    // to the expansion below, which multiplies elements.
    if (const std::uint64_t count = countElements(root); count > limits.maxElements)
        return failure(SanitizeStatus::TooManyElements, std::to_string(count) + " elements");
    // Before anything is removed, so an image hidden in removed content counts too.
    if (hasRasterImage(root))
        return failure(SanitizeStatus::RasterImage);

    // removeForbiddenElements handles the children of the node it is given, so the root's own
    // attributes need the second call.
    removeForbiddenElements(root);
    removeDisallowedAttributes(root);

    UseExpansionContext context(limits);
    if (!expandUsesAndSymbols(context, root))
        return failure(context.status, context.message);
    // Copies put in place of uses can nest deeper than the source did, so the first measurement no
    // longer holds.
    if (maxNodeDepth(document) >= 257)
        return failure(SanitizeStatus::Unsupported, "element nesting too deep after use expansion");

    // The flattening works on text, so the tree is written out and parsed again. The reset ends
    // the old nodes, and `root` must not be used until it is set anew below.
    const std::string flattened = rvsvgcore::flattenNestedSvgs(writeRaw(document));
    document.reset();
    if (!parseMarkup(document, flattened))
        return failure(SanitizeStatus::Malformed, "re-parse after flatten");
    root = document.document_element();
    if (!isSvgElement(root))
        return failure(SanitizeStatus::Malformed, "root lost after flatten");
    if (hasNestedSvg(root))
        return failure(SanitizeStatus::Unsupported, "nested <svg> could not be flattened");

    std::string error;
    // Classes may go only after inlining, because the style rules need them to find their
    // elements.
    if (!rvsvgcore::inlineStyleSheets(root, error, kMaxInlinedStyleBytes))
        return failure(SanitizeStatus::BadStyleSheet, error);
    rvsvgcore::removeClassAttributes(root);
    return {};
}

SanitizeResult sanitizeComposedObject(const std::string &markup, const std::string &objectId, double nativeW,
    double nativeH, ForeignIdPolicy policy, const SanitizeLimits &limits)
{
    if (markup.size() > limits.maxBytes)
        return failure(SanitizeStatus::TooLarge, std::to_string(markup.size()) + " bytes");
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(nativeW > 0.0 && nativeH > 0.0))
        return failure(SanitizeStatus::Unsupported, "no usable native size");

    // Noted from the raw markup, since the clean-up removes namespace declarations and the fact
    // would be lost. Markup that does not parse here leaves the flag false; the real parse below
    // reports the error.
    bool declaredXlink = false;
    {
        pugi::xml_document probe;
        if (parseMarkup(probe, markup)) {
            for (const pugi::xml_node &child : probe.children())
                declaredXlink
                    = declaredXlink || (child.type() == pugi::node_element && child.attribute("xmlns:xlink"));
        }
    }

    // The markup may have several top-level elements, while the shared pipeline expects one svg
    // root. The wrapper supplies that root and carries the native size as its viewBox; it is not
    // written to the result.
    const std::string wrapped = std::string("<svg xmlns=\"") + kSvgNamespace + "\" viewBox=\"0 0 "
        + formatCompactNumber(nativeW) + " " + formatCompactNumber(nativeH) + "\">" + markup + "</svg>";
    pugi::xml_document document;
    pugi::xml_node root;
    if (SanitizeResult result = sanitizeSvgTree(document, root, wrapped, limits);
        result.status != SanitizeStatus::Ok)
        return result;

    const std::string prefix = objectId + "-";
    const auto ids = collectIds(root, false);
    // One id without the prefix is enough to send the whole tree through renaming, where ids that
    // already have the prefix come back unchanged. With the Reject policy, the message names the
    // first such id in sorted order.
    const auto foreign = std::find_if(
        ids.begin(), ids.end(), [&prefix](const std::string &id) { return !isObjectIdPrefixed(id, prefix); });
    if (foreign != ids.end()) {
        if (policy == ForeignIdPolicy::Reject)
            return failure(SanitizeStatus::Unsupported, "id without the object prefix: " + *foreign);
        rvsvgcore::renameIds(root, [&prefix](const std::string &id) { return reprefixedId(id, prefix); });
    }
    // Targets may have vanished with removed elements, and the references to them go here.
    dropDanglingReferences(root);
    if (declaredXlink && hasXlinkAttributes(root)) {
        pugi::xml_node first = root.first_child();
        while (first && first.type() != pugi::node_element)
            first = first.next_sibling();
        if (first)
            first.prepend_attribute("xmlns:xlink").set_value(kXlinkNamespace);
    }

    SanitizeResult result;
    // Writes the wrapper's children one after another, so the result can again have several
    // top-level nodes.
    for (const pugi::xml_node &child : root.children()) {
        if (isContentNode(child))
            result.markup += writeRaw(child);
    }
    result.nativeW = nativeW;
    result.nativeH = nativeH;
    return result;
}

SanitizeResult normalizeSvgRoot(
    const std::string &markup, const std::string &objectId, const SanitizeLimits &limits)
{
    if (markup.size() > limits.maxBytes)
        return failure(SanitizeStatus::TooLarge, std::to_string(markup.size()) + " bytes");
    pugi::xml_document document;
    pugi::xml_node root;
    if (SanitizeResult result = sanitizeSvgTree(document, root, markup, limits);
        result.status != SanitizeStatus::Ok)
        return result;
    // Unlike the composed path, this one puts the object's id in front of ids without asking for a
    // policy, as the markup comes in as a complete SVG of its own.
    rvsvgcore::prefixAllIds(root, objectId);
    dropDanglingReferences(root);

    // Checked ahead of nativeBox, whose tests for values above 0 would not by themselves stop an
    // infinity.
    for (const char *name : {"viewBox", "width", "height"}) {
        if (hasNonFiniteNumber(root.attribute(name).value()))
            return failure(SanitizeStatus::Malformed, std::string("non-finite ") + name);
    }
    const std::optional<NativeBox> box = nativeBox(root);
    if (!box)
        return failure(SanitizeStatus::Unsupported, "no usable viewBox or width/height");

    // The root svg is replaced by a g in a new document. Copying its attributes lets children go
    // on inheriting values such as a fill set on the root, while size and placement attributes
    // stay behind.
    pugi::xml_document object;
    pugi::xml_node group = object.append_child("g");
    if (hasXlinkAttributes(root))
        group.append_attribute("xmlns:xlink").set_value(kXlinkNamespace);
    for (const pugi::xml_attribute &attribute : root.attributes()) {
        if (std::find(
                kRootOnlyAttributes.begin(), kRootOnlyAttributes.end(), std::string_view(attribute.name()))
            == kRootOnlyAttributes.end())
            group.append_copy(attribute);
    }
    // Moves the content's start to 0, 0: a viewBox starting at 10, 20 leads to a shift of -10,
    // -20. The root's own transform was not copied, so the attribute can't appear twice.
    if (box->minX != 0.0 || box->minY != 0.0) {
        const std::string translate
            = "translate(" + formatCompactNumber(-box->minX) + "," + formatCompactNumber(-box->minY) + ")";
        group.append_attribute("transform").set_value(translate.c_str());
    }
    for (const pugi::xml_node &child : root.children()) {
        if (isContentNode(child))
            group.append_copy(child);
    }

    SanitizeResult result;
    result.markup = writeRaw(object);
    result.nativeW = box->width;
    result.nativeH = box->height;
    return result;
}

SanitizeResult sanitizeBackgroundSvg(const std::string &svgBytes)
{
    // An empty background is no error: the default result has the Ok status and no markup.
    if (svgBytes.empty())
        return {};
    pugi::xml_document document;
    // Comments, blanks, the declaration and instructions are kept in the tree, so a rewritten
    // background loses nothing beyond what is removed on purpose.
    constexpr unsigned kKeepEverything = pugi::parse_full | pugi::parse_ws_pcdata;
    if (!document.load_buffer(svgBytes.data(), svgBytes.size(), kKeepEverything, pugi::encoding_auto))
        return failure(SanitizeStatus::Malformed, "XML parse error");
    pugi::xml_node root = document.document_element();
    if (!isSvgElement(root))
        return failure(SanitizeStatus::Malformed, "root element is not <svg>");

    // Nodes are gathered first and removed after the walk, because removing them on the way would
    // pull nodes from under it.
    std::vector<pugi::xml_node> removals;
    const auto collectInstructions = [&removals](const pugi::xml_node &parent) {
        for (const pugi::xml_node &child : parent.children()) {
            if (isInstruction(child))
                removals.push_back(child);
        }
    };
    collectInstructions(document);
    collectInstructions(root);
    bool changed = removeActiveAttributes(root);
    rvsvgcore::forEachDescendantElementPruned(root, [&](pugi::xml_node element) {
        if (isForbiddenElement(element) || isOutsideStyleSheet(element)) {
            removals.push_back(element);
            // Returning false keeps the walk out of this element. No gathered node then lies
            // inside another, which the removal loop needs, since removing a parent also destroys
            // its children.
            return false;
        }
        // The call stands before the "or" so that it runs even when `changed` is already true; the
        // other way round, later elements would keep their attributes.
        changed = removeActiveAttributes(element) || changed;
        collectInstructions(element);
        return true;
    });
    for (pugi::xml_node node : removals)
        node.parent().remove_child(node);

    SanitizeResult result;
    // Untouched input is returned byte for byte instead of being written out again, which could
    // alter its formatting or encoding.
    result.markup = changed || !removals.empty() ? writeRaw(document) : svgBytes;
    return result;
}

std::string sanitizeFailureMessage(SanitizeStatus status, const SanitizeLimits &limits)
{
    switch (status) {
    case SanitizeStatus::Ok:
        return {};
    case SanitizeStatus::RasterImage:
        return "Vantor plots vector artwork. This file contains a raster image; convert it to paths first.";
    case SanitizeStatus::TooLarge:
        // One MB is 1048576 bytes here, so a limit of 5242880 bytes reads as 5.
        return "This file is larger than "
            + formatCompactNumber(static_cast<double>(limits.maxBytes) / 1048576.0)
            + " MB. Simplify it or export a smaller version.";
    case SanitizeStatus::TooManyElements:
        return "This file has more than " + groupedThousands(limits.maxElements)
            + " elements. Simplify it or export a smaller version.";
    // Malformed, Unsupported and BadStyleSheet share this text; their details stay in the result's
    // message.
    default:
        return "Vantor can't read this SVG's structure. Re-export it as plain paths and try again.";
    }
}

}  // namespace rv::tmpl
