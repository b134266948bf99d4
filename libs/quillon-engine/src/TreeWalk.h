#pragma once

// Walks a subtree without recursion, so that a deeply nested outside
// document can't exhaust the stack.

#include <pugixml.hpp>

#include <cstddef>

namespace text_engine::detail {

enum class WalkStep { Continue, SkipChildren, Stop };

// Calls visit(node) for every node below `top` (text nodes too) in document
// order, a node before its descendants; `top` itself is not visited.
template <typename Visit> void walkDescendants(pugi::xml_node top, Visit visit)
{
    pugi::xml_node current = top.first_child();
    while (current) {
        const WalkStep step = visit(current);
        if (step == WalkStep::Stop)
            return;
        if (step == WalkStep::Continue && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != top && !current.next_sibling())
            current = current.parent();
        if (current == top)
            return;
        current = current.next_sibling();
    }
}

// Levels of element nesting below `top`: 1 for a lone document element.
inline std::size_t elementDepth(pugi::xml_node top)
{
    std::size_t deepest = 0;
    std::size_t depth = 0;
    pugi::xml_node current = top.first_child();
    while (current) {
        if (current.type() == pugi::node_element) {
            if (depth + 1 > deepest)
                deepest = depth + 1;
            if (current.first_child()) {
                ++depth;
                current = current.first_child();
                continue;
            }
        }
        while (current != top && !current.next_sibling()) {
            current = current.parent();
            if (current != top)
                --depth;
        }
        if (current == top)
            break;
        current = current.next_sibling();
    }
    return deepest;
}

}  // namespace text_engine::detail
