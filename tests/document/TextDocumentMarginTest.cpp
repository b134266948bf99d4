// A text document is set inside the page margins: its strokes, where the
// preview places them on the paper, stay within the margin box.
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"

namespace {

constexpr float kPaperW = 210;
constexpr float kPaperH = 297;

struct PaperBox
{
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
};

class TextDocumentMarginTest : public TextDocumentFixture
{
protected:
    // The extent of the preview's strokes on the paper, in millimetres from
    // its top left corner. Curves keep the document's own frame (y down);
    // the preview stands the document, scaled by s, on the paper's foot and
    // moves it by the offsets (dx right, dy up), rotation 0.
    PaperBox strokesOnPaper() const
    {
        const double s = settings.svgScale();
        const double h = converter.loadedFileHeight();
        PaperBox box;
        for (const rv::renderer::CurveVertex &curve : live.curves) {
            for (const rv::renderer::CurvePoint &p :
                {curve.controlPoint0, curve.controlPoint1, curve.controlPoint2, curve.controlPoint3}) {
                const double x = s * p.x + settings.svgXoffset();
                const double y = kPaperH - s * (h - p.y) - settings.svgYoffset();
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }
};

QByteArray linesOfText(int lines)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += "The quick brown fox jumps over the lazy dog and keeps running far along the line.\n";
    return text;
}

TEST_F(TextDocumentMarginTest, StrokesStayInsideTheMargins)
{
    struct Case
    {
        const char *name;
        float left, top, right, bottom;
        bool center, fit;
        int lines;
        int overflow;  // 1 hides what does not fit, 2 and 3 scale the text down
    };
    const Case cases[] = {
        {"even", 20, 20, 20, 20, false, false, 6, 0},
        {"uneven", 35, 15, 10, 60, false, false, 6, 0},
        {"centred and fitted", 35, 15, 10, 60, true, true, 6, 0},
        {"more than fits, hidden", 25, 40, 25, 80, false, false, 80, 1},
        {"more than fits, hidden and centred", 25, 40, 25, 80, true, false, 80, 1},
        {"more than fits, scaled down", 25, 40, 25, 80, false, false, 80, 2},
        {"more than fits, scaled to fit", 25, 40, 25, 80, true, true, 80, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setPaperX(kPaperW);
        settings.setPaperY(kPaperH);
        settings.setLinkMargins(false);
        settings.setXMargin(c.left);
        settings.setYMargin(c.top);
        settings.setXMarginRight(c.right);
        settings.setYMarginBottom(c.bottom);
        settings.setCenterOnMaterial(c.center);
        settings.setScaleToMaterial(c.fit);
        settings.setTextOverflow(c.overflow);
        // A quarter turn left by an earlier document does not carry over.
        settings.setSvgRotation(1);

        ASSERT_TRUE(converter.loadDocument(write(QStringLiteral("page.txt"), linesOfText(c.lines))));
        ASSERT_FALSE(live.curves.empty());
        ASSERT_EQ(settings.svgRotation(), 0);

        const PaperBox box = strokesOnPaper();
        constexpr double kSlack = 0.01;
        EXPECT_GE(box.left, c.left - kSlack);
        EXPECT_GE(box.top, c.top - kSlack);
        EXPECT_LE(box.right, kPaperW - c.right + kSlack);
        EXPECT_LE(box.bottom, kPaperH - c.bottom + kSlack);
        if (!c.center) {
            // Set from the box's top left corner, not somewhere inside it.
            EXPECT_LT(box.left, c.left + 5);
            EXPECT_LT(box.top, c.top + 10);
        }
    }
}

}  // namespace
