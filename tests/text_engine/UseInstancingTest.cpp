/*
 * Walks small SVG documents and checks what becomes of their use elements: a generated group takes
 * the place of the use and holds a copy of the target, and the texts of that copy turn up as
 * blocks. A test calls walk() first and then reads what the traversal left in document_, blocks_,
 * traverser_ and removedIds(). The last two tests drive the limits that stop copying, by number of
 * elements and by depth.
 */
#include "TraversalFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

class UseInstancingTest : public TraversalFixture
{
protected:
    std::vector<Element> instanceGroups() const
    {
        // Picks the groups made to wrap a use, by looking up their ids in generated_ids. A copied
        // g also gets a new id, yet the counts expected below leave it out: the mutual references
        // case copies two g elements and still expects 2.
        std::vector<Element> groups;
        for (const Element &g : document_.find_elements("g")) {
            if (traverser_->generated_ids.count(g.get("id")))
                groups.push_back(g);
        }
        return groups;
    }
};

TEST_F(UseInstancingTest, GroupCarriesThePlacementOfTheUse)
{
    // The x and y offset is applied inside the element's own transform, so scale(2) with x=5 gives
    // a translation of 2 * 5 = 10. An unreadable transform counts as the identity and an
    // unreadable y as 0, without losing the valid x of 1.5.
    const std::pair<std::string, std::string> cases[] = {
        {"x='10' y='20'", "matrix(1,0,0,1,10,20)"},
        {"", "matrix(1,0,0,1,0,0)"},
        {"transform='scale(2)' x='5'", "matrix(2,0,0,2,10,0)"},
        {"transform='nonsense(' x='1.5' y='x'", "matrix(1,0,0,1,1.5,0)"},
    };
    for (const auto &[attributes, matrix] : cases) {
        SCOPED_TRACE(attributes);
        walk(svg("<defs><text id='t'>A</text></defs><g id='layer'><use id='u' xlink:href='#t' " + attributes
            + "/><rect/></g>"));
        const std::vector<Element> groups = instanceGroups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].get("transform"), matrix);
        EXPECT_EQ(groups[0].parent().get("id"), "layer");
        EXPECT_EQ(groups[0].index_in_parent(), 2);
        EXPECT_EQ(blocks_.size(), 1u);
    }
}

TEST_F(UseInstancingTest, UsesThatLeadToNoTextOrBackUpStayAlone)
{
    struct Case
    {
        const char *name;
        std::string body;
        std::size_t blocks;
        std::size_t groups;
    };
    // With mutual references each g yields its own text plus a copy of the other's, and the copied
    // use that leads back is not followed: 2 + 2 blocks and 2 groups. A use of a use nests two
    // groups around a single text.
    const Case cases[] = {
        {"rect only", "<defs><g id='r'><rect/></g></defs><use id='u' href='#r'/>", 0, 0},
        {"missing target", "<use id='u' href='#nothing'/>", 0, 0},
        {"inside its target", "<g id='g1'><text>A</text><use id='u' href='#g1'/></g>", 1, 0},
        {"mutual references",
            "<g id='a'><text>A</text><use href='#b'/></g><g id='b'><text>B</text><use href='#a'/></g>", 4, 2},
        {"a use of a use",
            "<defs><text id='t'>A</text><use id='inner' href='#t'/></defs><use href='#inner'/>", 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        walk(svg(c.body));
        EXPECT_EQ(blocks_.size(), c.blocks);
        EXPECT_EQ(instanceGroups().size(), c.groups);
        const std::vector<std::string> removed = removedIds();
        // The cases that expect no group are the ones whose use has the id u, so this shows that a
        // use without an instance is not listed as removed.
        if (c.groups == 0) {
            EXPECT_EQ(std::find(removed.begin(), removed.end(), "u"), removed.end());
        }
    }
}

TEST_F(UseInstancingTest, EachUseGetsItsOwnGroupIdsAndOrdinals)
{
    // The g with the id sf1 is there to collide with the generated sequence, which has to jump
    // from sf0 to sf2.
    walk(svg("<defs><text id='t'>A</text></defs><use id='u1' href='#t'/><use id='u2' href='#t'/>"
             "<g id='sf1'/>"));
    ASSERT_EQ(blocks_.size(), 2u);
    EXPECT_EQ(blocks_[0].config.ordinal, 0);
    EXPECT_EQ(blocks_[1].config.ordinal, 1);
    // The copy takes the next id after its group; ids already in the document are skipped.
    EXPECT_EQ(blocks_[0].source.parent().get("id"), "sf0");
    EXPECT_EQ(blocks_[0].source.get("id"), "sf2");
    EXPECT_EQ(blocks_[1].source.parent().get("id"), "sf3");
    EXPECT_EQ(blocks_[1].source.get("id"), "sf4");
    // The uses and the copied texts are listed as removed, while the wrapping groups sf0 and sf3
    // are not.
    EXPECT_EQ(removedIds(), (std::vector<std::string> {"u1", "sf2", "u2", "sf4"}));
}

TEST_F(UseInstancingTest, CopiesKeepInnerIdsOfTextAndDropEarlierGroups)
{
    // Here src is drawn in place as well, so blocks_[0] is the original text and blocks_[1] the
    // copied one.
    walk(svg("<g id='src'><text id='t'><tspan id='s'>A</tspan></text><g id='deeper'><rect id='box'/></g></g>"
             "<use href='#src'/>"));
    ASSERT_EQ(blocks_.size(), 2u);
    const Element copy = blocks_[1].source.parent();
    EXPECT_EQ(copy.get("id"), "sf1");
    EXPECT_EQ(blocks_[1].source.get("id"), "sf2");
    EXPECT_EQ(blocks_[1].source.first_child("tspan").get("id"), "s");
    // Ids are handed out in document order: sf0 to the group, sf1 to the copy of src, sf2 to the
    // text, sf3 to deeper and sf4 to its rect. The tspan gets none and keeps s.
    EXPECT_EQ(copy.children()[1].first_child().get("id"), "sf4");
    EXPECT_TRUE(traverser_->unreportable_ids.count("sf4"));
}

TEST_F(UseInstancingTest, PreservedTextKeepsTheUseAndOnlyTheCopysText)
{
    settings_.preserve_text = true;
    walk(svg("<defs><g id='src'><rect id='box'/><text id='t'>A</text></g></defs><use id='u' href='#src'/>"));
    ASSERT_EQ(blocks_.size(), 1u);
    const Element copy = blocks_[0].source.parent();
    EXPECT_TRUE(copy.children("rect").empty());
    EXPECT_EQ(copy.children().size(), 1u);
    // Only the copied text is listed as removed: u stays, and the rect was never kept in the copy.
    EXPECT_EQ(removedIds(), std::vector<std::string> {blocks_[0].source.get("id")});
}

TEST_F(UseInstancingTest, CopyBudgetStopsExponentialExpansion)
{
    // Each level uses the one below twice: 2^18 copies of the text unbounded.
    std::string defs = "<g id='l0'><text>x</text></g>";
    for (int level = 1; level <= 18; ++level) {
        const std::string below = "#l" + std::to_string(level - 1);
        defs += "<g id='l" + std::to_string(level) + "'><use href='" + below + "'/><use href='" + below
            + "'/></g>";
    }
    walk(svg("<defs>" + defs + "</defs><use href='#l18'/>"));
    EXPECT_TRUE(traverser_->skipped_use_limit);
    EXPECT_LE(traverser_->copied_elements, kUseCopyBudget);
    // The lower bound shows that copying went on until the budget ran out instead of the whole
    // expansion being refused.
    EXPECT_GT(blocks_.size(), 10000u);
    EXPECT_LT(blocks_.size(), static_cast<std::size_t>(kUseCopyBudget));
}

TEST_F(UseInstancingTest, UsesDeepInTheWalkAreLeftAlone)
{
    // Each copy adds 200 levels; the third would start past 512.
    std::string defs;
    for (int level = 0; level < 4; ++level) {
        defs += "<g id='d" + std::to_string(level) + "'>";
        for (int i = 0; i < 200; ++i)
            defs += "<g>";
        defs += level == 0 ? "<text>deep</text>" : "<use href='#d" + std::to_string(level - 1) + "'/>";
        for (int i = 0; i < 200; ++i)
            defs += "</g>";
        defs += "</g>";
    }
    // The only text sits in d0. From d3 it takes four nested copies to get there, so an empty
    // blocks_ means the chain was cut on the way.
    walk(svg("<defs>" + defs + "</defs><use href='#d3'/>"));
    EXPECT_TRUE(blocks_.empty());
    EXPECT_TRUE(traverser_->skipped_use_limit);

    // From d1 two copies, about 400 levels, are enough and stay under the limit. The flag must be
    // clear again although the walk before set it.
    walk(svg("<defs>" + defs + "</defs><use href='#d1'/>"));
    EXPECT_EQ(blocks_.size(), 1u);
    EXPECT_FALSE(traverser_->skipped_use_limit);
}

}  // namespace
