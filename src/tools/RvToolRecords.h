#pragma once

#include <QList>
#include <QMap>
#include <QUuid>

#include <cstddef>
#include <limits>

namespace rv::tools {

// An edit copy that stands for several tools marks a numeric field whose
// values differ with a value below this threshold (the panels write
// kVariousValue). Clamps let such values through and copyFrom skips them.
inline constexpr double kVariousThreshold = -999000.0;
inline constexpr float kVariousValue = -999999.0f;

constexpr bool isVariousValue(double value)
{
    return value < kVariousThreshold;
}

// Where a macro action takes its Z from.
namespace MacroZSource {
inline constexpr int Own = 0;  // the action's own custom Z
inline constexpr int Water = 1;  // the water dish
inline constexpr int Paint = 2;  // the paint pan
}  // namespace MacroZSource

namespace RefillMode {
inline constexpr int NoRefills = 0;
inline constexpr int ByDistance = 1;
inline constexpr int ByStroke = 2;
}  // namespace RefillMode

// The machine's pressure-depth geometry, stamped on every tool by the tool
// library. The float limits mean "no limit" on other machines.
struct PressureDepthGeometry
{
    bool pressureDepthModel = false;
    float installBaseZ = 0.0f;
    float escapeMargin = 0.0f;
    float escapeLimit = std::numeric_limits<float>::max();
    bool zGeometryOverridden = false;

    // Exact comparison: a NaN member never compares equal.
    bool operator==(const PressureDepthGeometry &) const = default;
};

// How fast a tool's longest fast Z move gets on a machine, against the
// limits above which long Z moves can lose steps. Units mm, mm/min, mm/s².
struct LongZMoveAnalysis
{
    bool warn = false;
    double reachedFeed = 0.0;
    double longestFastMove = 0.0;
    int zAccelUsed = 0;
    int feedLimit = 0;
    int accelLimit = 0;
};

// The palette wells a tool visits for one palette, as 1-based location
// numbers in visiting order; a number may repeat.
struct PaletteMacroLocations
{
    QList<size_t> preRefillLocations;
    QList<size_t> refillLocations;
    QList<size_t> postRefillLocations;
    QList<size_t> primeLocations;

    bool operator==(const PaletteMacroLocations &) const = default;
};

// Keyed by palette UUID; implicitly shared, so copying a tool's map is cheap
// and the copies part on the first change.
using PaletteMacroLocationMap = QMap<QUuid, PaletteMacroLocations>;

}  // namespace rv::tools
