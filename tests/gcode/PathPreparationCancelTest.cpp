// A group's long preparation steps stop at a cancel: joining and ordering
// leave the paths as they were, the tool pass stops short.
#include "gcodecore/gcode/ToolPass.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"
#include "gcodecore/paths/PathOrder.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace rvsvgcore;

namespace {

// The tool pass test measures against this count: its full run must reach all 4000, its cancelled
// run must end below 2000.
constexpr std::size_t kStrokes = 4000;

// Strokes of 20 mm, alternately on two rows 50 mm apart, a micrometre between
// neighbours on a row: worth both joining and reordering.
ExtractionResult crowdedStrokes()
{
    ExtractionResult group;
    group.polyline = true;
    for (std::size_t i = 0; i < kStrokes; ++i) {
        const float y = static_cast<float>(i % 2) * 50.0f + static_cast<float>(i) * 0.001f;
        // Stroke 3, for example, lies at y = 50 + 0.003. Every stroke runs from x 0 to x 20, so
        // taking them in their first order means a long travel after each one, which gives the
        // ordering steps something to improve.
        group.pointLists.push_back({{0.0f, y, 20.0f, y}, false});
        // The index i ties the path to its point list, and layout() later reads it as the path's
        // identity.
        group.paths.push_back(makeWorkingPath(group.pointLists.back(), i));
    }
    return group;
}

// What the steps may change: the order, the links and the closed flags.
std::vector<std::tuple<uint64_t, int32_t, bool>> layout(const std::vector<WorkingPath> &paths)
{
    std::vector<std::tuple<uint64_t, int32_t, bool>> result;
    for (const WorkingPath &path : paths)
        result.emplace_back(path.pointList, path.link, path.closed);
    return result;
}

struct Step
{
    const char *name;
    // Works on the vector in place, so each run needs its own copy of the paths.
    std::function<void(std::vector<WorkingPath> &, const CancelFlag *)> run;
};

const Step kSteps[] = {
    {"join",
        [](std::vector<WorkingPath> &paths, const CancelFlag *cancel) {
            connectNearbyEnds(paths, {0.3f, true, cancel});
        }},
    {"tournament order",
        [](std::vector<WorkingPath> &paths, const CancelFlag *cancel) {
            PathOrderOptions options;
            options.mode = 1;
            options.allowReverse = true;
            options.cancel = cancel;
            optimizePathOrder(paths, options);
        }},
    {"heading-weighted order",
        [](std::vector<WorkingPath> &paths, const CancelFlag *cancel) {
            PathOrderOptions options;
            options.mode = 3;
            options.cancel = cancel;
            optimizePathOrder(paths, options);
        }},
};

}  // namespace

TEST(PathPreparationCancel, ACancelledStepLeavesThePathsAsTheyWere)
{
    const ExtractionResult group = crowdedStrokes();
    for (const Step &step : kSteps) {
        SCOPED_TRACE(step.name);
        const CancelFlag idle {false};
        std::vector<WorkingPath> done = group.paths;
        // The run with an idle flag is the control: a step that never changed anything would
        // otherwise pass the cancelled half below without proving a thing.
        step.run(done, &idle);
        EXPECT_NE(layout(done), layout(group.paths));

        // The flag is already set when the step begins, so the step has to notice it by itself;
        // nothing sets it from another thread midway.
        const CancelFlag cancelled {true};
        std::vector<WorkingPath> stopped = group.paths;
        step.run(stopped, &cancelled);
        EXPECT_EQ(layout(stopped), layout(group.paths));
    }
}

TEST(PathPreparationCancel, ACancelledToolPassStopsBetweenStrokes)
{
    const ExtractionResult group = crowdedStrokes();
    // Each call starts from a new GCodeState, so the second pass takes nothing over from the first
    // and the two differ in the cancel flag alone.
    const auto pass = [&group](const CancelFlag *cancel) {
        GCodeState state;
        return generateToolPass(group, SubdivisionParams {}, ToolParams {}, ToolPassConfig {}, RefillPlan {},
            0.01f, false, state, cancel);
    };
    const CancelFlag idle {false};
    EXPECT_EQ(pass(&idle).subpathCount, static_cast<std::int32_t>(kStrokes));

    const CancelFlag cancelled {true};
    const ToolPassResult stopped = pass(&cancelled);
    // The bound is loose on purpose of the check: it does not fix the stroke at which the pass
    // stops, only that fewer than 2000 strokes and less than 20 * 4000 / 2 = 40000 mm were drawn.
    EXPECT_LT(stopped.subpathCount, static_cast<std::int32_t>(kStrokes / 2));
    EXPECT_LT(stopped.drawnLength, 20.0 * kStrokes / 2);
}
