/*
 * Implements a light handle on one pugixml node, paired with shared ownership of its document so
 * that the tree stays alive while a handle exists. Copies of a handle refer to the same node, and
 * edits show through all of them. New handles come from wrap, which turns a null node into an
 * invalid Element. Reads on an invalid handle give empty results because pugixml accepts null
 * nodes, whereas the set, insert and append methods throw Error.
 */
#include "text_engine/Element.h"

#include "Errors.h"
#include "TreeWalk.h"

#include <cstring>

namespace text_engine {

namespace {

bool isTextNode(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// An empty tag matches any element, which lets callers ask simply for the next one. Text and
// comments never match. The name is compared with its prefix, so "text" doesn't match svg:text
// here, though local_name would drop the prefix.
bool matchesTag(pugi::xml_node node, const std::string &tag)
{
    return node.type() == pugi::node_element && (tag.empty() || tag == node.name());
}

// The first element from `node` on (itself included) whose name matches.
pugi::xml_node firstMatchingElement(pugi::xml_node node, const std::string &tag)
{
    for (; node; node = node.next_sibling()) {
        if (matchesTag(node, tag))
            return node;
    }
    return {};
}

pugi::xml_node firstTextChild(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isTextNode(child))
            return child;
    }
    return {};
}

}  // namespace

Element::Element(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
    : impl_(std::make_shared<detail::ElementImpl>(detail::ElementImpl {std::move(document), node}))
{ }

pugi::xml_node Element::node() const
{
    // A default-constructed handle has no impl_; the null node returned for it lets the readers go
    // without checks of their own.
    return impl_ ? impl_->node : pugi::xml_node();
}

Element Element::wrap(pugi::xml_node node) const
{
    // Must come before impl_ is used: an invalid handle has no impl_, but it can only produce null
    // nodes, which end here.
    if (!node)
        return {};
    return Element(impl_->document, node);
}

bool Element::is_valid() const
{
    return static_cast<bool>(node());
}

// svg:text gives "text". An invalid handle yields an empty name.
std::string Element::local_name() const
{
    const char *name = node().name();
    const char *colon = std::strchr(name, ':');
    return colon ? std::string(colon + 1) : std::string(name);
}

// Looks for the declaration that binds the element's prefix, xmlns:svg for svg:text or plain xmlns
// for an unprefixed name, from the element upwards. The nearest one wins; an undeclared prefix
// gives an empty string.
std::string Element::namespace_uri() const
{
    const pugi::xml_node self = node();
    if (!self)
        return {};
    const std::string_view name = self.name();
    const std::size_t colon = name.find(':');
    const std::string declaration = colon == std::string_view::npos
        ? std::string("xmlns")
        : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node current = self; current; current = current.parent()) {
        if (const pugi::xml_attribute attribute = current.attribute(declaration.c_str()))
            return attribute.value();
    }
    return {};
}

// A missing attribute and an empty one look the same to the caller.
std::string Element::get(const std::string &name) const
{
    return node().attribute(name.c_str()).value();
}

void Element::set(const std::string &name, const std::string &value)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot set attribute on invalid element");
    // An existing attribute is changed in place and keeps its position; a new one goes last.
    pugi::xml_attribute attribute = self.attribute(name.c_str());
    if (!attribute)
        attribute = self.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

void Element::remove_attribute(const std::string &name)
{
    node().remove_attribute(name.c_str());
}

std::vector<std::pair<std::string, std::string>> Element::attributes() const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const pugi::xml_attribute attribute : node().attributes())
        result.emplace_back(attribute.name(), attribute.value());
    return result;
}

// The views point into the tree's own storage, so a callback that needs them later must copy them.
void Element::for_each_attribute(
    const std::function<void(std::string_view, std::string_view)> &callback) const
{
    for (const pugi::xml_attribute attribute : node().attributes())
        callback(attribute.name(), attribute.value());
}

// Returns the first text or CDATA child wherever it stands. For <a><b/>x</a> this is "x", while
// has_text is false because it stops at the first element.
std::string Element::text() const
{
    return firstTextChild(node()).value();
}

void Element::set_text(const std::string &text)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot set text on invalid element");
    pugi::xml_node child = firstTextChild(self);
    // Without any text child, the new node goes after all existing children. A reused CDATA node
    // stays CDATA.
    if (!child)
        child = self.append_child(pugi::node_pcdata);
    child.set_value(text.c_str());
}

bool Element::has_text() const
{
    for (pugi::xml_node child = node().first_child(); child; child = child.next_sibling()) {
        if (isTextNode(child))
            return true;
        if (child.type() == pugi::node_element)
            return false;
    }
    return false;
}

// The tail is the text directly after the element: in <b/>x it is "x". A CDATA section or a
// comment in that place gives an empty tail.
std::string Element::tail() const
{
    const pugi::xml_node next = node().next_sibling();
    return next.type() == pugi::node_pcdata ? next.value() : "";
}

void Element::set_tail(const std::string &text)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot set tail on invalid element");
    pugi::xml_node parent = self.parent();
    if (!parent)
        throw Error("Cannot set tail on root element");
    pugi::xml_node next = self.next_sibling();
    // Reuses the following text node so that two text nodes never end up side by side, and removes
    // it when the tail becomes empty.
    if (next.type() == pugi::node_pcdata) {
        if (text.empty())
            parent.remove_child(next);
        else
            next.set_value(text.c_str());
        return;
    }
    if (!text.empty())
        parent.insert_child_after(pugi::node_pcdata, self).set_value(text.c_str());
}

// For the root element this is pugixml's document node, a valid handle with an empty name. That
// node has no parent, so an upward loop ends one step above the root.
Element Element::parent() const
{
    return wrap(node().parent());
}

Element Element::first_child(const std::string &tag) const
{
    return wrap(firstMatchingElement(node().first_child(), tag));
}

Element Element::next_sibling(const std::string &tag) const
{
    return wrap(firstMatchingElement(node().next_sibling(), tag));
}

// The result is a snapshot of handles, so a caller may remove or move children while going through
// it.
std::vector<Element> Element::children(const std::string &tag) const
{
    std::vector<Element> result;
    for (pugi::xml_node child = node().first_child(); child; child = child.next_sibling()) {
        if (matchesTag(child, tag))
            result.push_back(wrap(child));
    }
    return result;
}

std::vector<Element> Element::find_elements(const std::string &tag) const
{
    std::vector<Element> result;
    // The walk covers descendants only; a caller that wants this element considered too must test
    // it separately, as Document does.
    detail::walkDescendants(node(), [&](pugi::xml_node descendant) {
        if (tag == descendant.name())
            result.push_back(wrap(descendant));
        return detail::WalkStep::Continue;
    });
    return result;
}

std::optional<Element> Element::find_by_id(const std::string &id) const
{
    std::optional<Element> found;
    detail::walkDescendants(node(), [&](pugi::xml_node descendant) {
        const pugi::xml_attribute attribute = descendant.attribute("id");
        // The attribute has to exist, so searching for an empty id doesn't match elements that
        // have none.
        if (attribute && id == attribute.value()) {
            found = wrap(descendant);
            return detail::WalkStep::Stop;
        }
        return detail::WalkStep::Continue;
    });
    return found;
}

Element Element::append_child(const std::string &tag)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot append child to invalid element");
    return wrap(self.append_child(tag.c_str()));
}

// The index counts nodes of every kind, text and comments included, unlike index_in_parent. With
// children whitespace, a, whitespace, b, index 1 puts the new element before a. An index past the
// end appends.
Element Element::insert_child(const std::string &tag, unsigned index)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot insert child in invalid element");
    pugi::xml_node before = self.first_child();
    for (unsigned i = 0; before && i < index; ++i)
        before = before.next_sibling();
    if (!before)
        return wrap(self.append_child(tag.c_str()));
    return wrap(self.insert_child_before(tag.c_str(), before));
}

// Copies the whole subtree, and the source may belong to another document. The returned handle
// refers to the copy in this tree.
Element Element::append_copy(const Element &source)
{
    pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot append to invalid element");
    if (!source.is_valid())
        throw Error("Cannot copy invalid source element");
    return wrap(self.append_copy(source.node()));
}

// The copy becomes the parent's last child, not the element's neighbour. Its ids are copied too,
// so a caller that needs unique ones must change them.
Element Element::duplicate()
{
    const pugi::xml_node self = node();
    pugi::xml_node parent = self.parent();
    if (!parent)
        return {};
    return wrap(parent.append_copy(self));
}

void Element::insert_before(const Element &target)
{
    const pugi::xml_node self = node();
    if (!self)
        throw Error("Cannot insert invalid element");
    if (!target.is_valid())
        throw Error("Cannot insert before invalid target");
    pugi::xml_node parent = target.node().parent();
    if (!parent)
        throw Error("Target element has no parent");
    // pugixml refuses moves into the node's own subtree or across documents.
    parent.insert_move_before(self, target.node());
}

// Destroys the node and its subtree. Handles to any of those nodes must not be used afterwards,
// and is_valid can't tell, as it only tests for a null node.
void Element::remove()
{
    const pugi::xml_node self = node();
    pugi::xml_node parent = self.parent();
    if (parent)
        parent.remove_child(self);
}

// Counts only the elements ahead of this one: with children whitespace, a, whitespace, b, the
// index of b is 1. Without a parent the result is -1.
std::int32_t Element::index_in_parent() const
{
    const pugi::xml_node self = node();
    const pugi::xml_node parent = self.parent();
    if (!parent)
        return -1;
    std::int32_t index = 0;
    for (pugi::xml_node child = parent.first_child(); child && child != self; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++index;
    }
    return index;
}

}  // namespace text_engine
