#pragma once

// Walks an element subtree in document order without recursion, so that a
// deeply nested outside document can't exhaust the stack.

#include <pugixml.hpp>

namespace rvsvgcore {

// Calls visit(element) for every element below `node`, in document order
// (an element before its descendants); `node` itself is not visited. An
// element for which visit returns false is passed over with its subtree.
template <typename Visit> void forEachDescendantElementPruned(pugi::xml_node node, Visit visit)
{
    pugi::xml_node current = node.first_child();
    while (current) {
        const bool enter = current.type() != pugi::node_element || visit(current);
        if (enter && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node)
            return;
        current = current.next_sibling();
    }
}

// The same walk over every element.
template <typename Visit> void forEachDescendantElement(pugi::xml_node node, Visit visit)
{
    forEachDescendantElementPruned(node, [&visit](pugi::xml_node element) {
        visit(element);
        return true;
    });
}

}  // namespace rvsvgcore
