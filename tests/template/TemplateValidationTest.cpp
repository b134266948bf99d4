/*
 * Checks which template models are accepted and which message the first broken rule produces. The
 * table test applies one change at a time to a fresh valid model and compares the whole message.
 * The remaining tests cover object markup: validation replaces it in the model with its sanitized
 * form, and makeObjectFromMarkup builds a new object with the next free id without adding it to
 * the model.
 */
#include "template/TemplateValidation.h"
#include "template/MarkupSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace rv::tmpl;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a plain "less than zero" test would let it through. The
// cases using it make sure finiteness is checked as well.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TextBox box(const std::string &id)
{
    TextBox box;
    box.id = id;
    box.rect = {10, 10, 50, 20};
    box.paragraphs.push_back({Align::Left, 1.0, {{"Hello", "EMSAllure", 12}}});
    return box;
}

// The default markup has a bare id without the object's prefix, so validation has something to
// rewrite even in the valid model.
SvgObject object(const std::string &id, const std::string &markup = "<rect id='a' width='5' height='5'/>")
{
    SvgObject object;
    object.id = id;
    object.markup = markup;
    object.nativeW = 10;
    object.nativeH = 10;
    object.rect = {0, 0, 20, 20};
    return object;
}

TemplateModel validModel()
{
    TemplateModel model;
    model.page = {210, 297, 10, 10, 10, 10};
    // The two ids name the same number but differ as text. Both are accepted, so duplicates are
    // found by comparing the strings and not the digits.
    model.boxes = {box("rv-tb-1"), box("rv-tb-01")};
    model.objects = {object("rv-obj-1")};
    return model;
}

TEST(TemplateValidation, FirstViolationInOrder)
{
    using Change = std::function<void(TemplateModel &)>;
    struct Case
    {
        const char *what;
        Change change;
        const char *message;
    };
    // An empty message stands for a model that must pass. Accepted edge cases sit beside the
    // rejected ones to mark each limit, such as box width 0 against -1. The oversized markup is
    // 2097153 blanks, one more than 2 * 1024 * 1024.
    const Case cases[] = {
        {"valid", [](TemplateModel &) {}, ""},
        {"zero width before bad boxes",
            [](TemplateModel &m) {
                // Two rules are broken at once. The page message must win, which fixes the order
                // of the checks: page before boxes.
                m.page.widthMm = 0;
                m.boxes[0].id = "x";
            },
            "page size is not a positive finite number"},
        {"NaN height", [](TemplateModel &m) { m.page.heightMm = kNaN; },
            "page size is not a positive finite number"},
        {"zero margins of both signs and margins beyond the page",
            [](TemplateModel &m) {
                // Negative zero is not less than zero and so passes. The 500 mm margin on a 210 mm
                // page passes too, since margins are not compared with the page size.
                m.page.marginL = -0.0;
                m.page.marginT = 0;
                m.page.marginR = 500;
            },
            ""},
        {"negative margin", [](TemplateModel &m) { m.page.marginB = -0.001; },
            "page margin is negative or not finite"},
        {"infinite margin", [](TemplateModel &m) { m.page.marginT = kInf; },
            "page margin is negative or not finite"},
        {"half turn at half scale",
            [](TemplateModel &m) {
                // Equal negative diagonal entries are a half turn combined with a scale of 0.5, so
                // this counts as uniform. The offsets 40 and 7 are not restricted.
                m.background = Background {"<svg/>", {}, {}, {-0.5, 0, 0, -0.5, 40, 7}};
            },
            ""},
        {"shear",
            [](TemplateModel &m) {
                // The two axes are no longer perpendicular, so no turn and single scale can
                // produce this matrix.
                m.background = Background {"<svg/>", {}, {}, {1, 0, 0.5, 1, 0, 0}};
            },
            "background placement is not a uniform scale with quarter turns"},
        {"mirror",
            [](TemplateModel &m) {
                // Both axes keep length 1, but the determinant is -1. Comparing lengths alone
                // would accept this flip.
                m.background = Background {"<svg/>", {}, {}, {-1, 0, 0, 1, 0, 0}};
            },
            "background placement is not a uniform scale with quarter turns"},
        {"box id", [](TemplateModel &m) { m.boxes[1].id = "rv-tb-x"; },
            "box id 'rv-tb-x' is not rv-tb-<digits>"},
        {"duplicate box", [](TemplateModel &m) { m.boxes[1].id = "rv-tb-1"; }, "duplicate box id 'rv-tb-1'"},
        {"zero width box", [](TemplateModel &m) { m.boxes[0].rect.w = 0; }, ""},
        {"negative width box", [](TemplateModel &m) { m.boxes[0].rect.w = -1; },
            "box 'rv-tb-1' rect is negative or not finite"},
        {"infinite x", [](TemplateModel &m) { m.boxes[0].rect.x = -kInf; },
            "box 'rv-tb-1' rect is negative or not finite"},
        {"pen", [](TemplateModel &m) { m.boxes[0].penColor = "#00000"; },
            "box 'rv-tb-1' penColor is not #rrggbb"},
        {"turns -1", [](TemplateModel &m) { m.boxes[0].quarterTurns = -1; },
            "box 'rv-tb-1' quarterTurns is outside 0..3"},
        {"turns 4", [](TemplateModel &m) { m.boxes[0].quarterTurns = 4; },
            "box 'rv-tb-1' quarterTurns is outside 0..3"},
        {"gap", [](TemplateModel &m) { m.boxes[0].paragraphs[0].gapBeforeRatio = kNaN; },
            "box 'rv-tb-1' gap ratio is not finite"},
        {"font size", [](TemplateModel &m) { m.boxes[0].paragraphs[0].spans[0].fontSizePt = 0; },
            "box 'rv-tb-1' font size is not a positive finite number"},
        {"empty paragraphs and spans",
            [](TemplateModel &m) {
                // A box without paragraphs and a paragraph without spans are both valid, so code
                // that consumes a validated model has to cope with either.
                m.boxes[0].paragraphs.clear();
                m.boxes[1].paragraphs[0].spans.clear();
            },
            ""},
        {"box and object share a number", [](TemplateModel &m) { m.objects[0].id = "rv-obj-1"; }, ""},
        {"object id", [](TemplateModel &m) { m.objects[0].id = "rv-tb-9"; },
            "object id 'rv-tb-9' is not rv-obj-<digits>"},
        {"duplicate object", [](TemplateModel &m) { m.objects.push_back(object("rv-obj-1")); },
            "duplicate object id 'rv-obj-1'"},
        {"object rect", [](TemplateModel &m) { m.objects[0].rect.h = kNaN; },
            "object 'rv-obj-1' rect is negative or not finite"},
        {"object turns", [](TemplateModel &m) { m.objects[0].quarterTurns = 7; },
            "object 'rv-obj-1' quarterTurns is outside 0..3"},
        {"native size", [](TemplateModel &m) { m.objects[0].nativeW = kInf; },
            "object 'rv-obj-1' native size is not a positive finite number"},
        {"empty one-pen colour", [](TemplateModel &m) { m.objects[0].onePenColor = ""; },
            "object 'rv-obj-1' onePenColor is not #rrggbb"},
        {"one-pen colour", [](TemplateModel &m) { m.objects[0].onePenColor = "#A0b0C0"; }, ""},
        {"markup too large", [](TemplateModel &m) { m.objects[0].markup = std::string(2097153, ' '); },
            "object 'rv-obj-1' markup failed sanitizing: 2097153 bytes"},
        {"raster markup", [](TemplateModel &m) { m.objects[0].markup = "<image/>"; },
            "object 'rv-obj-1' markup failed sanitizing: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The model is built anew for each case because both the change and the validation modify
        // it.
        TemplateModel model = validModel();
        c.change(model);
        const ValidationResult result = validateTemplateModel(model);
        // Ties the flag to the text: ok is true exactly when no message is expected. Failures here
        // do not stop the loop, and the trace above names the case.
        EXPECT_EQ(result.ok, std::string(c.message).empty());
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(TemplateValidation, ObjectMarkupBecomesItsSanitizedForm)
{
    TemplateModel model = validModel();
    // Mixes content that must go, the script and the click handler, with an id carrying another
    // object's prefix. The id is moved to this object's own prefix, and the url reference has to
    // follow it or the fill would point nowhere.
    model.objects.push_back(
        object("rv-obj-2", "<script/><rect id='rv-obj-7-b' onclick='x()' fill='url(#rv-obj-7-b)'/>"));
    ASSERT_TRUE(validateTemplateModel(model).ok);
    for (const SvgObject &item : model.objects) {
        // Sanitizing the stored markup again must change nothing. The Reject policy makes this
        // stricter: an id still carrying a foreign prefix would be refused this time instead of
        // renamed.
        const SanitizeResult again = sanitizeComposedObject(
            item.markup, item.id, item.nativeW, item.nativeH, ForeignIdPolicy::Reject, kObjectMarkupLimits);
        EXPECT_EQ(again.markup, item.markup);
    }
    EXPECT_EQ(model.objects[0].markup, "<rect id=\"rv-obj-1-a\" width=\"5\" height=\"5\"/>");
    EXPECT_EQ(model.objects[1].markup, "<rect id=\"rv-obj-2-b\" fill=\"url(#rv-obj-2-b)\"/>");
}

TEST(TemplateValidation, ObjectsFromMarkupTakeTheNextId)
{
    TemplateModel model = validModel();
    // Leaves a gap between 1 and 4. The expected 5 shows that neither the gap nor the object count
    // decides the new number.
    model.objects = {object("rv-obj-1"), object("rv-obj-4")};
    // Starts at a value other than 0, so the check below proves that success is really written
    // through the pointer.
    int status = -1;
    const std::optional<SvgObject> made = makeObjectFromMarkup(
        model, "<svg viewBox='0 0 40 30'><rect id='r' width='4' height='3'/></svg>", {1, 2, 3, 4}, &status);
    ASSERT_TRUE(made);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(made->id, "rv-obj-5");
    // The svg root turns into a plain group and its viewBox size moves into the native size, 40 by
    // 30. The id gets the prefix of the newly chosen object id.
    EXPECT_EQ(made->markup, "<g><rect id=\"rv-obj-5-r\" width=\"4\" height=\"3\"/></g>");
    EXPECT_EQ(made->nativeW, 40);
    EXPECT_EQ(made->nativeH, 30);
    EXPECT_EQ(made->rect.h, 4);
    EXPECT_EQ(made->quarterTurns, 0);
    EXPECT_FALSE(made->onePenColor);
    // The model is only read to pick the id. Adding the object is left to the caller, and a second
    // call before that would see the same ids.
    EXPECT_EQ(model.objects.size(), 2u);

    // On failure no object is returned and the status carries the sanitizer's reason as an
    // integer.
    EXPECT_FALSE(makeObjectFromMarkup(model, "<svg viewBox='0 0 4 4'><image/></svg>", {}, &status));
    EXPECT_EQ(status, static_cast<int>(SanitizeStatus::RasterImage));
    // The status pointer may be left out, in which case the empty result is the only sign of
    // failure.
    EXPECT_FALSE(makeObjectFromMarkup(model, "<svg", {}));
}

}  // namespace
