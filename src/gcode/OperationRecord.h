#pragma once

#include <cstdint>
#include <string>

namespace rv::gcode {

// One operation of a run: made when the tool changes, filled in by the
// operation loop and the time estimate, read by the summary blocks.
struct OperationRecord
{
    std::int32_t number = 0;
    std::string groupName;
    std::string toolId;  // UUID text with braces
    std::int32_t toolNumber = 0;
    double drawnDistance = 0.0;  // pen-down millimetres
    double estimatedTime = 0.0;  // seconds
    std::string toolName;
    std::string groupLabel;
    std::string colorHex;  // "#RRGGBB"
    bool hasTool = false;
    // The tool's values at the start of the operation (0 without a tool).
    double refillDistance = 0.0;
    double xyFeedrate = 0.0;
    double xAccel = 0.0;
    double penUpHeight = 0.0;
    double setupBlockHeight = 0.0;
    double drawDepth = 0.0;
    double zOffset = 0.0;
    double zFeedrate = 0.0;
    double zAccel = 0.0;
    bool zAccelConfigurable = false;
    bool refillsByDistance = false;
    bool setupBlockApplies = false;
    bool pressureDepthModel = false;
    double installBaseZ = 0.0;
    double escapeMargin = 0.0;
    bool zGeometryOverridden = false;
    bool zCeilingWarning = false;
    double pressDepth = 0.0;
    double pressReach = 0.0;
    // The shape key the operation was opened with.
    std::string groupKey;
};

}  // namespace rv::gcode
