/*
 * Decides whether SVG would draw something by walking its tree in document order until the first
 * drawable element turns up. The text entry point parses the markup and hands the root element to
 * that walk. Element names are compared exactly, and a name with a colon, such as "svg:path", is
 * passed over together with its subtree.
 */
#include "template/DrawableContent.h"

#include <string_view>
#include <unordered_set>

namespace rv::tmpl {

namespace {

using NameSet = std::unordered_set<std::string_view>;

// Containers whose content is never drawn where it stands.
const NameSet &skippedContainers()
{
    static const NameSet names {"defs", "clipPath", "mask", "pattern", "marker", "symbol", "linearGradient",
        "radialGradient", "filter", "metadata", "title", "desc", "style", "script"};
    return names;
}

const NameSet &drawableElements()
{
    static const NameSet names {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "text",
        "use", "image", "foreignObject"};
    return names;
}

// The next node in document order after `node` and its subtree, staying below `root`.
pugi::xml_node nextAfterSubtree(pugi::xml_node node, const pugi::xml_node &root)
{
    // Climbs to the nearest ancestor that has a next sibling. Getting back to `root` ends the walk
    // with a null node, so siblings of the start node are never visited.
    while (node != root && !node.next_sibling())
        node = node.parent();
    return node == root ? pugi::xml_node() : node.next_sibling();
}

}  // namespace

bool hasDrawableContent(const pugi::xml_node &node)
{
    // Iterative, so deeply nested outside documents cannot exhaust the stack.
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_element) {
            const std::string_view name = current.name();
            const bool passedOver
                = skippedContainers().contains(name) || name.find(':') != std::string_view::npos;
            if (!passedOver && drawableElements().contains(name))
                return true;
            // A plain container such as g is not drawable itself, but its children may be, so the
            // walk goes down here before it moves sideways.
            if (!passedOver && current.first_child()) {
                current = current.first_child();
                continue;
            }
        }
        current = nextAfterSubtree(current, node);
    }
    return false;
}

bool markupHasDrawableContent(std::string_view svgText)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        svgText.data(), svgText.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!parsed)
        return false;
    const pugi::xml_node root = document.document_element();
    return root && hasDrawableContent(root);
}

}  // namespace rv::tmpl
