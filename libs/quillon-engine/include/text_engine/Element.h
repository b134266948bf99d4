#pragma once

// A cheap handle to one node of a parsed XML tree. Every handle shares
// ownership of the whole tree, so a node stays readable after the Document
// that made it is gone. Names are compared exactly as written, prefix
// included; only local_name and namespace_uri look inside a name.

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text_engine {

namespace detail {

struct ElementImpl
{
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node node;
};

}  // namespace detail

// Reads on an invalid handle give empty results and never throw; edits on an
// invalid handle throw Error. After remove, handles into the removed subtree
// must not be used any more.
class Element
{
public:
    Element() = default;
    Element(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node);

    bool is_valid() const;

    std::string local_name() const;
    // Found through xmlns declarations on the node and its ancestors; no
    // prefix is predefined.
    std::string namespace_uri() const;

    std::string get(const std::string &name) const;
    void set(const std::string &name, const std::string &value);
    void remove_attribute(const std::string &name);
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // The views point into the tree and live only during the call.
    void for_each_attribute(const std::function<void(std::string_view, std::string_view)> &callback) const;

    // The first text or CDATA child, wherever it stands among the children.
    std::string text() const;
    void set_text(const std::string &text);
    // True when a text or CDATA child comes before the first child element.
    bool has_text() const;
    // The text node directly after this one (not CDATA).
    std::string tail() const;
    void set_tail(const std::string &text);

    Element parent() const;
    // An empty tag means any element.
    Element first_child(const std::string &tag = {}) const;
    Element next_sibling(const std::string &tag = {}) const;
    std::vector<Element> children(const std::string &tag = {}) const;
    // Descendants in document order, never the element itself.
    std::vector<Element> find_elements(const std::string &tag) const;
    std::optional<Element> find_by_id(const std::string &id) const;

    Element append_child(const std::string &tag);
    // Before the child node at `index`, counting text nodes too; appended
    // when the index is past the end.
    Element insert_child(const std::string &tag, unsigned index);
    // The source may belong to another document.
    Element append_copy(const Element &source);
    // A copy of this element appended to its parent; invalid without parent.
    Element duplicate();
    // Moves this element before `target`; a move the tree can't make (into
    // itself, across documents) changes nothing.
    void insert_before(const Element &target);
    void remove();
    // Among the parent's child elements; -1 without parent.
    std::int32_t index_in_parent() const;

private:
    Element wrap(pugi::xml_node node) const;
    pugi::xml_node node() const;

    std::shared_ptr<detail::ElementImpl> impl_;
};

}  // namespace text_engine
