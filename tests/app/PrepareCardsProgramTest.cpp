// The real program's paper and artwork cards, typed into and clicked with
// xdotool: the settings they write are read back from the INI store after
// quitting, and the saved program and a grab of the window show the
// placement they give.
#include <QRegularExpression>

#include "DrawnOutput.h"
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

// A red frame well inside a 100 x 50 mm drawing.
const QByteArray kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                            "viewBox=\"0 0 100 50\"><path d=\"M10 10 H90 V40 H10 Z\" stroke=\"#ff0000\" "
                            "fill=\"none\"/></svg>";

// Centres of the cards' controls in the real program's window, with one
// card open at a time: the paper card, then the artwork card.
struct Spot
{
    int x, y;
};
constexpr Spot kStandardSizes {418, 211};
constexpr Spot kLeftMargin {463, 390};
constexpr Spot kScale {463, 268};
constexpr Spot kXOffset {463, 314};

class PrepareCardsProgramTest : public RunningProgramFixture
{
protected:
    void SetUp() override
    {
        RunningProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rv::settings::JSettings settings;
        settings.setCardToolsOpen(false);
        settings.setCardPaperOpen(false);
        settings.setCardArtworkOpen(true);
        settings.setCardSamplesOpen(false);
        settings.setShowPlotter(false);
        settings.setShowPreviewAxes(false);
        settings.setLinkMargins(false);
        // Margin lines are red too: at 0 they lie on the paper's edge.
        settings.setXMargin(0);
        settings.setXMarginRight(0);
        settings.setYMargin(0);
        settings.setYMarginBottom(0);
        settings.setSvgScale(1.0f);
        settings.setSvgXoffset(0);
        settings.setSvgYoffset(0);
        settings.setUnitsInMM(true);
        settings.sync();
    }

    QString window() const { return xServer.focusWindowOf(m_pid, kWindowTitle); }

    void clickAt(Spot spot)
    {
        xdotool({"mousemove", "--window", window(), QString::number(spot.x), QString::number(spot.y), "click",
            "1"});
    }

    // Types into a field and finishes the edit with Return.
    void typeInto(Spot field, const QString &text)
    {
        clickAt(field);
        xdotool({"key", "--delay", "100", "ctrl+a"});
        xdotool({"type", "--delay", "50", text});
        xdotool({"key", "--delay", "100", "Return"});
    }

    void start(const QString &name)
    {
        const QString path = folder.filePath(name);
        writeFileBytes(path, kDrawing);
        startProgram(program, {path});
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
            << sessionLog().toStdString();
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
    }

    // The red strokes of the preview, right of the controls column (whose
    // tool swatches are red too).
    QRect strokesOnScreen()
    {
        constexpr int kPreviewLeft = 570;
        QRect found;
        (void)waitFor(
            [&] {
                const QImage grab = xServer.grabWindow(window());
                return (found = redBounds(grab, grab.rect().adjusted(kPreviewLeft, 0, 0, 0))).isValid();
            },
            10000);
        return found;
    }

    QProcess program;
};

// A typed scale of 50 % and an X offset of 20 mm are stored, and reach the
// saved program (the 80 mm frame drawn 40 mm wide) and the window.
TEST_F(PrepareCardsProgramTest, TypedPlacementReachesSettingsProgramAndWindow)
{
    ASSERT_NO_FATAL_FAILURE(start("drawing.svg"));
    const QRect before = strokesOnScreen();
    ASSERT_TRUE(before.isValid()) << "no strokes in the window";

    typeInto(kScale, "50");
    ASSERT_TRUE(waitFor([] { return rv::settings::JSettings().svgScale() == 0.5f; }, 10000))
        << "the typed scale";
    typeInto(kXOffset, "20");
    ASSERT_TRUE(waitFor([] { return rv::settings::JSettings().svgXoffset() == 20.0f; }, 10000))
        << "the typed offset";

    // Half as wide, its left edge 20 mm (and what the halving moved) further right.
    QRect after;
    EXPECT_TRUE(waitFor(
        [&] {
            after = strokesOnScreen();
            return std::abs(after.width() - before.width() / 2.0) <= 3 && after.left() > before.left();
        },
        10000))
        << after.x() << " " << after.width() << " from " << before.x() << " " << before.width();

    ASSERT_NO_FATAL_FAILURE(saveGCodeThroughDialog("placed.gcode"));
    const QByteArray placed = readFileBytes(folder.filePath("placed.gcode"));
    EXPECT_TRUE(placed.contains(";   Artwork scale: 50 %")) << placed.left(3000).toStdString();
    const auto [low, high] = penDownXRange(placed);
    EXPECT_NEAR(high - low, 40.0, 0.05);
    EXPECT_GE(low, 20.0);

    terminate(program);
    rv::settings::JSettings stored;
    EXPECT_FLOAT_EQ(stored.svgScale(), 0.5f);
    EXPECT_FLOAT_EQ(stored.svgXoffset(), 20.0f);
}

// "ISO A4 - 210 × 297 mm" chosen with the keyboard in the standard sizes
// becomes the paper, and the saved program names the media size; a typed
// margin is kept.
TEST_F(PrepareCardsProgramTest, AStandardSizeBecomesThePaper)
{
    {
        rv::settings::JSettings settings;
        settings.setCardPaperOpen(true);
        settings.setCardArtworkOpen(false);
    }
    ASSERT_NO_FATAL_FAILURE(start("drawing.svg"));
    typeInto(kLeftMargin, "17");
    // A click opens the list; Escape closes it and leaves the box focused,
    // where the arrow keys pick: the Canvero 1824 lists ISO A4 seventh.
    clickAt(kStandardSizes);
    xdotool({"key", "--delay", "200", "Escape"});
    for (int i = 0; i < 10; ++i)
        xdotool({"key", "--delay", "60", "Up"});
    for (int i = 0; i < 6; ++i)
        xdotool({"key", "--delay", "60", "Down"});
    ASSERT_TRUE(waitFor([] { return rv::settings::JSettings().paperXuser() == 210.0f; }, 10000));

    ASSERT_NO_FATAL_FAILURE(saveGCodeThroughDialog("a4.gcode"));
    const QString written = QString::fromUtf8(readFileBytes(folder.filePath("a4.gcode")));
    const QRegularExpression media(
        QStringLiteral("^; Media Size: .*210.*297"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(media.match(written).hasMatch()) << written.left(2000).toStdString();
    terminate(program);
    rv::settings::JSettings stored;
    EXPECT_FLOAT_EQ(stored.paperXuser(), 210.0f);
    EXPECT_FLOAT_EQ(stored.paperYuser(), 297.0f);
    EXPECT_FLOAT_EQ(stored.xMargin(), 17.0f);
}

}  // namespace
