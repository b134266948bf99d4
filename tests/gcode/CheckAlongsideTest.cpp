// The tool passes' text checked, written and estimated on worker threads, and
// the next groups' paths prepared, while the run goes on: the same files,
// report and estimate as on one thread, and failures and cancels that end the
// run as they do there.
#include "GCodeTestFolder.h"
#include "StandaloneGeneration.h"
#include "gcodecore/gcode/ToolPass.h"
#include "rvtest/FileSizeLimit.h"
#include "tools/IRvToolLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using rv::test::folderEntries;
using rv::test::readText;
using rv::test::StandaloneGeneration;
using testing::ElementsAre;

namespace {

// Short zig-zags in three colours spread over `width` × 300 mm, from a fixed
// sequence: about 130 kB of G-code per thousand strokes. The colours follow
// one another as the pattern gives them.
std::string zigZagDrawing(int strokes, int width, const std::vector<int> &colourPattern = {0, 1, 2})
{
    const char *const colours[] = {"#000000", "#d02020", "#2040c0"};
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width)
        + "mm\" height=\"300mm\" viewBox=\"0 0 " + std::to_string(width) + " 300\">";
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < strokes; ++i) {
        const int colour = colourPattern[static_cast<std::size_t>(i) % colourPattern.size()];
        svg += "<path fill=\"none\" stroke=\"" + std::string(colours[colour]) + "\" d=\"M"
            + std::to_string(5 + next(static_cast<std::uint32_t>(width - 10))) + "."
            + std::to_string(next(10)) + " " + std::to_string(5 + next(290)) + "." + std::to_string(next(10));
        for (int k = 0; k < 4; ++k)
            svg += " l" + std::to_string(1 + next(4)) + ".2 " + (k % 2 ? "-" : "") + std::to_string(next(3))
                + ".7";
        svg += "\"/>";
    }
    return svg + "</svg>";
}

struct Outcome
{
    int result = 0;
    std::uint16_t flags = 0;
    std::string errorText;
    std::map<std::string, std::string> files;
    std::vector<double> times;
    std::vector<double> drawn;
    double travel = 0.0;
};

// Paper and travel wide enough for the drawing, pinned header clock.
void placeWide(rv::gcode::GenerationSettings &s, float width)
{
    s.paperWidth = width;
    s.paperHeight = 300.0f;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 0.0f;
    s.paperXmax = width + 100.0f;
    s.paperYmax = 400.0f;
    s.updateDrawableSize();
}

// Cancels, from another thread as the interface would, once the run holds
// `operations` operations and reads a refill plan: that operation's pass is
// about to be written, the ones before went to the workers.
class CancellingLibrary : public rv::tools::IRvToolLibrary
{
public:
    CancellingLibrary(
        rv::tools::IRvToolLibrary &library, rv::gcode::GCodeGenerator &generator, std::size_t operations)
        : m_library(library)
        , m_generator(generator)
        , m_operations(operations)
    { }
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override
    {
        return m_library.toolAssignmentManager();
    }
    rv::tools::RvTool *getToolByID(const QString &id) override { return m_library.getToolByID(id); }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override
    {
        if (m_generator.operations.size() == m_operations)
            std::thread([this] { m_generator.cancelRequested = true; }).join();
        return m_library.getSelectedPalette();
    }

private:
    rv::tools::IRvToolLibrary &m_library;
    rv::gcode::GCodeGenerator &m_generator;
    std::size_t m_operations;
};

class CheckAlongside : public testing::Test
{
protected:
    // `preparedAhead`: the least shapes of a group prepared on a helper thread.
    Outcome generate(bool alongside, const std::function<void(rv::gcode::GenerationSettings &)> &adjust,
        std::size_t preparedAhead = 0)
    {
        const fs::path folder = rv::test::freshTestFolder() / (alongside ? "alongside" : "one-thread");
        fs::create_directories(folder);
        driver.generator.useWorkerThreads = alongside;
        driver.generator.shapesPreparedAhead = preparedAhead;
        driver.generator.wallClock = [] { return std::time_t {1'750'000'000}; };
        Outcome outcome;
        outcome.result
            = driver.generate((folder / "out.gcode").string(), [&](rv::gcode::GenerationSettings &s) {
                  s.splitFolder = (folder / "split").string();
                  adjust(s);
              });
        outcome.flags = driver.generator.resultFlags;
        outcome.errorText = driver.generator.errorText;
        for (const fs::path &where : {folder, folder / "split"}) {
            if (!fs::exists(where))
                continue;
            for (const std::string &name : folderEntries(where)) {
                if (fs::is_regular_file(where / name))
                    outcome.files[name] = readText(where / name);
            }
        }
        for (const rv::gcode::OperationRecord &operation : driver.generator.operations) {
            outcome.times.push_back(operation.estimatedTime);
            outcome.drawn.push_back(operation.drawnDistance);
        }
        outcome.travel = driver.generator.totalTravelDistance;
        return outcome;
    }

    StandaloneGeneration driver {2};
};

TEST_F(CheckAlongside, WritesWhatOneThreadWrites)
{
    struct Case
    {
        const char *name;
        int width;
        bool split;
        bool beyondTravel;
        std::vector<int> colourPattern = {0, 1, 2};
        std::size_t preparedAhead = 0;
        bool sortByY = false;
        int strokes = 20'000;
    };
    // 1000 mm wide on a machine of 915 mm travel: the checker reports moves beyond it.
    // Groups of 12000, 2000 and 6000 strokes: the third is prepared ahead, the second not.
    const Case cases[] = {
        {"main file", 400, false, false},
        {"split files", 400, true, false},
        {"beyond the travel", 1000, false, true},
        {"a small group between large ones", 400, false, false, {0, 0, 0, 0, 0, 0, 1, 2, 2, 2}, 4000},
        // Sorted by height the colours alternate: hundreds of groups, each prepared ahead.
        {"many small groups", 400, false, false, {0, 1, 2}, 0, true, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver.loadSvgText(zigZagDrawing(c.strokes, c.width, c.colourPattern)));
        const auto adjust = [&c](rv::gcode::GenerationSettings &s) {
            placeWide(s, static_cast<float>(c.width));
            s.splitByToolset = c.split;
            s.sortByY = c.sortByY;
        };
        const Outcome alone = generate(false, adjust, c.preparedAhead);
        const Outcome alongside = generate(true, adjust, c.preparedAhead);
        ASSERT_EQ(alone.result, rv::gcode::GCodeGenerator::kDone);
        EXPECT_EQ((alone.flags & rv::gcode::TravelLimitExceeded) != 0, c.beyondTravel);
        // More pieces than a worker holds at once; the drawing of many groups is kept short.
        if (!c.sortByY)
            ASSERT_GT(alone.files.at("out.gcode").size(),
                rv::gcode::OutputWorker::kMaxPieces * rvsvgcore::kPassPieceBytes);
        EXPECT_EQ(alongside.result, alone.result);
        EXPECT_EQ(alongside.flags, alone.flags);
        EXPECT_EQ(alongside.errorText, alone.errorText);
        EXPECT_EQ(alongside.files, alone.files);
        EXPECT_EQ(alongside.times, alone.times);
        EXPECT_EQ(alongside.drawn, alone.drawn);
        EXPECT_EQ(alongside.travel, alone.travel);
    }
}

// A disk that fills in the middle of a pass ends the run with the first failed
// write's message; a cancel while the workers hold a group's text ends it as
// cancelled. Either way no part of the program reaches the output path.
TEST_F(CheckAlongside, AFailedWriteOrACancelMidRunEndsItAsOnOneThread)
{
    ASSERT_TRUE(driver.loadSvgText(zigZagDrawing(15'000, 400)));
    for (const bool cancel : {false, true}) {
        for (const bool alongside : {false, true}) {
            SCOPED_TRACE(
                std::string(cancel ? "cancel, " : "full disk, ") + (alongside ? "alongside" : "one thread"));
            const fs::path folder = rv::test::freshTestFolder();
            const fs::path target = folder / "out.gcode";
            rv::test::writeText(target, "good old program\n");
            CancellingLibrary cancelling(*driver.library, driver.generator, 2);
            rv::gcode::GCodeGenerator &generator = driver.generator;
            generator.reset();
            generator.settings = driver.makeSettings(target.string());
            placeWide(generator.settings, 400.0f);
            generator.useWorkerThreads = alongside;
            generator.shapesPreparedAhead = 0;
            generator.toolLibrary
                = cancel ? static_cast<rv::tools::IRvToolLibrary *>(&cancelling) : driver.library.get();
            generator.takeDocument(driver.document);

            std::optional<rv::test::FileSizeLimit> fullDisk;
            if (!cancel)
                fullDisk.emplace(5 * rvsvgcore::kPassPieceBytes);
            const int result = generator.run();
            fullDisk.reset();
            if (cancel) {
                EXPECT_EQ(result, rv::gcode::GCodeGenerator::kCancelled);
                EXPECT_EQ(generator.operations.size(), 2u);
                EXPECT_TRUE(generator.errorText.empty());
            } else {
                EXPECT_EQ(result, rv::gcode::GCodeGenerator::kNotRun);
                EXPECT_EQ(generator.errorText, "Could not write " + target.string() + ": File too large");
            }
            EXPECT_EQ(readText(target), "good old program\n");
            EXPECT_THAT(folderEntries(folder), ElementsAre("out.gcode"));
        }
    }
}

}  // namespace
