#include "TraversalFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;

namespace {

class DocumentTraverserTest : public TraversalFixture
{
protected:
    std::vector<std::string> blockIds() const
    {
        std::vector<std::string> ids;
        for (const RecordedBlock &block : blocks_)
            ids.push_back(block.source.get("id"));
        return ids;
    }
};

TEST_F(DocumentTraverserTest, LayeredFileGivesOneBlockPerTextInDocumentOrder)
{
    document_ = Document::load(TRAVERSAL_DATA_DIR "/layers.svg");
    walkDocument();
    ASSERT_EQ(blocks_.size(), 3u);

    const RecordedBlock &title = blocks_[0];
    EXPECT_EQ(title.source.get("id"), "title");
    EXPECT_EQ(title.config.ordinal, 0);
    EXPECT_EQ(title.handling, PointText);
    EXPECT_EQ(title.config.text, "Title");
    EXPECT_DOUBLE_EQ(title.config.x, 40.0);
    EXPECT_DOUBLE_EQ(title.config.y, 50.0);
    EXPECT_DOUBLE_EQ(title.config.chars[0].font_size, 20.0);
    EXPECT_DOUBLE_EQ(title.strokeScale, 0.01);

    const RecordedBlock &note = blocks_[1];
    EXPECT_EQ(note.source.get("id"), "note");
    EXPECT_EQ(note.config.ordinal, 1);
    EXPECT_EQ(note.handling, FlowRegion);
    EXPECT_EQ(note.config.text, "Flowing words\n");
    EXPECT_DOUBLE_EQ(note.config.width, 300.0);
    EXPECT_DOUBLE_EQ(note.config.height, 120.0);
    EXPECT_DOUBLE_EQ(note.config.x, 5.0);
    EXPECT_DOUBLE_EQ(note.config.y, 6.0);

    // The use's copy lives in an instance group at the end of the layer.
    const RecordedBlock &copy = blocks_[2];
    EXPECT_EQ(copy.config.ordinal, 2);
    EXPECT_EQ(copy.config.text, "Hello again");
    EXPECT_EQ(copy.source.get("id"), "sf1");
    EXPECT_EQ(copy.source.parent().get("id"), "sf0");
    EXPECT_EQ(copy.source.parent().get("transform"), "matrix(1,0,0,1,100,200)");
    EXPECT_EQ(copy.source.parent().parent().get("id"), "front");
    EXPECT_DOUBLE_EQ(copy.config.x, 1.0);
    EXPECT_TRUE(copy.own.isIdentity());
    EXPECT_DOUBLE_EQ(copy.strokeScale, 0.01);

    EXPECT_EQ(removedIds(), (std::vector<std::string> {"title", "note", "again", "sf1"}));
    EXPECT_TRUE(traverser_->unreportable_ids.count("sf1"));
    EXPECT_DOUBLE_EQ(traverser_->doc_width_in, 8.0);
    EXPECT_DOUBLE_EQ(traverser_->unit_scale, 0.01);
}

TEST_F(DocumentTraverserTest, SkipsWhatIsNotDrawnAsText)
{
    struct Case
    {
        const char *name;
        std::string body;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"link", "<a><text id='t'>A</text></a>", {}},
        {"switch", "<switch><text id='t'>A</text></switch>", {}},
        {"nested svg", "<svg><text id='t'>A</text></svg>", {}},
        {"defs", "<defs><text id='t'>A</text></defs>", {}},
        {"strokefont group", "<g inkscape:label='strokefont'><text id='t'>A</text></g>", {}},
        {"percent layer", "<g inkscape:groupmode='layer' inkscape:label='%notes'><text id='t'>A</text></g>",
            {}},
        {"percent group", "<g inkscape:label='%notes'><text id='t'>A</text></g>", {"t"}},
        {"hidden group, visible child",
            "<g style='visibility:hidden'><text id='a'>A</text><text id='b' "
            "visibility='visible'>B</text></g>",
            {"b"}},
        {"display none", "<g style='display:none'><text id='b' visibility='visible'>B</text></g>", {}},
        {"ignored text", "<text id='a' strokefont-ignore='1'>A</text><text id='b'>B</text>", {"b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        walk(svg(c.body));
        EXPECT_EQ(blockIds(), c.blocks);
        if (!blocks_.empty()) {
            EXPECT_EQ(blocks_[0].config.ordinal, 0);
        }
        EXPECT_EQ(removedIds(), c.blocks);
    }
}

TEST_F(DocumentTraverserTest, BlankTextGoesToTheHookAndIsRemoved)
{
    settings_.report_metrics = true;
    walk(svg("<text id='blank' x='4' y='5'> \n\t </text><text id='nbsp'>\xC2\xA0</text>"));
    EXPECT_EQ(blockIds(), std::vector<std::string> {"nbsp"});
    ASSERT_EQ(hooked_.size(), 1u);
    EXPECT_EQ(hooked_[0].get("id"), "blank");
    EXPECT_EQ(removedIds(), (std::vector<std::string> {"blank", "nbsp"}));
    // The blank block's characters were read, so its facts travel in the config.
    EXPECT_DOUBLE_EQ(traverser_->pending.x, 4.0);
    EXPECT_EQ(traverser_->pending.config.text, " \n\t ");
    EXPECT_EQ(traverser_->pending.config.chars.size(), 4u);

    settings_.preserve_text = true;
    walk(svg("<text id='blank'> </text>"));
    EXPECT_EQ(hooked_.size(), 1u);
    EXPECT_TRUE(traverser_->removals.empty());
}

TEST_F(DocumentTraverserTest, StartWordDropsTheWordsBeforeIt)
{
    settings_.overflow = OverflowFlowOn;
    settings_.start_word = 3;
    walk(svg("<text id='t'>a b c d</text>"));
    EXPECT_EQ(traverser_->word_total, 4);
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_EQ(blocks_[0].config.text, "d");
    EXPECT_EQ(blocks_[0].config.chars.size(), 1u);
    EXPECT_EQ(blocks_[0].config.overflow, OverflowFlowOn);

    walk(svg("<text id='t'>a b c</text>"));
    EXPECT_EQ(traverser_->cut_index, 3);
    EXPECT_TRUE(blocks_.empty());
    EXPECT_TRUE(hooked_.empty());
    EXPECT_EQ(removedIds(), std::vector<std::string> {"t"});
}

TEST_F(DocumentTraverserTest, CountWordsUpToFindsWhereAWordBegins)
{
    std::size_t index = 99;
    EXPECT_EQ(countWordsUpTo(U"ab (cd) ef", 2, index), 3);
    EXPECT_EQ(index, 8u);
    EXPECT_EQ(countWordsUpTo(U"ab cd", 5, index), 2);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(countWordsUpTo(U"ab cd", 0, index), 2);
    EXPECT_EQ(index, 0u);
}

TEST_F(DocumentTraverserTest, OverflowAttributeOverridesTheRenderCode)
{
    const std::string body = "<text data-rv-overflow='shrink'>a</text><text data-rv-overflow='allow'>b</text>"
                             "<text data-rv-overflow='Shrink'>c</text>";
    settings_.overflow = OverflowHide;
    walk(svg(body));
    ASSERT_EQ(blocks_.size(), 3u);
    EXPECT_EQ(blocks_[0].config.overflow, OverflowShrink);
    EXPECT_EQ(blocks_[1].config.overflow, OverflowAllow);
    EXPECT_EQ(blocks_[2].config.overflow, OverflowHide);

    settings_.overflow = OverflowAllow;
    walk(svg(body));
    ASSERT_EQ(blocks_.size(), 3u);
    EXPECT_EQ(blocks_[0].config.overflow, OverflowShrink);

    settings_.overflow = OverflowFlowOn;
    walk(svg(body));
    ASSERT_EQ(blocks_.size(), 3u);
    EXPECT_EQ(blocks_[0].config.overflow, OverflowFlowOn);
}

TEST_F(DocumentTraverserTest, RootViewBoxMapsUnitsToInches)
{
    walk(
        svg("<g transform='scale(3)'><text x='1' transform='scale(2)'>A</text></g>", "viewBox='0 0 80 100'"));
    EXPECT_DOUBLE_EQ(traverser_->unit_scale, 0.1);
    EXPECT_DOUBLE_EQ(traverser_->doc_width_in, 8.0);
    EXPECT_DOUBLE_EQ(traverser_->doc_height_in, 10.0);
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_NEAR(blocks_[0].strokeScale, 0.6, 1e-12);
    EXPECT_EQ(blocks_[0].own, Matrix::scale(2, 2));
}

TEST_F(DocumentTraverserTest, SelectedElementsKeepTheOrdinalsOfAFullWalk)
{
    settings_.target_ids = {"b"};
    walk(svg("<text id='a'>A</text><text id='b'>B</text><text id='c'>C</text>"));
    EXPECT_EQ(blockIds(), std::vector<std::string> {"b"});
    EXPECT_EQ(blocks_[0].config.ordinal, 1);

    // The use of a two-block group counts twice before the selected text.
    settings_.target_ids = {"sel"};
    walk(svg("<defs><g id='pair'><text>A</text><text>B</text></g></defs>"
             "<use xlink:href='#pair'/><text id='sel'>C</text>"));
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_EQ(blocks_[0].config.ordinal, 2);

    // Unmet ids come after all others; a listed id twice is laid out once.
    settings_.target_ids = {"inside", "b", "b"};
    walk(svg("<text id='a'>A</text><text id='b'>B</text>"
             "<g inkscape:label='strokefont'><text id='inside'>I</text></g>"));
    EXPECT_EQ(blockIds(), (std::vector<std::string> {"inside", "b"}));
    EXPECT_EQ(blocks_[0].config.ordinal, 2);
    EXPECT_EQ(blocks_[1].config.ordinal, 1);
    EXPECT_EQ(removedIds(), (std::vector<std::string> {"inside", "b"}));
}

TEST_F(DocumentTraverserTest, SelectiveWalkAppliesTheAncestorsIncludingTheRoot)
{
    settings_.target_ids = {"t"};
    walk(svg("<g transform='scale(2)' style='text-decoration:underline;font-size:10px'>"
             "<text id='t'>A</text></g>",
        "transform='scale(3)'"));
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_DOUBLE_EQ(blocks_[0].strokeScale, 6.0);
    EXPECT_TRUE(blocks_[0].config.chars[0].underline);
    EXPECT_DOUBLE_EQ(blocks_[0].config.chars[0].font_size, 10.0);
    EXPECT_EQ(traverser_->underline_depth, 0);
}

TEST(TraversalHelpersTest, AttributesAndCodes)
{
    EXPECT_EQ(alignmentCode("middle"), 1);
    EXPECT_EQ(alignmentCode("center"), 1);
    EXPECT_EQ(alignmentCode("end"), 2);
    EXPECT_EQ(alignmentCode("right"), 2);
    EXPECT_EQ(alignmentCode("Middle"), 0);
    EXPECT_EQ(alignmentCode(""), 0);

    const Document doc = Document::parse("<svg xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                         "<use id='a' xlink:href='#x' href='#y'/><use id='b' href='y'/>"
                                         "<svg:text xmlns:svg='http://www.w3.org/2000/svg'/></svg>");
    EXPECT_EQ(hrefTarget(*doc.find_by_id("a")), "x");
    EXPECT_EQ(hrefTarget(*doc.find_by_id("b")), "y");
    EXPECT_TRUE(hasTag(doc.root().children()[2], "text"));
    EXPECT_EQ(namespacedAttribute(*doc.find_by_id("a"), "xlink", "href"), "#x");
}

}  // namespace
