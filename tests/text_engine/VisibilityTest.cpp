/*
 * Checks how hidingState() combines an element's own attributes and style with the visibility
 * handed down to it, and that the tree walks behind it cope with extreme depth. The result holds a
 * level and the visibility that applies to the element.
 */
#include "Visibility.h"
#include "text_engine/Document.h"

#include <gtest/gtest.h>

using namespace text_engine;

TEST(Visibility, DecidesHowAnElementIsHidden)
{
    // Keyword values are matched without regard to case or surrounding blanks, as in ' None ', but
    // the lock attribute must be exactly 'true'. A style declaration beats the attribute of the
    // same name.
    const Document document = Document::parse(
        "<svg>"
        "<g id='hiddenWithVisibleChild' visibility='hidden'><g><text style='visibility: VISIBLE '/></g></g>"
        "<g id='hiddenAlone' visibility='hidden'><text/></g>"
        "<g id='visibleOnlyUnderLock' visibility='hidden'><g sodipodi:insensitive='true'>"
        "<text visibility='visible'/></g></g>"
        "<g id='locked' sodipodi:insensitive='true' display='inline'/>"
        "<g id='notLocked' sodipodi:insensitive='True'/>"
        "<g id='displayNone' display=' None '/>"
        "<g id='styleWins' display='none' style='display:inline'/>"
        "<g id='collapsed' style='visibility:collapse'/>"
        "<g id='inheriting' visibility='inherit'/>"
        "</svg>");
    const struct
    {
        const char *id;
        const char *inherited;
        HidingLevel level;
        const char *visibility;
    } cases[] = {
        {"hiddenWithVisibleChild", "", HidingLevel::Invisible, "hidden"},
        {"hiddenAlone", "", HidingLevel::NotRendered, "hidden"},
        {"hiddenAlone", "collapse", HidingLevel::Invisible, "hidden"},
        {"visibleOnlyUnderLock", "", HidingLevel::NotRendered, "hidden"},
        {"locked", "visible", HidingLevel::NotRendered, "visible"},
        {"notLocked", "", HidingLevel::Shown, ""},
        {"displayNone", "", HidingLevel::NotRendered, ""},
        {"styleWins", "", HidingLevel::Shown, ""},
        {"collapsed", "visible", HidingLevel::NotRendered, "collapse"},
        {"inheriting", "hidden", HidingLevel::Invisible, "hidden"},
        {"inheriting", "visible", HidingLevel::Shown, "visible"},
    };
    for (const auto &[id, inherited, level, visibility] : cases) {
        SCOPED_TRACE(std::string(id) + " under '" + inherited + "'");
        // The lookup is dereferenced unchecked, so each id in the table must exist in the document
        // above.
        const HidingState state = hidingState(*document.find_by_id(id), inherited);
        EXPECT_EQ(state.level, level);
        EXPECT_EQ(state.visibility, visibility);
    }
}

TEST(Visibility, WalksOfTreesDeepenedByEditsDoNotRecurse)
{
    Document document = Document::parse("<svg><g id='top' visibility='hidden'/></svg>");
    Element deepest = *document.find_by_id("top");
    // At 200000 levels, a walk with one call frame per level would overflow the stack. The visible
    // text goes at the very bottom, so finding it takes the full depth.
    for (int i = 0; i < 200000; ++i)
        deepest = deepest.append_child("g");
    deepest.append_child("text").set("visibility", "visible");
    EXPECT_TRUE(hasVisibleDescendant(*document.find_by_id("top")));
    EXPECT_EQ(document.find_elements("text").size(), 1u);
    EXPECT_EQ(hidingState(*document.find_by_id("top"), "").level, HidingLevel::Invisible);
}
