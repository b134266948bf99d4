#pragma once

#include "settings/MachineID.h"
#include "tools/RvTool.h"

// A Scriveno 85 pen as the editor benchmarks edit it: the pressure-depth
// head, fast Z moves that can lose steps, and soft touchdown and lift.
inline void setUpPressureDepthPen(rv::tools::RvTool &tool)
{
    tool.setMachineID(rv::settings::Machine::Scriveno85);
    tool.setMachineZMax(6.0f);
    rv::tools::PressureDepthGeometry geometry;
    geometry.pressureDepthModel = true;
    geometry.installBaseZ = 2.0f;
    geometry.escapeMargin = 0.75f;
    geometry.escapeLimit = 5.0f;
    tool.setPressureDepthGeometry(geometry);
    tool.setPenUpHeight(1.5f);
    tool.setZFeedrate(20000.0);
    tool.setZAccel(20000);
    tool.setApproachAbovePaper(0.5f);
    tool.setEnableTwoStageLift(true);
}
