/*
 * Replaces use elements with groups that hold a copy of the referenced element, then drops the
 * symbols that served as sources. The entry point at the end counts elements, indexes ids,
 * measures nesting on the untouched tree, expands, and removes symbols last. The passes share one
 * context: the id index, the stack of ids being followed, and running totals for elements and
 * copied bytes. A failure stores its status and message there and travels up as false or a
 * negative depth. A failure during expansion leaves the tree partly expanded.
 */
#include "template/UseExpansion.h"

#include "template/Lengths.h"
#include "template/NumberText.h"

#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/XmlElementWalk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rv::tmpl {

using rvsvgcore::localName;
using rvsvgcore::trimSvgWhitespace;

namespace {

bool isNamed(const pugi::xml_node &node, std::string_view name)
{
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

// "href" even when empty, else "xlink:href".
std::string_view useReference(const pugi::xml_node &use)
{
    if (const pugi::xml_attribute href = use.attribute("href"))
        return href.value();
    return use.attribute("xlink:href").value();
}

// The referenced id when the reference is "#" and at least one more character.
std::string_view referencedId(const pugi::xml_node &use)
{
    const std::string_view reference = trimSvgWhitespace(useReference(use));
    if (reference.size() < 2 || reference.front() != '#')
        return {};
    return reference.substr(1);
}

pugi::xml_node resolve(const UseExpansionContext &context, std::string_view id)
{
    // A use with no usable "#id" reference arrives here with an empty id and gets a null node, so
    // callers treat it like an unknown id.
    if (id.empty())
        return {};
    const auto found = context.idIndex.find(id);
    return found == context.idIndex.end() ? pugi::xml_node() : found->second;
}

bool isOnStack(const UseExpansionContext &context, std::string_view id)
{
    return std::find(context.expansionStack.begin(), context.expansionStack.end(), id)
        != context.expansionStack.end();
}

// The constant false lets callers return the result directly. Callers that return a depth give -1
// themselves.
bool fail(UseExpansionContext &context, SanitizeStatus status, std::string message)
{
    context.status = status;
    context.message = std::move(message);
    return false;
}

bool failTooDeep(UseExpansionContext &context)
{
    return fail(context, SanitizeStatus::BadUse,
        "use nesting deeper than " + std::to_string(context.limits.maxUseDepth));
}

// The node itself doesn't count, so expandUse tests for a use that targets itself separately.
bool isAncestorOf(const pugi::xml_node &candidate, const pugi::xml_node &node)
{
    for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
        if (up == candidate)
            return true;
    }
    return false;
}

// An element's name, attributes and the text directly inside it.
std::uint64_t elementBytes(const pugi::xml_node &element)
{
    // Markup characters are left out: a g with id "a" counts 1 + 2 + 1 = 4 bytes. Values of
    // comments and CDATA sections count along with text.
    std::uint64_t bytes = std::strlen(element.name());
    for (const pugi::xml_attribute &attribute : element.attributes())
        bytes += std::strlen(attribute.name()) + std::strlen(attribute.value());
    for (const pugi::xml_node &child : element.children()) {
        if (child.type() != pugi::node_element)
            bytes += std::strlen(child.value());
    }
    return bytes;
}

std::uint64_t subtreeBytes(const pugi::xml_node &root)
{
    std::uint64_t bytes = elementBytes(root);
    rvsvgcore::forEachDescendantElement(
        root, [&bytes](const pugi::xml_node &element) { bytes += elementBytes(element); });
    return bytes;
}

// Entries of elements inside a use that is about to go would dangle.
void forgetIdsInside(UseExpansionContext &context, const pugi::xml_node &use)
{
    rvsvgcore::forEachDescendantElement(use, [&context](const pugi::xml_node &element) {
        const auto found = context.idIndex.find(std::string_view(element.attribute("id").value()));
        // With duplicate ids the index holds only the first element. A later duplicate inside the
        // use must not erase the entry of an element that stays.
        if (found != context.idIndex.end() && found->second == element)
            context.idIndex.erase(found);
    });
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void copyAttributesExcept(
    const pugi::xml_node &from, pugi::xml_node to, std::initializer_list<std::string_view> skipped)
{
    for (const pugi::xml_attribute &attribute : from.attributes()) {
        if (!isOneOf(attribute.name(), skipped))
            to.append_copy(attribute);
    }
}

double lengthOrZero(const pugi::xml_node &node, const char *attribute)
{
    return parseLengthPx(node.attribute(attribute).value()).value_or(0.0);
}

// The use's own transform applies outside its x/y offset.
std::string useTransform(const pugi::xml_node &use)
{
    // With transform "scale(2)" and x 5, the translation is written last and applies first, so a
    // point at 1 lands at (1 + 5) × 2 = 12. With no transform and no offset the result is empty,
    // and the caller adds no attribute.
    std::string transform(trimSvgWhitespace(use.attribute("transform").value()));
    const double x = lengthOrZero(use, "x");
    const double y = lengthOrZero(use, "y");
    if (x != 0.0 || y != 0.0) {
        if (!transform.empty())
            transform += ' ';
        transform += "translate(" + formatCompactNumber(x) + "," + formatCompactNumber(y) + ")";
    }
    return transform;
}

// The symbol's children under a g that maps its viewBox into the viewport
// the use gives it. A transform of the symbol's own stays in front of the
// viewBox matrix, so the matrix applies first.
pugi::xml_node copySymbol(const pugi::xml_node &use, const pugi::xml_node &symbol, pugi::xml_node outer)
{
    pugi::xml_node inner = outer.append_child("g");
    // The transform isn't skipped, so the group may already have one when the viewBox matrix is
    // added below. That value is then replaced by the combined one, not doubled.
    copyAttributesExcept(
        symbol, inner, {"x", "y", "id", "width", "height", "viewBox", "preserveAspectRatio", "refX", "refY"});
    const std::vector<double> viewBox = parseNumberList(symbol.attribute("viewBox").value());
    // Without a viewBox of positive size there is nothing to map, and the children are copied at
    // their own scale.
    if (viewBox.size() == 4 && viewBox[2] > 0.0 && viewBox[3] > 0.0) {
        // A viewBox of 10 by 10 shown at 20 by 20 gives a scale of 2 on both axes. When neither
        // the use nor the symbol gives a size, the viewBox size is the default and the scale is 1.
        const double width = symbolViewportSize(use, symbol, "width", viewBox[2]);
        const double height = symbolViewportSize(use, symbol, "height", viewBox[3]);
        const rvsvgcore::ViewBoxTransform t
            = rvsvgcore::viewBoxTransform(symbol.attribute("preserveAspectRatio").value(), viewBox[0],
                viewBox[1], viewBox[2], viewBox[3], width, height);
        std::string transform(trimSvgWhitespace(symbol.attribute("transform").value()));
        if (!transform.empty())
            transform += ' ';
        transform += "matrix(" + formatCompactNumber(t.scaleX) + ",0,0," + formatCompactNumber(t.scaleY) + ","
            + formatCompactNumber(t.translateX) + "," + formatCompactNumber(t.translateY) + ")";
        pugi::xml_attribute attribute = inner.attribute("transform");
        if (!attribute)
            attribute = inner.append_attribute("transform");
        attribute.set_value(transform.c_str());
    }
    for (const pugi::xml_node &child : symbol.children())
        inner.append_copy(child);
    return inner;
}

pugi::xml_node copyTarget(const pugi::xml_node &use, const pugi::xml_node &target, pugi::xml_node outer)
{
    if (localName(target.name()) == "symbol")
        return copySymbol(use, target, outer);
    pugi::xml_node copy = outer.append_copy(target);
    if (localName(target.name()) != "svg")
        return copy;
    // On a referenced svg the size given by the use replaces the svg's own. For targets other than
    // symbol and svg, the width and height of the use have no effect.
    for (const char *size : {"width", "height"}) {
        const pugi::xml_attribute given = use.attribute(size);
        if (!given)
            continue;
        pugi::xml_attribute attribute = copy.attribute(size);
        if (!attribute)
            attribute = copy.append_attribute(size);
        attribute.set_value(given.value());
    }
    return copy;
}

// Checked before copying, so a failing copy never takes the memory.
bool admitCopy(UseExpansionContext &context, const pugi::xml_node &target)
{
    // The nesting limit alone doesn't bound the size: ten levels with two uses each make 2^10 =
    // 1024 copies of the innermost element. The totals are never reduced, so they cover the whole
    // expansion.
    context.total += countElements(target);
    if (context.total > context.limits.maxElements) {
        return fail(context, SanitizeStatus::TooManyElements,
            "more than " + std::to_string(context.limits.maxElements) + " elements after use expansion");
    }
    const std::uint64_t maxCopiedBytes = kMaxGrowthFactor * context.limits.maxBytes;
    context.copiedBytes += subtreeBytes(target);
    if (context.copiedBytes > maxCopiedBytes) {
        return fail(context, SanitizeStatus::TooLarge,
            "more than " + std::to_string(maxCopiedBytes) + " bytes after use expansion");
    }
    return true;
}

// Counts the uses on the longest chain starting here: 0 for an unresolved reference, 1 for a
// target without uses inside, -1 after a failure. It calls useNestingDepth on the target, which
// comes back here for nested uses.
int useDepth(UseExpansionContext &context, const pugi::xml_node &use)
{
    const std::string_view idView = referencedId(use);
    const pugi::xml_node target = resolve(context, idView);
    if (!target)
        return 0;
    std::string id(idView);
    // This also catches a use inside its own target, since the target is entered once and the same
    // use then finds the id on the stack. It must come before the recursion, which would otherwise
    // not end.
    if (isOnStack(context, id)) {
        fail(context, SanitizeStatus::BadUse, "use cycle through #" + id);
        return -1;
    }
    if (const auto memo = context.depthMemo.find(id); memo != context.depthMemo.end())
        return memo->second + 1;
    // With a limit of 2, the third use in a chain finds two ids on the stack and fails. A negative
    // limit is raised to 0 because the cast would turn it into a huge number.
    if (context.expansionStack.size() >= static_cast<std::size_t>(std::max(context.limits.maxUseDepth, 0))) {
        failTooDeep(context);
        return -1;
    }
    context.expansionStack.push_back(id);
    const int below = useNestingDepth(context, target);
    context.expansionStack.pop_back();
    if (below < 0)
        return below;
    // Stored only after the target was measured completely, so a failed chain leaves no entry.
    // Later uses of the same id skip the walk, which keeps targets shared by many uses cheap.
    context.depthMemo[id] = below;
    return below + 1;
}

}  // namespace

void buildIdIndex(UseExpansionContext &context, const pugi::xml_node &document)
{
    const auto enter = [&context](const pugi::xml_node &element) {
        // The first element with an id keeps it; later duplicates are ignored.
        if (const pugi::xml_attribute id = element.attribute("id"))
            context.idIndex.try_emplace(id.value(), element);
    };
    if (document.type() == pugi::node_element)
        enter(document);
    rvsvgcore::forEachDescendantElement(document, enter);
}

int useNestingDepth(UseExpansionContext &context, const pugi::xml_node &node)
{
    if (isNamed(node, "use"))
        return useDepth(context, node);
    // Siblings don't add up: the deepest child decides. The children of a use itself are not
    // visited, since expansion discards them.
    int deepest = 0;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const int depth = useNestingDepth(context, child);
        if (depth < 0)
            return depth;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

bool expandUseElements(UseExpansionContext &context, pugi::xml_node node)
{
    pugi::xml_node child = node.first_child();
    while (child) {
        // Taken before the call because expandUse removes the child. The group that replaces it is
        // inserted before the child and expanded there, so this loop doesn't visit it again.
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            const bool ok
                = isNamed(child, "use") ? expandUse(context, child) : expandUseElements(context, child);
            if (!ok)
                return false;
        }
        child = next;
    }
    return true;
}

bool expandUse(UseExpansionContext &context, pugi::xml_node use)
{
    // An owned copy is needed: the reference text belongs to the use, which is removed before the
    // id goes onto the stack.
    const std::string id(referencedId(use));
    const pugi::xml_node target = resolve(context, id);
    if (!target) {
        removeUnresolvedUse(context, use);
        return true;
    }
    if (isOnStack(context, id))
        return fail(context, SanitizeStatus::BadUse, "use cycle through #" + id);
    // Copying an element that contains the use would copy the use along with it, and the expansion
    // would feed itself.
    if (target == use || isAncestorOf(target, use))
        return fail(context, SanitizeStatus::BadUse, "use references its ancestor #" + id);
    // The depth pass has bounded the chains already; this keeps the bound
    // should the tree have changed under it.
    if (context.expansionStack.size() >= static_cast<std::size_t>(std::max(context.limits.maxUseDepth, 0)))
        return failTooDeep(context);
    if (!admitCopy(context, target))
        return false;

    pugi::xml_node parent = use.parent();
    // The group takes the place of the use among its siblings, so drawing order is kept. Other
    // attributes, including id and style, move onto the group so that the copy inherits from it.
    // The skipped ones are consumed by the transform, the viewport or the lookup.
    pugi::xml_node outer = parent.insert_child_before("g", use);
    copyAttributesExcept(use, outer, {"x", "y", "width", "height", "href", "xlink:href", "transform"});
    if (const std::string transform = useTransform(use); !transform.empty())
        outer.append_attribute("transform").set_value(transform.c_str());
    // Ids are stripped from the copy only, so each lookup still leads to the original. References
    // inside the copy keep working because they resolve through the index. The copy must be made
    // before the use is removed, as the target may lie inside it.
    stripIds(copyTarget(use, target, outer));

    if (const pugi::xml_attribute useId = use.attribute("id")) {
        const auto entry = context.idIndex.find(std::string_view(useId.value()));
        // Uses that refer to this use by id now find its expanded group.
        if (entry != context.idIndex.end() && entry->second == use)
            entry->second = outer;
    }
    // Must run while the use is still in the tree, because the walk needs its elements.
    forgetIdsInside(context, use);
    parent.remove_child(use);

    // The id is on the stack only while its own copy is expanded, so two sibling uses of one
    // target aren't taken for a cycle.
    context.expansionStack.push_back(id);
    const bool ok = expandUseElements(context, outer);
    context.expansionStack.pop_back();
    return ok;
}

// An unresolved reference isn't an error. The index entry is erased, not redirected, so later uses
// that refer to this one become unresolved and are removed too.
void removeUnresolvedUse(UseExpansionContext &context, pugi::xml_node use)
{
    if (const pugi::xml_attribute useId = use.attribute("id")) {
        const auto entry = context.idIndex.find(std::string_view(useId.value()));
        if (entry != context.idIndex.end() && entry->second == use)
            context.idIndex.erase(entry);
    }
    forgetIdsInside(context, use);
    use.parent().remove_child(use);
}

// The use comes first, then the symbol, then the default. Zero, negative and unreadable sizes are
// passed over: width 0 on the use and 30 on the symbol gives 30.
double symbolViewportSize(
    const pugi::xml_node &use, const pugi::xml_node &symbol, const char *attribute, double defaultSize)
{
    const std::optional<double> given = parseLengthPx(use.attribute(attribute).value());
    if (given && *given > 0.0)
        return *given;
    const std::optional<double> own = parseLengthPx(symbol.attribute(attribute).value());
    return own && *own > 0.0 ? *own : defaultSize;
}

void stripIds(pugi::xml_node node)
{
    node.remove_attribute("id");
    rvsvgcore::forEachDescendantElement(node, [](pugi::xml_node element) { element.remove_attribute("id"); });
}

// Must run after expansion, which copies from the symbols. Definitions inside a symbol are rescued
// first, since copied content may still refer to them by id and the copies have lost their ids.
void removeSymbolElements(pugi::xml_node root)
{
    // Collected first: a symbol inside a symbol goes with its outer one.
    std::vector<pugi::xml_node> symbols;
    std::vector<pugi::xml_node> stack {root};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        for (const pugi::xml_node &child : node.children()) {
            if (isNamed(child, "symbol"))
                symbols.push_back(child);
            else if (child.type() == pugi::node_element)
                stack.push_back(child);
        }
    }
    for (pugi::xml_node symbol : symbols) {
        std::vector<pugi::xml_node> kept;
        stack.assign(1, symbol);
        while (!stack.empty()) {
            const pugi::xml_node node = stack.back();
            stack.pop_back();
            for (const pugi::xml_node &child : node.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                if (isOneOf(localName(child.name()),
                        {"linearGradient", "radialGradient", "pattern", "clipPath", "mask", "marker",
                            "filter", "style"}))
                    kept.push_back(child);
                else
                    stack.push_back(child);
            }
        }
        pugi::xml_node parent = symbol.parent();
        // Moving keeps the element's id and must come before the removal, which deletes whatever
        // is still inside the symbol.
        for (const pugi::xml_node &element : kept)
            parent.insert_move_before(element, symbol);
        parent.remove_child(symbol);
    }
}

bool expandUsesAndSymbols(UseExpansionContext &context, pugi::xml_node root)
{
    context.total = countElements(root);
    // Indexed from the document down, so a use below root may refer to an element outside it.
    buildIdIndex(context, root.root());
    const int depth = useNestingDepth(context, root);
    if (depth < 0)
        return false;
    // Needed beside the check in useDepth, because a stored depth skips that one. With a limit of
    // 2, a target already measured at 2 uses deep can be reached through one more use, giving 3
    // with a single id on the stack.
    if (depth > context.limits.maxUseDepth)
        return failTooDeep(context);
    if (!expandUseElements(context, root))
        return false;
    removeSymbolElements(root);
    return true;
}

}  // namespace rv::tmpl
