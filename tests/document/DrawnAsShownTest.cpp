// Drawings of the kind designers send, opened and generated the way the
// window does it: what the program draws, read back from the file, is what a
// renderer shows, and what it leaves out is said.
#include "GenerationFixture.h"
#include "document/ControllerConcerns.h"
#include "rvtest/PenDownMoves.h"

#include <QFile>
#include <QUrl>

using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

constexpr double kTolerance = 0.05;  // millimetres

class DrawnAsShownTest : public GenerationFixture
{
protected:
    void SetUp() override
    {
        // A 100 mm page on 100 mm of paper without margins: the program's X is
        // the drawing's x and its Y is 100 - y.
        settings.setLinkMargins(false);
        settings.setSvgXoffset(0);
        settings.setSvgYoffset(0);
        settings.setSvgScale(1.0f);
        settings.setSvgRotation(0);
        settings.setPaperX(100.0f);
        settings.setPaperY(100.0f);
        settings.setXMargin(0.0f);
        settings.setXMarginRight(0.0f);
        settings.setYMargin(0.0f);
        settings.setYMarginBottom(0.0f);
        GenerationFixture::SetUp();
    }

    // Opens the fixture, gives each key its own tool and generates; the program's trace.
    PenDownTrace generate(const char *fixture)
    {
        const QString path = RV_TEST_DATA(QStringLiteral("drawn-as-shown/") + QLatin1String(fixture));
        const QString copy = folder.filePath(QLatin1String(fixture));
        QFile::copy(path, copy);
        EXPECT_TRUE(converter.loadDocument(QUrl::fromLocalFile(copy).toString()));
        const QStringList keys = converter.camodel()->keys();
        for (int i = 0; i < keys.size(); ++i)
            manager().createToolAssignment(keys[i], toolset()[i % toolset().size()]);
        EXPECT_EQ(converter.convertSvg(), 0);
        return penDownTrace(rv::test::readFileBytes(converter.outputFile()));
    }
};

struct Drawn
{
    const char *fixture;
    double length;
    QRectF box;  // in the program's coordinates
    int tools;
    std::uint8_t flags;
    const char *told;  // the status line's first words; empty: nothing told
};

TEST_F(DrawnAsShownTest, WhatIsDrawnIsWhatTheDrawingShows)
{
    const Drawn cases[] = {
        // One square in a group, styled by a child selector; the hidden one isn't drawn.
        {"style-hide-and-child.svg", 80.0, QRectF(QPointF(10, 70), QPointF(30, 90)), 1, 0, ""},
        // An at-rule before the rules is skipped; the rest applies.
        {"style-font-face-first.svg", 80.0, QRectF(QPointF(10, 70), QPointF(30, 90)), 1,
            rv::gcode::StyleRulesSkipped,
            "Style rules that can't be read were skipped; what they style is drawn without them: @font-face"},
        // Two 80 mm lines and a 14 mm rect; of the hidden group only the rect
        // that isn't its child is drawn (120 mm); the hover rule is skipped.
        {"style-illustrator.svg", 294.0, QRectF(QPointF(10, 10), QPointF(90, 90)), 2,
            rv::gcode::StyleRulesSkipped,
            "Style rules that can't be read were skipped; what they style is drawn without them: "
            ".cls-1:hover"},
        // One unpainted path, used in red and in blue: two tools.
        {"use-paint.svg", 80.0, QRectF(QPointF(10, 70), QPointF(50, 90)), 2, 0, ""},
        // A use of a use kept in defs draws the second square 40 mm on.
        {"use-of-use-in-defs.svg", 160.0, QRectF(QPointF(10, 70), QPointF(70, 90)), 1, 0, ""},
        {"unresolved-uses.svg", 80.0, QRectF(QPointF(10, 70), QPointF(30, 90)), 1,
            rv::gcode::ReferencesUnresolved,
            "References that can't be resolved draw nothing: #nowhere (missing), #loop (refers to itself)"},
        // The link's transform moves its square 40 mm.
        {"link-transform.svg", 80.0, QRectF(QPointF(50, 70), QPointF(70, 90)), 1, 0, ""},
        // Widths in em and ex are read against the font size: all four lines.
        {"stroke-width-em.svg", 400.0, QRectF(QPointF(0, 30), QPointF(100, 90)), 1, 0, ""},
        // The view box fills the 50 mm page, put on the paper's lower edge, by
        // slicing 25 mm off its top and bottom: only the square's sides show,
        // and what is cut is no warning.
        {"slice-view-box.svg", 100.0, QRectF(QPointF(10, 0), QPointF(90, 50)), 1, 0,
            "Parts of the drawing lie outside its page, where no viewer shows them, and are not drawn (220.0 "
            "mm)"},
        // Transparent strokes and what clip paths, masks, patterns and markers hold aren't drawn.
        {"invisible-paint-and-resources.svg", 80.0, QRectF(QPointF(10, 70), QPointF(30, 90)), 1, 0, ""},
    };
    for (const Drawn &c : cases) {
        SCOPED_TRACE(c.fixture);
        const PenDownTrace trace = generate(c.fixture);
        EXPECT_NEAR(trace.length, c.length, kTolerance);
        EXPECT_NEAR(trace.box.left(), c.box.left(), kTolerance);
        EXPECT_NEAR(trace.box.right(), c.box.right(), kTolerance);
        EXPECT_NEAR(trace.box.top(), c.box.top(), kTolerance);
        EXPECT_NEAR(trace.box.bottom(), c.box.bottom(), kTolerance);
        EXPECT_EQ(converter.lastNumPens(), c.tools);
        EXPECT_EQ(ControllerConcerns::generator(converter).resultFlags, c.flags);
        const QStringList told = converter.warningMessages();
        const QStringList sheet = converter.getGenerationErrors();
        if (*c.told == '\0') {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            EXPECT_TRUE(sheet.isEmpty()) << sheet.join('\n').toStdString();
            continue;
        }
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.first(), QString::fromUtf8(c.told));
        // The setup sheet warns only of what the drawing lost.
        if (c.flags != 0)
            EXPECT_EQ(sheet, QStringList {QString::fromUtf8(c.told) + QLatin1Char('\n')});
        else
            EXPECT_TRUE(sheet.isEmpty()) << sheet.join('\n').toStdString();
    }
}

}  // namespace
