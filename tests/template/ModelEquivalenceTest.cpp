/*
 * Checks a template model's defaults, the schema version it requires, and the rules by which two
 * models count as equivalent. The main equivalence test starts from one filled sample model,
 * changes one thing on a fresh copy and compares the pair in both directions. Background markup
 * has its own test on small SVG strings, since parsable markup is compared in a canonical form and
 * not by its raw bytes. The tests share constants and builder functions but no mutable state, so
 * they can run in any order.
 */
#include "template/ModelEquivalence.h"
#include "template/TemplateModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace rv::tmpl;

namespace {

constexpr double kTol = 0.001;
// NaN compares false with every number, so a check written as "difference greater than tolerance"
// would let it through; the NaN rows below demand a mismatch.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The XML declaration and the line breaks matter: BackgroundTexts expects both to be gone from the
// canonical text.
const char *const kSvg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="210mm">
  <g id="a"><path d="M0 0L10 10"/></g>
</svg>
)";

// Nothing is parsed here. Only the bytes are set, and the ids and placement keep their defaults,
// so two backgrounds built this way can differ in markup alone.
Background parsedBackgroundOf(const std::string &svg)
{
    Background background;
    background.svgBytes = svg;
    return background;
}

TextBox boxWithId(const char *id, int quarterTurns = 0)
{
    TextBox box;
    box.id = id;
    box.quarterTurns = quarterTurns;
    return box;
}

// Fills each part that the change table below reaches into. Those changes index boxes[0],
// paragraphs[0], spans[1] and objects[0] and dereference the background without checking, so
// removing an element here would make them access something that does not exist.
TemplateModel sampleModel()
{
    TemplateModel model;
    model.docId = "doc-1";
    model.revision = 4;
    model.page = {210, 297, 10, 10, 10, 10};
    model.background = Background {kSvg, {"t1"}, {{"a", "rv-bg-a"}}, {1, 0, 0, 1, 5, 0}};
    TextBox box = boxWithId("rv-tb-1");
    box.rect = {20, 30, 100, 40};
    box.paragraphs.push_back(
        Paragraph {Align::Center, 1.0, {{"Dear {{name}}", "EMSAllure", 12}, {",", "HersheySans1", 12}}});
    model.boxes.push_back(box);
    model.objects.push_back(SvgObject {
        "rv-obj-1", "<path id='rv-obj-1-p' d='M0 0h10'/>", 96, 48, {0, 0, 25.4, 12.7}, 0, "#112233"});
    model.sourcePlatform = "web";
    return model;
}

}  // namespace

TEST(TemplateModel, DefaultsAndColours)
{
    const TemplateModel model;
    EXPECT_EQ(model.revision, 0u);
    EXPECT_FALSE(model.background);
    EXPECT_FALSE(model.sourcePlatform);
    EXPECT_EQ(Background {}.placement, Affine {});
    const TextBox box;
    EXPECT_EQ(box.overflow, Overflow::Shrink);
    EXPECT_EQ(box.penColor, "#000000");
    EXPECT_EQ(Paragraph {}.gapBeforeRatio, 1.0);
    EXPECT_EQ(Paragraph {}.align, Align::Left);

    EXPECT_TRUE(isHexColor("#aB09fF"));
    // A colour needs a hash and exactly six hex digits in either case. "1234567" has the right
    // length but no hash, and "#abcdef " fails on its trailing space.
    for (const char *text : {"#abcde", "1234567", "#abcdeg", "#abcdef ", "", "#", "#abcdef0"})
        EXPECT_FALSE(isHexColor(text)) << text;
}

TEST(TemplateModel, RequiredSchemaVersion)
{
    TemplateModel model;
    EXPECT_EQ(requiredSchemaVersion(model), 1);

    // A quarter turn on an object leaves the version at 1; the same field on a text box raises it
    // further down.
    model.objects.emplace_back().quarterTurns = 1;
    EXPECT_EQ(requiredSchemaVersion(model), 1);

    // Deviations of 1e-13 from the identity still count as no placement, so rounding noise does
    // not raise the version.
    model.background.emplace().placement = {1 + 1e-13, 1e-13, 1e-13, 1 + 1e-13, 1e-13, 1e-13};
    EXPECT_EQ(requiredSchemaVersion(model), 1);

    model.boxes.push_back(boxWithId("rv-tb-1", 3));
    EXPECT_EQ(requiredSchemaVersion(model), 2);

    // A real shift needs version 3, which wins over the 2 that the turned box asks for. Clearing
    // the boxes afterwards shows that the placement alone is enough.
    model.background->placement = {1, 0, 0, 1, 5, 0};
    EXPECT_EQ(requiredSchemaVersion(model), 3);
    model.boxes.clear();
    EXPECT_EQ(requiredSchemaVersion(model), 3);
}

TEST(TemplateModelEquivalence, FirstDifferenceWins)
{
    const TemplateModel base = sampleModel();
    // Stops the test at once if the sample does not equal itself, because the rows expecting a
    // mismatch would then pass for the wrong reason.
    ASSERT_TRUE(modelsEquivalent(base, base, kTol, kTol));

    struct Change
    {
        const char *what;
        std::function<void(TemplateModel &)> apply;
        bool equivalent;
    };
    // With a tolerance of 0.001, a page width of 210.0009 passes and 210.002 fails. Revision is
    // ignored altogether. The linear part of the placement is held to a tighter bound than the one
    // passed in: 2e-9 on a is already a difference, while 0.0005 on the translation e is not.
    const Change changes[] = {
        {"revision", [](TemplateModel &m) { m.revision = 99; }, true},
        {"font size within tolerance",
            [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[0].fontSizePt = 12.0005; }, true},
        {"page width within tolerance", [](TemplateModel &m) { m.page.widthMm = 210.0009; }, true},
        {"background translation within tolerance",
            [](TemplateModel &m) { m.background->placement.e = 5.0005; }, true},
        {"docId", [](TemplateModel &m) { m.docId = "doc-2"; }, false},
        {"source platform absent", [](TemplateModel &m) { m.sourcePlatform.reset(); }, false},
        {"page width", [](TemplateModel &m) { m.page.widthMm = 210.002; }, false},
        {"margin NaN", [](TemplateModel &m) { m.page.marginB = kNaN; }, false},
        {"box count", [](TemplateModel &m) { m.boxes.push_back(boxWithId("rv-tb-2")); }, false},
        {"background absent", [](TemplateModel &m) { m.background.reset(); }, false},
        {"background svg", [](TemplateModel &m) { m.background->svgBytes = "<svg/>"; }, false},
        {"lifted ids", [](TemplateModel &m) { m.background->liftedIds.clear(); }, false},
        {"renamed ids", [](TemplateModel &m) { m.background->renamedIds["a"] = "rv-bg-b"; }, false},
        {"placement linear", [](TemplateModel &m) { m.background->placement.a = 1 + 2e-9; }, false},
        {"box id", [](TemplateModel &m) { m.boxes[0].id = "rv-tb-01"; }, false},
        {"overflow", [](TemplateModel &m) { m.boxes[0].overflow = Overflow::Allow; }, false},
        {"pen colour", [](TemplateModel &m) { m.boxes[0].penColor = "#000001"; }, false},
        {"box turns", [](TemplateModel &m) { m.boxes[0].quarterTurns = 1; }, false},
        {"box height", [](TemplateModel &m) { m.boxes[0].rect.h = 40.01; }, false},
        {"align", [](TemplateModel &m) { m.boxes[0].paragraphs[0].align = Align::Right; }, false},
        {"gap ratio", [](TemplateModel &m) { m.boxes[0].paragraphs[0].gapBeforeRatio = 1.000002; }, false},
        {"span count", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans.pop_back(); }, false},
        {"span text", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[1].text = ";"; }, false},
        {"font family", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[1].fontFamily = "x"; }, false},
        {"font size", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[0].fontSizePt = 12.002; }, false},
        {"font size NaN", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[0].fontSizePt = kNaN; },
            false},
        {"object markup", [](TemplateModel &m) { m.objects[0].markup += " "; }, false},
        {"native width", [](TemplateModel &m) { m.objects[0].nativeW = 96.01; }, false},
        {"object x", [](TemplateModel &m) { m.objects[0].rect.x = 0.01; }, false},
        {"object turns", [](TemplateModel &m) { m.objects[0].quarterTurns = 2; }, false},
        {"one-pen colour", [](TemplateModel &m) { m.objects[0].onePenColor.reset(); }, false},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // A fresh copy per row keeps one change from leaking into the next.
        TemplateModel other = base;
        change.apply(other);
        EXPECT_EQ(modelsEquivalent(base, other, kTol, kTol), change.equivalent);
        // The swapped call catches a comparison that looks at one side only, for instance at an
        // optional value or list entry present in just one model.
        EXPECT_EQ(modelsEquivalent(other, base, kTol, kTol), change.equivalent);
    }
}

TEST(TemplateModelEquivalence, GapRatiosUseAFixedTolerance)
{
    TemplateModel a = sampleModel();
    TemplateModel b = a;
    b.boxes[0].paragraphs[0].gapBeforeRatio = 1.0000005;
    // Both passed tolerances are zero, yet a gap difference of 5e-7 is accepted. Below, 2e-6 is
    // refused although both are 1, so the bound lies between the two and does not depend on the
    // arguments.
    EXPECT_TRUE(modelsEquivalent(a, b, 0, 0));
    b.boxes[0].paragraphs[0].gapBeforeRatio = 1.000002;
    EXPECT_FALSE(modelsEquivalent(a, b, 1, 1));
}

TEST(TemplateModelEquivalence, BackgroundTexts)
{
    const Background a = parsedBackgroundOf(kSvg);
    // Same drawing as kSvg, but with single quotes, a comment, other whitespace and no
    // declaration.
    Background b
        = parsedBackgroundOf("<svg xmlns='http://www.w3.org/2000/svg' width='210mm'><!-- x --><g id='a'>"
                             "\n\t<path d='M0 0L10 10'/></g></svg>");
    EXPECT_TRUE(backgroundsEquivalent(a, b, kTol));
    // Declaration and layout are gone; the markup itself is kept.
    const std::string canonical = canonicalSvgText(a);
    EXPECT_TRUE(
        canonical.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\"><g id=\"a\"><path"))
        << canonical;
    EXPECT_EQ(canonical.find('\n'), std::string::npos);
    b.svgBytes
        = "<svg xmlns='http://www.w3.org/2000/svg' width='211mm'><g id='a'><path d='M0 0L10 10'/></g></svg>";
    EXPECT_FALSE(backgroundsEquivalent(a, b, kTol));

    // Unparsable texts compare byte for byte.
    const Background broken = parsedBackgroundOf("<svg><g></svg>");
    // The g element is not closed, so the canonical text falls back to the original bytes.
    EXPECT_EQ(canonicalSvgText(broken), broken.svgBytes);
    EXPECT_TRUE(backgroundsEquivalent(broken, parsedBackgroundOf("<svg><g></svg>"), kTol));
    // One space between tags is a difference here, though such layout is dropped from markup that
    // parses.
    EXPECT_FALSE(backgroundsEquivalent(broken, parsedBackgroundOf("<svg> <g></svg>"), kTol));
}
