/*
 * Checks the step that replaces each use element by a group holding a copy of its target and
 * dissolves symbols, within limits on nesting, element count and bytes. Most cases run the whole
 * step through expanded, which returns either the resulting markup or the error message, so
 * success and refusal compare as plain strings. The later tests call single stages on a context of
 * their own; these need buildIdIndex first, because targets are looked up in its index.
 */
#include "template/UseExpansion.h"

#include "SanitizerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rv::tmpl;
using sanitizertest::parseInto;
using sanitizertest::printRaw;

namespace {

// The svg after the whole step, or "error: " and the context's message.
std::string expanded(const std::string &content, const SanitizeLimits &limits = kObjectMarkupLimits)
{
    pugi::xml_document document;
    const pugi::xml_node root = parseInto(document, "<svg>" + content + "</svg>");
    UseExpansionContext context(limits);
    const bool ok = expandUsesAndSymbols(context, root);
    EXPECT_TRUE(context.expansionStack.empty()) << "every push is popped, failures included";
    if (!ok)
        return "error: " + context.message;
    return printRaw(root);
}

// Each use points at the one before it, so the last is nested as many levels deep as the argument
// says; level 0 is a plain group.
std::string useChain(int levels)
{
    std::string text = "<g id='l0'><rect/></g>";
    for (int level = 1; level <= levels; ++level)
        text += "<use id='l" + std::to_string(level) + "' href='#l" + std::to_string(level - 1) + "'/>";
    return text;
}

TEST(UseExpansion, CopiesTakeThePlaceOfUses)
{
    struct Case
    {
        std::string content;
        const char *result;
    };
    // Uses without a resolvable target vanish. In a copy the ids are dropped, and the use's x and
    // y become a translate placed after its own transform, with 1in giving 96. A viewBox of 10 ×
    // 10 shown at 20 × 40 scales evenly by 2 and is centred, (40 - 20) / 2 = 10 down. A width on
    // the use replaces that of a nested svg but has no effect on a symbol without a viewBox.
    const Case cases[] = {
        {"<use/><use href='#'/><use href=' #none ' id='u'/><rect/>", "<svg><rect/></svg>"},
        {"<rect id='r' width='1'/><use id='u' href='#r' x='10' y='0' transform=' scale(2) ' fill='red' "
         "width='5'/>",
            "<svg><rect id=\"r\" width=\"1\"/><g id=\"u\" fill=\"red\" transform=\"scale(2) "
            "translate(10,0)\">"
            "<rect width=\"1\"/></g></svg>"},
        {"<rect id='r'/><use href='#r' x='1in' y='-2.5'/>",
            "<svg><rect id=\"r\"/><g transform=\"translate(96,-2.5)\"><rect/></g></svg>"},
        // An empty href wins over xlink:href.
        {"<rect id='r'/><use href='' xlink:href='#r'/>", "<svg><rect id=\"r\"/></svg>"},
        {"<symbol id='s' viewBox='0 0 10 10' refX='5' refY='5' fill='red'><path d='M0 0'/></symbol>"
         "<use href='#s' width='20' height='20'/>",
            "<svg><g><g fill=\"red\" transform=\"matrix(2,0,0,2,0,0)\"><path d=\"M0 0\"/></g></g></svg>"},
        {"<symbol id='s' width='30'><path d='M0 0'/></symbol><use href='#s' width='20'/>",
            "<svg><g><g><path d=\"M0 0\"/></g></g></svg>"},
        // The symbol's own transform stays outside the viewBox matrix.
        {"<symbol id='s' transform='rotate(45)' viewBox='0 0 10 10' width='20' height='40'><path d='M0 "
         "0'/></symbol>"
         "<use href='#s'/>",
            "<svg><g><g transform=\"rotate(45) matrix(2,0,0,2,0,10)\"><path d=\"M0 0\"/></g></g></svg>"},
        {"<svg id='n' width='10' height='10'><rect/></svg><use href='#n' width='50'/>",
            "<svg><svg id=\"n\" width=\"10\" height=\"10\"><rect/></svg>"
            "<g><svg width=\"50\" height=\"10\"><rect/></svg></g></svg>"},
        // The use's id moves to its group, which a later use then copies.
        {"<rect id='r'/><use id='u' href='#r'/><use href='#u'/>",
            "<svg><rect id=\"r\"/><g id=\"u\"><rect/></g><g><g><rect/></g></g></svg>"},
        // Resources and sheets leave the symbol before it goes, so the copies still find them.
        {"<symbol id='s'><linearGradient id='lg'/><style>rect{}</style><symbol id='i'><clipPath "
         "id='c'/></symbol>"
         "<rect fill='url(#lg)'/></symbol><use href='#s'/>",
            "<svg><linearGradient id=\"lg\"/><style>rect{}</style><clipPath id=\"c\"/><g><g><linearGradient/>"
            "<style>rect{}</style><clipPath/><rect fill=\"url(#lg)\"/></g></g></svg>"},
        // An id inside a use that is replaced goes with it.
        {"<use href='#x'><g id='y'/></use><rect id='x'/><use href='#y'/>",
            "<svg><g><rect/></g><rect id=\"x\"/></svg>"},
        {useChain(8), nullptr},
    };
    for (const Case &c : cases) {
        // No expected markup means that success is enough: a chain of eight sits exactly at the
        // default nesting limit.
        if (c.result)
            EXPECT_EQ(expanded(c.content), c.result) << c.content;
        else
            EXPECT_EQ(expanded(c.content).rfind("error", 0), std::string::npos) << c.content;
    }
}

TEST(UseExpansion, BoundsRefuseTheTree)
{
    // The root, a target of 11 elements and the use make 13; fillers bring the tree to 19,990.
    std::string crowded = "<g id='t'>";
    for (int i = 0; i < 10; ++i)
        crowded += "<rect/>";
    crowded += "</g><use href='#t'/>";
    // Expansion swaps the use for a group and adds the 11 copied elements: 19,990 - 1 + 1 + 11 =
    // 20,001, one above the limit.
    for (int i = 13; i < 19990; ++i)
        crowded += "<path/>";
    // Thirty copies of a path with 600 characters of data exceed 18,000 bytes, while the limits
    // with 1000 as first value allow 16 times that, 16,000.
    const std::string heavyPath = "<path id='p' d='" + std::string(600, '0') + "'/>";
    std::string heavy = heavyPath;
    for (int i = 0; i < 30; ++i)
        heavy += "<use href='#p'/>";

    struct Case
    {
        std::string content;
        SanitizeLimits limits;
        const char *error;
    };
    // A cycle is reported by the id that is met again while still being followed. In the third
    // case the walk goes from the first use to q, then to p and back to q, so q is named.
    const Case cases[] = {
        {"<use id='a' href='#a'/>", kObjectMarkupLimits, "error: use cycle through #a"},
        {"<g id='a'><g><use href='#a'/></g></g>", kObjectMarkupLimits, "error: use cycle through #a"},
        {"<g id='p'><use href='#q'/></g><g id='q'><use href='#p'/></g>", kObjectMarkupLimits,
            "error: use cycle through #q"},
        {useChain(9), kObjectMarkupLimits, "error: use nesting deeper than 8"},
        {useChain(3), SanitizeLimits {2097152, 20000, 2}, "error: use nesting deeper than 2"},
        {crowded, kObjectMarkupLimits, "error: more than 20000 elements after use expansion"},
        {heavy, SanitizeLimits {1000, 20000, 8}, "error: more than 16000 bytes after use expansion"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expanded(c.content, c.limits), c.error) << c.content.substr(0, 80);
    // One fewer filler element fits exactly.
    EXPECT_EQ(expanded(crowded.substr(0, crowded.size() - 7)).rfind("error", 0), std::string::npos);
}

// With the nesting check left out, the expansion itself has to notice that the target contains the
// use; copying it would put the same use into its own replacement. Its message differs from the
// cycle message of the full step.
TEST(UseExpansion, AnAncestorTargetIsRefusedWithoutTheDepthPass)
{
    pugi::xml_document document;
    const pugi::xml_node root = parseInto(document, "<svg><g id='a'><use href='#a'/></g></svg>");
    UseExpansionContext context(kObjectMarkupLimits);
    buildIdIndex(context, document);
    EXPECT_FALSE(expandUseElements(context, root));
    EXPECT_EQ(context.status, SanitizeStatus::BadUse);
    EXPECT_EQ(context.message, "use references its ancestor #a");
    EXPECT_TRUE(context.expansionStack.empty());
}

TEST(UseExpansion, DepthIsMemoisedPerTarget)
{
    pugi::xml_document document;
    const pugi::xml_node root = parseInto(document,
        "<svg><g id='a'><rect/></g><g id='b'><use href='#a'/></g><use href='#b'/><use href='#b'/></svg>");
    UseExpansionContext context(kObjectMarkupLimits);
    buildIdIndex(context, document);
    // A target's depth counts the uses below it: a has none, b has one, and the use of b adds
    // another, giving 2 for the root. The second use of b can take its answer from the memo.
    EXPECT_EQ(useNestingDepth(context, root), 2);
    EXPECT_EQ(context.depthMemo.at("a"), 0);
    EXPECT_EQ(context.depthMemo.at("b"), 1);
}

// Document order decides between duplicates, and the root element takes part because the index is
// built from the document.
TEST(UseExpansion, FirstElementWithAnIdWins)
{
    pugi::xml_document document;
    parseInto(document, "<svg id='x'><rect id='x'/><circle id='c'/><path id='c'/></svg>");
    UseExpansionContext context(kObjectMarkupLimits);
    buildIdIndex(context, document);
    EXPECT_STREQ(context.idIndex.at("x").name(), "svg");
    EXPECT_STREQ(context.idIndex.at("c").name(), "circle");
}

}  // namespace
