// Text reached through use elements: each such use gets a group of its own
// at the end of its parent, holding a copy of the referenced element with
// fresh ids, which the walk then lays out like any other group.

#include "text_engine/DocumentTraverser.h"

#include "RestoreOnExit.h"
#include "Transform.h"
#include "base/NumberText.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

namespace text_engine {

namespace {

// Instance groups nested in one another, and ids being followed at once by
// the counting pass or the text check.
constexpr std::int64_t kMaxUseDepth = 63;
// Both id sets are tested with size() > 63 before an insert, so up to 64 ids can be followed at
// once.
constexpr std::size_t kMaxFollowedIds = 63;

bool isTextElement(const Element &element)
{
    return hasTag(element, "text") || hasTag(element, "flowRoot");
}

// Elements of the subtree, the top included, counted up to `limit` + 1.
std::int64_t countElements(const Element &top, std::int64_t limit)
{
    // The walk stops as soon as the count passes the limit: with a limit of 3 and a subtree of 10
    // elements it returns 4, which already tells expandUse that the target doesn't fit.
    std::int64_t count = 0;
    std::vector<Element> stack {top};
    while (!stack.empty() && count <= limit) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        ++count;
        for (Element &child : element.children())
            stack.push_back(std::move(child));
    }
    return count;
}

// Children last to first, so that popping them walks in document order.
void pushChildren(std::vector<Element> &stack, const Element &element)
{
    std::vector<Element> children = element.children();
    std::move(children.rbegin(), children.rend(), std::back_inserter(stack));
}

}  // namespace

// Works in one of two modes. While counting, the referenced element itself is visited with
// useMatrix and the total is remembered per id; otherwise expandUse appends a group to the parent
// and that group is visited instead.
void DocumentTraverser::visitUse(const Element &use, const Matrix &parentMatrix, const Matrix &useMatrix,
    const std::string &visibility, const Style &parentStyle, double fontSize)
{
    // Each instance adds a level to the walk; past this depth the copies
    // would outgrow any document the parser accepts.
    if (walk_depth_ >= kMaxElementDepth) {
        if (!counting)
            skipped_use_limit = true;
        return;
    }
    if (counting) {
        const std::string id = hrefTarget(use);
        if (id.empty())
            return;
        // A target counted before adds its stored total without another walk: if it held 3 blocks,
        // ordinal goes from 10 to 13. Without this, uses that refer twice to the next level would
        // double the work at each level.
        if (const auto known = use_block_counts.find(id); known != use_block_counts.end()) {
            ordinal += known->second;
            return;
        }
        // An id already in the set means the reference has led back to itself, so it adds nothing.
        if (counting_uses.size() > kMaxFollowedIds || counting_uses.count(id))
            return;
        counting_uses.insert(id);
        const std::int64_t before = ordinal;
        if (const std::optional<Element> target = document->find_by_id(id))
            visit(*target, useMatrix, visibility, parentStyle, fontSize);
        counting_uses.erase(id);
        // The difference takes in everything counted below the target, nested uses included. An id
        // that isn't in the document is stored as 0.
        use_block_counts[id] = ordinal - before;
        return;
    }

    // A use met at depth 63 is still expanded, one at depth 64 is not.
    if (!useHasText(use) || use_depth > kMaxUseDepth)
        return;
    const std::string id = hrefTarget(use);
    // A use inside the element it refers to would copy itself again with every copy.
    if (useReferencesAncestor(use, id))
        return;
    // Catches loops that the ancestor check can't see: copied elements have fresh ids, so a chain
    // from A to B and back to A shows only in the set of ids being expanded.
    if (!expanding_uses.insert(id).second)
        return;
    const Element group = expandUse(use, use.parent());
    if (group.is_valid()) {
        detail::RestoreOnExit<std::int64_t> depth(use_depth);
        ++use_depth;
        // The group carries the transform and offset of the use in its own attribute, so the walk
        // starts from parentMatrix here, not from useMatrix.
        visit(group, parentMatrix, visibility, parentStyle, fontSize);
    }
    // Only ids on the current chain block an expansion, so a later sibling use of the same target
    // gets its own copy.
    expanding_uses.erase(id);
}

// An invalid Element means that no group was made. The checks that can refuse a use come before
// append_child, so a refusal leaves the document as it was.
Element DocumentTraverser::expandUse(const Element &use, const Element &parent)
{
    const std::string id = hrefTarget(use);
    if (id.empty() || !document)
        return {};
    const std::optional<Element> target = document->find_by_id(id);
    if (!target)
        return {};
    Matrix placement;
    if (const std::string transform = use.get("transform"); !transform.empty()) {
        try {
            placement = parseTransform(transform);
        } catch (const std::exception &) {
            // A transform that can't be parsed counts as none; x and y still apply.
            placement = Matrix {};
        }
    }
    // The offset is multiplied in after the transform and so is scaled by it: with scale(2) and x
    // of 10 the copy lands 20 units to the right. A missing or malformed value counts as 0.
    const double x = rv::base::tryParseDouble(use.get("x")).value_or(0.0);
    const double y = rv::base::tryParseDouble(use.get("y")).value_or(0.0);
    if (x != 0.0 || y != 0.0)
        placement = placement * Matrix::translate(x, y);
    // A copy placed at a position that isn't a number is never drawn.
    if (!parent.is_valid() || !placement.isFinite())
        return {};
    // Two uses per level double the copies at every level: a budget per walk
    // keeps a small file from growing without end.
    const std::int64_t remaining = kUseCopyBudget - copied_elements;
    const std::int64_t size = countElements(*target, remaining);
    // With 100 elements left, a target of 100 fits and one of 101 is refused.
    if (size > remaining) {
        skipped_use_limit = true;
        return {};
    }
    // Charged at full size, so elements that the pruning below takes out again count too.
    copied_elements += size;

    Element host = parent;
    Element group = host.append_child("g");
    const std::string groupId = newFlowId();
    group.set("id", groupId);
    // Lets dropGeneratedGroups recognise this group if a later copy takes in its parent.
    generated_ids.insert(groupId);
    std::string matrix = "matrix(";
    const double values[] = {placement.a, placement.b, placement.c, placement.d, placement.e, placement.f};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (i > 0)
            matrix += ',';
        matrix += rv::base::formatNumber(values[i], 6);
    }
    matrix += ')';
    group.set("transform", matrix);

    const Element copy = group.append_copy(*target);
    // Has to run before renumberIds, which replaces the very ids that mark the generated groups.
    dropGeneratedGroups(copy);
    renumberIds(copy);
    // With preserve_text the use stays in place, so the copy is cut down to what leads to text and
    // its texts are queued in removals. Otherwise the copy stays whole and the use is queued.
    if (settings.preserve_text) {
        pruneToText(copy);
        listTextElements(copy);
    } else {
        removals.push_back(use);
    }
    return group;
}

// Calls containsText, which calls back here for each use it meets, so text behind a chain of
// references is found as well. Answers are kept per target id.
bool DocumentTraverser::useHasText(const Element &use)
{
    const std::string id = hrefTarget(use);
    if (id.empty() || !document)
        return false;
    if (const auto cached = use_has_text.find(id); cached != use_has_text.end())
        return cached->second;
    // Returned without being stored: in a loop, the answer for this id is still being worked out
    // further up.
    if (checking_uses.size() > kMaxFollowedIds || checking_uses.count(id))
        return false;
    checking_uses.insert(id);
    const std::optional<Element> target = document->find_by_id(id);
    const bool result = target && containsText(*target);
    checking_uses.erase(id);
    use_has_text[id] = result;
    return result;
}

bool DocumentTraverser::containsText(const Element &top)
{
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        if (!element.is_valid())
            continue;
        if (isTextElement(element))
            return true;
        // For a use only the reference decides; its own children are not searched.
        if (hasTag(element, "use")) {
            if (useHasText(element))
                return true;
            continue;
        }
        pushChildren(stack, element);
    }
    return false;
}

bool useReferencesAncestor(const Element &use, const std::string &id)
{
    // An empty target must not match an ancestor whose id is empty.
    if (id.empty())
        return false;
    for (Element up = use.parent(); up.is_valid(); up = up.parent()) {
        if (up.get("id") == id)
            return true;
    }
    return false;
}

// With the counter at 5 and sf5 in document_ids this returns sf6 and leaves the counter at 7. The
// new id isn't added to document_ids; the rising counter keeps generated ids apart.
std::string DocumentTraverser::newFlowId()
{
    std::string candidate;
    do {
        candidate = "sf" + std::to_string(id_counter++);
    } while (document_ids.count(candidate));
    return candidate;
}

// A target may already hold groups appended by earlier expansions. Copied along, they would repeat
// text that the uses in the copy bring in themselves. The top element is not tested.
void DocumentTraverser::dropGeneratedGroups(const Element &top)
{
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        for (Element &child : element.children()) {
            const std::string id = child.get("id");
            if (!id.empty() && generated_ids.count(id))
                child.remove();
            else
                stack.push_back(std::move(child));
        }
    }
}

// Gives an id to elements that had none as well. References inside the copy are not rewritten, so
// a nested use still leads to the original target.
void DocumentTraverser::renumberIds(const Element &top)
{
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        Element element = std::move(stack.back());
        stack.pop_back();
        const std::string id = newFlowId();
        element.set("id", id);
        unreportable_ids.insert(id);
        // A copied text keeps its inner ids: they are the copy's own.
        if (!isTextElement(element))
            pushChildren(stack, element);
    }
}

// Keeps the top in any case, and texts and uses whole. Groups on the way to a text survive, as
// containsText is true for them.
void DocumentTraverser::pruneToText(const Element &top)
{
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        if (isTextElement(element) || hasTag(element, "use"))
            continue;
        for (Element &child : element.children()) {
            if (containsText(child))
                stack.push_back(std::move(child));
            else
                child.remove();
        }
    }
}

// Only queues the elements: visitUse walks the copy after this, so they must still be in the tree.
void DocumentTraverser::listTextElements(const Element &top)
{
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        if (isTextElement(element) || hasTag(element, "use")) {
            removals.push_back(element);
            continue;
        }
        pushChildren(stack, element);
    }
}

}  // namespace text_engine
