#pragma once

#include "tools/RvTool.h"

// The pressure-depth head used by the tests: install base 2, escape margin
// 0.75, escape limit 5 and a Z maximum of 6, with pen up 1.5 and pressure
// depth 1 (canvas Z 3).
inline void stampPressureDepthHead(rv::tools::RvTool &tool)
{
    rv::tools::PressureDepthGeometry geometry;
    geometry.pressureDepthModel = true;
    geometry.installBaseZ = 2.0f;
    geometry.escapeMargin = 0.75f;
    geometry.escapeLimit = 5.0f;
    tool.setPressureDepthGeometry(geometry);
    tool.setMachineZMax(6.0f);
    tool.setPenUpHeight(1.5f);
    tool.setDrawDepth(1.0f);
}
