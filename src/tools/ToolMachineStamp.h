#pragma once

#include "tools/RvToolRecords.h"

namespace rv::settings {
class PlotterConfig;
}  // namespace rv::settings

namespace rv::tools {

class RvTool;

// Stamps a tool with the machine it is used on: machine type, Z maximum and
// the pressure-depth geometry, which is worked out once per machine type
// until the machine's description changes.
class ToolMachineStamp
{
public:
    void stamp(RvTool &tool, const settings::PlotterConfig &machine);
    // The machine's description may have changed: the next stamp works the
    // geometry out again.
    void forgetGeometry() { m_geometryValid = false; }

private:
    static PressureDepthGeometry resolveGeometry(const settings::PlotterConfig &machine);

    PressureDepthGeometry m_geometry;
    int m_geometryMachine = 0;
    bool m_geometryValid = false;
};

}  // namespace rv::tools
