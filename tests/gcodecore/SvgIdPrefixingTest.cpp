/*
 * Checks the renaming of ids inside an SVG tree together with the scanner that finds references to
 * them. Most of the renaming tests pass markup through edited, which parses it, changes the tree
 * and writes it back, so that the whole output can be compared as one string. prefixed builds on
 * it with the fixed prefix "p" and can hand out the map from old to new ids. The scanner is
 * compared with a regular expression on random texts, and the text replacement is run on very long
 * input.
 */
#include <gtest/gtest.h>

#include "gcodecore/svg/SvgIdPrefixing.h"
#include "gcodecore/svg/SvgReferenceScanner.h"

#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace rvsvgcore;

namespace {

// Loads markup, applies `edit` to the root element and writes it back raw.
std::string edited(const std::string &markup, const std::function<void(pugi::xml_node)> &edit)
{
    // Raw output adds no indentation or line breaks, which keeps the expected strings exact. The
    // writer puts attribute values in double quotes whatever the input used, so a double quote
    // inside a value comes back as an entity.
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(markup.c_str(), pugi::parse_default | pugi::parse_cdata));
    edit(document.document_element());
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::string prefixed(const std::string &markup, IdMap *map = nullptr)
{
    return edited(markup, [map](pugi::xml_node root) {
        const IdMap changed = prefixAllIds(root, "p");
        if (map)
            *map = changed;
    });
}

}  // namespace

// The use element refers to "b" before the path that defines it, so the ids have to be known
// before references are rewritten. A rewritten reference loses its inner blanks but keeps its kind
// of quote: url( '#a' ) becomes url('#p-a').
TEST(PrefixAllIds, RenamesIdsAndTheirReferences)
{
    IdMap map;
    EXPECT_EQ(prefixed("<svg><g id=\"a\" fill=\"url(#a)\" clip-path=\"url( '#a' )\"/>"
                       "<use xlink:href=\"#b\" href=\" #a \" mask='url(\"#b\")'/><path id=\"b\"/></svg>",
                  &map),
        "<svg><g id=\"p-a\" fill=\"url(#p-a)\" clip-path=\"url('#p-a')\"/>"
        "<use xlink:href=\"#p-b\" href=\"#p-a\" mask=\"url(&quot;#p-b&quot;)\"/><path id=\"p-b\"/></svg>");
    EXPECT_EQ(map, (IdMap {{"a", "p-a"}, {"b", "p-b"}}));
}

TEST(PrefixAllIds, CollisionsAndSharedIds)
{
    IdMap map;
    // "a" would become "p-a", which the markup already uses, so it gets "p-a-2", even though the
    // old "p-a" is itself renamed to "p-p-a". Each reference is replaced once from its old name.
    // Applying the map twice would send "#a" to the wrong element.
    EXPECT_EQ(prefixed("<svg><g id=\"a\"/><g id=\"p-a\"/><use href=\"#a\"/><use href=\"#p-a\"/></svg>", &map),
        "<svg><g id=\"p-a-2\"/><g id=\"p-p-a\"/><use href=\"#p-a-2\"/><use href=\"#p-p-a\"/></svg>");
    EXPECT_EQ(map, (IdMap {{"a", "p-a-2"}, {"p-a", "p-p-a"}}));

    // Two elements sharing an id are no collision: both get the same new id, and the map holds one
    // entry for them.
    EXPECT_EQ(
        prefixed("<svg><g id=\"a\"/><g id=\"a\"/></svg>", &map), "<svg><g id=\"p-a\"/><g id=\"p-a\"/></svg>");
    EXPECT_EQ(map, (IdMap {{"a", "p-a"}}));

    // Numbering goes on past taken suffixes.
    EXPECT_EQ(edited("<svg><g id=\"a\"/><g id=\"x\"/><g id=\"x-2\"/></svg>",
                  [](pugi::xml_node root) {
                      renameIds(root, [](const std::string &id) { return id == "a" ? "x" : id; });
                  }),
        "<svg><g id=\"x-3\"/><g id=\"x\"/><g id=\"x-2\"/></svg>");

    // Only the subtree's own ids count: the sibling's "p-a" is no collision.
    EXPECT_EQ(edited("<svg><g id=\"p-a\"/><g><path id=\"a\"/></g></svg>",
                  [](pugi::xml_node root) { prefixAllIds(root.last_child(), "p"); }),
        "<svg><g id=\"p-a\"/><g><path id=\"p-a\"/></g></svg>");
}

// An empty fragment, a fragment of another file and an id that does not exist here stay as they
// are. In a style attribute only the url() form is a reference, since a bare #a could be a colour,
// and an unrelated attribute such as data-x is not touched.
TEST(PrefixAllIds, LeavesOtherReferencesAlone)
{
    EXPECT_EQ(prefixed("<svg><g id=\"a\"/><use href=\"#\"/><use href=\"other.svg#a\"/><use href=\"#zzz\"/>"
                       "<g style=\"fill:url(#a);stroke:#a\" data-x=\"#a\"/></svg>"),
        "<svg><g id=\"p-a\"/><use href=\"#\"/><use href=\"other.svg#a\"/><use href=\"#zzz\"/>"
        "<g style=\"fill:url(#p-a);stroke:#a\" data-x=\"#a\"/></svg>");
}

// Outside braces #abc is a selector and is renamed. Inside them it is a colour and stays, even
// though an id "abc" exists, while url("#abc") is a reference in either place. Surplus closing
// braces must not upset the nesting, or the last #a would be missed. Names match as a whole, so
// #abc is not read as #a. An element written as svg:style is left alone.
TEST(PrefixAllIds, RewritesStyleSheetSelectors)
{
    EXPECT_EQ(prefixed("<svg><g id=\"a\"/><g id=\"abc\"/><style>#a { fill: #abc } #abc { }</style>"
                       "<style><![CDATA[#a{fill:url(\"#abc\")} }} #a{}]]></style>"
                       "<svg:style xmlns:svg=\"s\">#a { }</svg:style></svg>"),
        "<svg><g id=\"p-a\"/><g id=\"p-abc\"/><style>#p-a { fill: #abc } #p-abc { }</style>"
        "<style><![CDATA[#p-a{fill:url(\"#p-abc\")} }} #p-a{}]]></style>"
        "<svg:style xmlns:svg=\"s\">#a { }</svg:style></svg>");
}

TEST(RenameIds, UnchangedIdsNullNodesAndEmptyMappers)
{
    // The blanks in the href are there on purpose: a rewritten reference would lose them, so equal
    // output proves that nothing was touched.
    const std::string markup = "<svg><g id=\"a\"/><use href=\" #a \"/></svg>";
    // Starts with an entry so that the check for an empty map proves the result was assigned.
    IdMap map {{"x", "y"}};
    EXPECT_EQ(
        edited(markup,
            [&map](pugi::xml_node root) { map = renameIds(root, [](const std::string &id) { return id; }); }),
        markup);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(renameIds(pugi::xml_node(), [](const std::string &id) { return id; }).empty());
    // An empty std::function throws when called, and the markup has an id to call it for. The
    // exception has to reach the caller.
    edited(markup,
        [](pugi::xml_node root) { EXPECT_THROW(renameIds(root, IdMapper()), std::bad_function_call); });
}

// Ids come in document order, each parent ahead of its children, and the g without an id adds no
// entry. Joining the values makes the order visible as one string.
TEST(CollectIdAttributes, ElementsBeforeTheirDescendants)
{
    pugi::xml_document document;
    document.load_string("<svg id=\"r\"><g id=\"1\"><g id=\"2\"/></g><g/><g id=\"3\"/></svg>");
    std::vector<pugi::xml_attribute> ids;
    collectIdAttributes(document.document_element(), ids);
    std::string order;
    for (const pugi::xml_attribute id : ids)
        order += id.value();
    EXPECT_EQ(order, "r123");
}

// Matching that recurses once per character, as std::regex may do, would overflow the stack on two
// million characters. The first call covers a long name, the second long blanks on both sides as
// well, which disappear from the result.
TEST(ReplaceReferencesInText, LongRunsDoNotExhaustTheStack)
{
    const std::string longName(2'000'000, 'a');
    const IdMap map {{longName, "b"}};
    EXPECT_EQ(replaceReferencesInText("#" + longName + " {}", map, true), "#b {}");
    const std::string spaces(2'000'000, ' ');
    EXPECT_EQ(
        replaceReferencesInText("url(" + spaces + "#" + longName + spaces + ")", map, false), "url(#b)");
}

// The scanner must find what the reference pattern finds under std::regex:
// the same matches, the same alternative and the same id.
TEST(FindReference, AgreesWithTheRegularExpression)
{
    // The first three groups are the url() forms with single, double and no quotes, the fourth is
    // a bare #name. An alternative has exactly one group, so the group number tells which form
    // matched.
    const std::regex pattern(
        R"re(url\(\s*(?:'#([^')\s]+)'|"#([^")\s]+)"|#([^)\s'"]+))\s*\)|#([A-Za-z0-9_\-]+))re");
    // Whole openings such as "url(#" are among the pieces because single characters would rarely
    // line up into a url() by chance.
    const std::string pieces[] = {"url(", "#", "'", "\"", ")", " ", "\t", "a", "B", "-", "_", "{", "}", "(",
        "u", "x", "url( '#", "url(\"#", "url(#", "\n", ".", "9"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(3112);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        // Between 0 and 11 pieces, so the empty text is covered too.
        const int count = static_cast<int>(random() % 12);
        for (int p = 0; p < count; ++p)
            text += pieces[random() % std::size(pieces)];

        std::vector<std::string> expected;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
             ++it) {
            const std::smatch &m = *it;
            int group = 1;
            // Ends at group 4 at the latest, since a match always fills one of the four.
            while (!m[group].matched)
                ++group;
            // Packs position, length, group and id into one string: "url( '#a')" gives "0+10 g1
            // a". Comparing these catches a wrong extent as well as a wrong id.
            expected.push_back(std::to_string(m.position(0)) + "+" + std::to_string(m.length(0)) + " g"
                + std::to_string(group) + " " + m[group].str());
        }
        std::vector<std::string> found;
        // Searching goes on at the end of the previous match, as the regex iterator does. A match
        // holds at least "#" and one more character, so the loop moves forward.
        for (auto match = findReference(text, 0); match; match = findReference(text, match->end)) {
            // Translates the scanner's kind and quote into the regex group numbers, with 4
            // standing for the bare form.
            int group = 4;
            if (match->kind == ReferenceMatch::Url)
                group = match->quote == '\'' ? 1 : match->quote == '"' ? 2 : 3;
            found.push_back(std::to_string(match->begin) + "+" + std::to_string(match->end - match->begin)
                + " g" + std::to_string(group) + " "
                + text.substr(match->idBegin, match->idEnd - match->idBegin));
        }
        ASSERT_EQ(found, expected) << "text: [" << text << "]";
    }
}
