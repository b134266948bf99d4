// Drawings whose clones sit in transformed groups, copy whole groups or copy
// other clones, taken through the real parse and the whole generation and
// read back from the program.
#include "GCodeTestFolder.h"
#include "GenerationDriver.h"
#include "GeneratorFixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using rv::test::GenerationDriver;

namespace {

// Pen-down length and the box of what the pen touched, in machine millimetres.
struct Drawn
{
    double length = 0.0;
    double box[4] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};

    void touch(double x, double y)
    {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
};

// The pen goes down with a G1 move in Z and up with a G0 one; only straight
// moves are written for these drawings.
Drawn readBack(const std::string &program)
{
    Drawn drawn;
    double x = 0.0;
    double y = 0.0;
    bool down = false;
    for (const std::string &line : rv::test::splitLines(program)) {
        if (line.empty() || line.front() == '(' || line.front() == ';' || line.rfind("G53", 0) == 0)
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        const bool rapid = word == "G0";
        if (!rapid && word != "G1")
            continue;
        double nextX = x;
        double nextY = y;
        bool movesZ = false;
        while (in >> word) {
            if (word.front() == 'X')
                nextX = std::stod(word.substr(1));
            else if (word.front() == 'Y')
                nextY = std::stod(word.substr(1));
            else if (word.front() == 'Z')
                movesZ = true;
        }
        if (movesZ) {
            down = !rapid;
            if (down)
                drawn.touch(x, y);
        } else if (down) {
            drawn.length += std::hypot(nextX - x, nextY - y);
            drawn.touch(nextX, nextY);
        }
        x = nextX;
        y = nextY;
    }
    return drawn;
}

}  // namespace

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
        GenerationDriver driver(2);
        ASSERT_TRUE(driver.loadSvgFile(QStringLiteral(RV_TEST_DATA_DIR "/use-copies/") + c.file));
        const fs::path output = folder / "out.gcode";
        ASSERT_EQ(driver.generate(output.string()), GCodeGenerator::kDone);
        EXPECT_EQ(driver.document->flags
                & (NSVG_FLAG_UNRESOLVED_REFERENCE | NSVG_FLAG_REFERENCE_CYCLE
                    | NSVG_FLAG_DEPTH_LIMIT_REACHED),
            0);
        const Drawn drawn = readBack(rv::test::readText(output));
        EXPECT_NEAR(drawn.length, c.length, 1e-3);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(drawn.box[i], c.box[i], 1e-3) << i;
    }
}
