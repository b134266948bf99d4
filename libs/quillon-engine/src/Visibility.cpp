/*
 * Decides whether an element shows, is hidden itself, or is left out with everything below it.
 * ownHidingProperties reads what the element declares, and hidingState combines that with the
 * inherited visibility. Where hiding begins, it asks hasVisibleDescendant whether something
 * further down still shows.
 */
#include "Visibility.h"

#include "AsciiText.h"
#include "text_engine/Style.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace text_engine {

namespace {

std::string normalised(std::string_view value)
{
    return detail::asciiLowered(detail::trimBlanks(value));
}

bool isHiddenValue(const std::string &visibility)
{
    return visibility == "hidden" || visibility == "collapse";
}

bool isLockedOrUndisplayed(const HidingProperties &properties)
{
    return properties.insensitive || properties.display == "none";
}

}  // namespace

HidingProperties ownHidingProperties(const Element &element)
{
    std::string display;
    std::string visibility;
    std::string style;
    std::string insensitive;
    element.for_each_attribute([&](std::string_view name, std::string_view value) {
        if (name == "display")
            display = value;
        else if (name == "visibility")
            visibility = value;
        else if (name == "style")
            style = value;
        else if (name == "sodipodi:insensitive")
            insensitive = value;
    });

    HidingProperties properties;
    // The lock settles the matter, so the other properties are left empty.
    if (insensitive == "true") {
        properties.insensitive = true;
        return properties;
    }
    properties.display = normalised(display);
    properties.visibility = normalised(visibility);
    // A plain search first, so that styles naming neither property are not parsed.
    if (style.find("display") != std::string::npos || style.find("visibility") != std::string::npos) {
        Style declared = Style::allAbsent();
        parseStyleDeclarations(declared, style);
        if (declared.display)
            properties.display = normalised(*declared.display);
        if (declared.visibility)
            properties.visibility = normalised(*declared.visibility);
    }
    return properties;
}

bool hasVisibleDescendant(const Element &element)
{
    // Depth first, a parent before its children, as the answer is the same
    // in any order; kept iterative for deep documents.
    std::vector<Element> pending = element.children();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const Element child = std::move(pending.back());
        pending.pop_back();
        const HidingProperties properties = ownHidingProperties(child);
        // Unlike visibility, display none can't be undone by a child, so the whole subtree is
        // passed over.
        if (isLockedOrUndisplayed(properties))
            continue;
        if (properties.visibility == "visible")
            return true;
        std::vector<Element> below = child.children();
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return false;
}

HidingState hidingState(const Element &element, const std::string &inheritedVisibility)
{
    const HidingProperties own = ownHidingProperties(element);
    // Tested before visibility, which can't bring such an element back.
    if (isLockedOrUndisplayed(own))
        return {HidingLevel::NotRendered, inheritedVisibility};
    std::string visibility = own.visibility;
    if (visibility.empty() || visibility == "inherit")
        visibility = inheritedVisibility;
    if (!isHiddenValue(visibility))
        return {HidingLevel::Shown, visibility};
    // Only the element where hiding starts pays for the search; nested hidden ones would otherwise
    // walk the same subtree again at every level.
    if (isHiddenValue(inheritedVisibility))
        return {HidingLevel::Invisible, visibility};
    // A hidden group with a child declaring "visible" is Invisible and must still be entered;
    // without such a child it is NotRendered.
    return {hasVisibleDescendant(element) ? HidingLevel::Invisible : HidingLevel::NotRendered, visibility};
}

}  // namespace text_engine
