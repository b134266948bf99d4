// Drawings whose look depends on the root's view box fit, on a style sheet or
// on coordinates far beyond the page, taken through the real parse and the
// whole generation and read back from the program.
#include "GCodeTestFolder.h"
#include "StandaloneGeneration.h"
#include "rvtest/PenDownMoves.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace fs = std::filesystem;
using rv::test::StandaloneGeneration;

namespace {

struct Drawn
{
    double length;
    double box[4];  // left, top, right, bottom; machine 2 turns the page's y upside down
};

// Generates the fixture on machine 2 and checks what the pen draws.
void expectDrawn(
    StandaloneGeneration &driver, const QString &fixture, const Drawn &expected, double tolerance = 1e-3)
{
    SCOPED_TRACE(fixture.toStdString());
    ASSERT_TRUE(driver.loadSvgFile(QStringLiteral(RV_TEST_DATA_DIR "/") + fixture));
    const fs::path output = rv::test::freshTestFolder() / "out.gcode";
    ASSERT_EQ(driver.generate(output.string()), rv::gcode::GCodeGenerator::kDone);
    const PenDownTrace drawn = penDownTrace(QByteArray::fromStdString(rv::test::readText(output)));
    EXPECT_NEAR(drawn.length, expected.length, tolerance);
    const double box[4] = {drawn.box.left(), drawn.box.top(), drawn.box.right(), drawn.box.bottom()};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box[i], expected.box[i], tolerance) << i;
}

}  // namespace

// A 100 x 100 view box on a 100 x 50 mm page: a square outline with a line
// across its middle.
TEST(DrawingFidelity, TheRootViewBoxKeepsItsProportionsUnlessToldNot)
{
    struct Case
    {
        const char *file;
        Drawn drawn;
    };
    const Case cases[] = {
        // Scaled by a half and centred: a 50 mm square and a 50 mm line.
        {"default.svg", {250.0, {25, 0, 75, 50}}},
        {"x-min.svg", {250.0, {0, 0, 50, 50}}},
        {"x-max.svg", {250.0, {50, 0, 100, 50}}},
        // Stretched to the page: a 100 x 50 mm rectangle and a 100 mm line.
        {"none.svg", {400.0, {0, 0, 100, 50}}},
    };
    for (const Case &c : cases) {
        StandaloneGeneration driver(2);
        expectDrawn(driver, QStringLiteral("root-aspect/") + c.file, c.drawn);
    }
}

// An exported drawing whose paint and visibility come from its internal style
// sheet: a red 80 mm line and a blue 40 mm one drawn with two pens; a line
// hidden by class and one hidden by id are not drawn.
TEST(DrawingFidelity, TheStyleSheetGivesPaintToolsAndVisibility)
{
    StandaloneGeneration driver(2);
    expectDrawn(driver, QStringLiteral("style-sheets/classes-and-ids.svg"), {120.0, {10, 50, 90, 90}});
    ASSERT_TRUE(driver.document);
    EXPECT_EQ(driver.document->strokeColors->size(), 2u);
}

// Lines and a curve reaching millions of millimetres beyond a 100 mm page:
// the part on the page is cut where the drawing crosses its edges.
TEST(DrawingFidelity, HugeCoordinatesAreCutAtThePageEdge)
{
    struct Case
    {
        const char *file;
        Drawn drawn;
    };
    const Case cases[] = {
        {"diagonal-1e7.svg", {141.42136, {0, 0, 100, 100}}},
        {"diagonal-1e9.svg", {141.42136, {0, 0, 100, 100}}},
        // Leans by 20 mm over 20 km: 0.1 µm across the page.
        {"steep-1e7.svg", {100.0, {50, 0, 50.0001, 100}}},
        // A straight cubic from -1e9 to 1e9 at y = 30.
        {"curve-1e9.svg", {100.0, {0, 70, 100, 70}}},
    };
    for (const Case &c : cases) {
        StandaloneGeneration driver(2);
        expectDrawn(driver, QStringLiteral("huge-coordinates/") + c.file, c.drawn, 0.01);
    }
}
