#include "Errors.h"
#include "text_engine/Document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace text_engine;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";

std::vector<std::string> ids(const std::vector<Element> &elements)
{
    std::vector<std::string> result;
    for (const Element &element : elements)
        result.push_back(element.get("id"));
    return result;
}

}  // namespace

TEST(Element, TextTailAndHasTextFollowTheChildNodes)
{
    const Document textFirst = Document::parse("<text>one<tspan>two</tspan>three</text>");
    const Element text = textFirst.root();
    EXPECT_EQ(text.text(), "one");
    EXPECT_TRUE(text.has_text());
    EXPECT_EQ(text.first_child("tspan").tail(), "three");

    const Document spanFirst = Document::parse("<text><tspan>two</tspan>three</text>");
    EXPECT_EQ(spanFirst.root().text(), "three");
    EXPECT_FALSE(spanFirst.root().has_text());

    const Document cdata = Document::parse("<text><![CDATA[raw]]><a/>after</text>");
    EXPECT_EQ(cdata.root().text(), "raw");
    EXPECT_TRUE(cdata.root().has_text());
}

TEST(Element, SetTextReplacesTheFirstTextOrAppendsOne)
{
    Document document = Document::parse("<r><a><b/>old</a><c/></r>");
    document.root().first_child("a").set_text("new");
    document.root().first_child("c").set_text("added");
    EXPECT_EQ(document.to_string(), "<?xml version=\"1.0\"?><r><a><b/>new</a><c>added</c></r>");
}

TEST(Element, SetTailEditsOnlyTheNodeDirectlyAfter)
{
    Document document = Document::parse("<r><a/>tail<b/><c/><d/><![CDATA[x]]></r>");
    const Element root = document.root();
    root.first_child("a").set_tail("");
    root.first_child("b").set_tail("");
    root.first_child("d").set_tail("t");
    EXPECT_EQ(document.to_string(), "<?xml version=\"1.0\"?><r><a/><b/><c/><d/>t<![CDATA[x]]></r>");

    root.first_child("c").set_tail("replaced");
    root.first_child("c").set_tail("again");
    EXPECT_EQ(root.first_child("c").tail(), "again");
    EXPECT_EQ(root.first_child("d").tail(), "t");
}

TEST(Element, SetTailOnTheDocumentNodeThrows)
{
    const Document document = Document::parse("<r/>");
    Element documentNode = document.root().parent();
    ASSERT_TRUE(documentNode.is_valid());
    EXPECT_EQ(documentNode.local_name(), "");
    EXPECT_FALSE(documentNode.parent().is_valid());
    EXPECT_THAT(
        [&] { documentNode.set_tail("x"); }, ThrowsMessage<Error>(StrEq("Cannot set tail on root element")));
}

TEST(Element, InsertChildCountsTextNodes)
{
    Document document = Document::parse("<r>text<a/></r>");
    Element root = document.root();
    root.insert_child("first", 0);
    root.insert_child("second", 2);
    root.insert_child("last", 99);
    EXPECT_EQ(document.to_string(), "<?xml version=\"1.0\"?><r><first/>text<second/><a/><last/></r>");
}

TEST(Element, PrefixedNamesAndNamespaces)
{
    const Document document = Document::parse(std::string("<svg:svg xmlns:svg=\"") + kSvgNamespace
        + "\"><svg:text/><other:g/><g xmlns=\"\"/></svg:svg>");
    const Element root = document.root();
    EXPECT_EQ(root.local_name(), "svg");
    EXPECT_EQ(root.namespace_uri(), kSvgNamespace);
    EXPECT_EQ(root.first_child("svg:text").namespace_uri(), kSvgNamespace);
    EXPECT_EQ(root.first_child("other:g").namespace_uri(), "");
    EXPECT_EQ(root.first_child("g").namespace_uri(), "");

    EXPECT_EQ(document.find_elements("svg").size(), 1u);
    EXPECT_TRUE(document.find_elements("text").empty());
    ASSERT_EQ(document.find_elements("svg:text").size(), 1u);
    EXPECT_EQ(document.find_elements("svg:text")[0].local_name(), "text");
    EXPECT_FALSE(root.first_child("text").is_valid());
}

TEST(Element, NoPrefixIsPredefined)
{
    const Document document = Document::parse("<r><xml:a/></r>");
    EXPECT_EQ(document.root().first_child().namespace_uri(), "");
    EXPECT_EQ(Document::parse("<a:b:c/>").root().local_name(), "b:c");
}

TEST(Element, SearchesRunInDocumentOrder)
{
    const Document document
        = Document::parse("<r id='r'><g id='1'><g id='2'/></g><g id='3'><x id='dup'/><g id='dup'/></g></r>");
    const Element root = document.root();
    EXPECT_EQ(ids(root.find_elements("g")), (std::vector<std::string> {"1", "2", "3", "dup"}));
    EXPECT_EQ(ids(root.children()), (std::vector<std::string> {"1", "3"}));
    EXPECT_EQ(root.find_by_id("dup")->local_name(), "x");
    EXPECT_FALSE(root.find_by_id("r").has_value());
    EXPECT_EQ(document.find_by_id("r")->local_name(), "r");
    EXPECT_EQ(root.first_child("g").next_sibling("g").get("id"), "3");
    EXPECT_EQ(root.find_by_id("3")->index_in_parent(), 1);
    EXPECT_EQ(root.index_in_parent(), 0);
}

TEST(Element, AttributesKeepDocumentOrder)
{
    Document document = Document::parse("<r b='1' a='2'/>");
    Element root = document.root();
    root.set("a", "3");
    root.set("c", "4");
    root.remove_attribute("b");
    root.remove_attribute("missing");
    EXPECT_EQ(root.attributes(), (std::vector<std::pair<std::string, std::string>> {{"a", "3"}, {"c", "4"}}));
    std::string seen;
    root.for_each_attribute([&](std::string_view name, std::string_view value) {
        seen += std::string(name) + "=" + std::string(value) + ";";
    });
    EXPECT_EQ(seen, "a=3;c=4;");
}

TEST(Element, CopiesMovesAndRemovals)
{
    Document document = Document::parse("<r><a id='a'><b/></a><c id='c'/></r>");
    const Document other = Document::parse("<o id='o'><p/></o>");
    Element root = document.root();
    Element a = *root.find_by_id("a");
    Element c = *root.find_by_id("c");

    EXPECT_EQ(root.append_copy(other.root()).get("id"), "o");
    c.duplicate();
    c.insert_before(a);
    EXPECT_EQ(document.to_string(),
        "<?xml version=\"1.0\"?><r><c id=\"c\"/><a id=\"a\"><b/></a><o id=\"o\"><p/></o><c id=\"c\"/></r>");

    // Moves the tree can't make change nothing.
    a.insert_before(a.first_child("b"));
    a.insert_before(other.root().first_child("p"));
    c.insert_before(c);
    EXPECT_EQ(root.children().size(), 4u);

    a.remove();
    EXPECT_EQ(ids(root.children()), (std::vector<std::string> {"c", "o", "c"}));
    root.remove();
    EXPECT_FALSE(document.is_valid());
    EXPECT_FALSE(document.root().is_valid());
}

TEST(Element, EditsTheTreeRefusesChangeNothing)
{
    Document document = Document::parse("<r>text</r>");
    Element documentNode = document.root().parent();
    documentNode.set("attribute", "x");
    EXPECT_TRUE(documentNode.attributes().empty());
    EXPECT_EQ(document.to_string(), "<?xml version=\"1.0\"?><r>text</r>");
}

TEST(Element, InvalidHandlesReadEmptyAndRefuseEdits)
{
    Element invalid;
    EXPECT_FALSE(invalid.is_valid());
    EXPECT_EQ(invalid.get("id"), "");
    EXPECT_EQ(invalid.text(), "");
    EXPECT_FALSE(invalid.has_text());
    EXPECT_EQ(invalid.index_in_parent(), -1);
    EXPECT_TRUE(invalid.find_elements("g").empty());
    EXPECT_FALSE(invalid.find_by_id("x").has_value());
    EXPECT_FALSE(invalid.duplicate().is_valid());
    invalid.remove();
    invalid.remove_attribute("x");

    const Document document = Document::parse("<r/>");
    Element root = document.root();
    const struct
    {
        std::function<void()> edit;
        const char *message;
    } cases[] = {
        {[&] { invalid.set("a", "b"); }, "Cannot set attribute on invalid element"},
        {[&] { invalid.set_text("a"); }, "Cannot set text on invalid element"},
        {[&] { invalid.set_tail("a"); }, "Cannot set tail on invalid element"},
        {[&] { invalid.append_child("a"); }, "Cannot append child to invalid element"},
        {[&] { invalid.insert_child("a", 0); }, "Cannot insert child in invalid element"},
        {[&] { invalid.append_copy(root); }, "Cannot append to invalid element"},
        {[&] { root.append_copy(invalid); }, "Cannot copy invalid source element"},
        {[&] { invalid.insert_before(root); }, "Cannot insert invalid element"},
        {[&] { root.insert_before(invalid); }, "Cannot insert before invalid target"},
        {[&] { root.insert_before(root.parent()); }, "Target element has no parent"},
    };
    for (const auto &[edit, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_THAT(edit, ThrowsMessage<Error>(StrEq(message)));
    }
}

TEST(Element, HandlesKeepTheTreeAliveAfterTheDocument)
{
    Element kept;
    {
        const Document document = Document::parse("<r><a id='x'>text</a></r>");
        kept = *document.find_by_id("x");
    }
    EXPECT_EQ(kept.text(), "text");
    EXPECT_EQ(kept.parent().local_name(), "r");
}
