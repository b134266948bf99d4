// Drawings whose clones sit in transformed groups, copy whole groups or copy
// other clones, taken through the real parse and the whole generation and
// read back from the program.
#include "GCodeTestFolder.h"
#include "GeneratorFixture.h"
#include "StandaloneGeneration.h"
#include "rvtest/PenDownMoves.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace fs = std::filesystem;
using rv::test::StandaloneGeneration;

TEST(UseCopyGeneration, CopiesAreDrawnWhereTheDrawingShowsThem)
{
    struct Case
    {
        const char *file;
        double length;
        double box[4];  // machine 2 turns the page's y upside down
    };
    const Case cases[] = {
        // Clone in a layer shifted up by 20, clone of a shape in a group shifted by (50, 50).
        {"clone-in-shifted-layer.svg", 80.0, {10, 10, 80, 80}},
        // A group of two 20 mm strokes drawn twice, 50 mm apart.
        {"use-of-group.svg", 80.0, {10, 30, 30, 90}},
        // A 10 mm stroke, a clone, a clone of that, and a clone of the last.
        {"use-of-use.svg", 40.0, {10, 70, 60, 90}},
    };
    const fs::path folder = rv::test::freshTestFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        StandaloneGeneration driver(2);
        ASSERT_TRUE(driver.loadSvgFile(QStringLiteral(RV_TEST_DATA_DIR "/use-copies/") + c.file));
        const fs::path output = folder / "out.gcode";
        ASSERT_EQ(driver.generate(output.string()), rv::gcode::GCodeGenerator::kDone);
        EXPECT_EQ(driver.document->flags
                & (rvsvgcore::NSVG_FLAG_UNRESOLVED_REFERENCE | rvsvgcore::NSVG_FLAG_REFERENCE_CYCLE
                    | rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED),
            0);
        const PenDownTrace drawn = penDownTrace(QByteArray::fromStdString(rv::test::readText(output)));
        EXPECT_NEAR(drawn.length, c.length, 1e-3);
        const double box[4] = {drawn.box.left(), drawn.box.top(), drawn.box.right(), drawn.box.bottom()};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1e-3) << i;
    }
}
