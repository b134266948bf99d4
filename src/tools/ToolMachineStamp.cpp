/*
 * Writes the machine's type, Z maximum and pressure-depth geometry into a tool, reusing the cached
 * geometry while the machine type stays the same.
 */
#include "tools/ToolMachineStamp.h"

#include "settings/PlotterConfig.h"
#include "tools/RvTool.h"

namespace rv::tools {

void ToolMachineStamp::stamp(RvTool &tool, const settings::PlotterConfig &machine)
{
    tool.setMachineID(machine.machineType);
    tool.setMachineZMax(machine.zMax);
    // The type alone is the key: a new zEscapeHeight under the same type is picked up only after
    // forgetGeometry().
    if (!m_geometryValid || m_geometryMachine != machine.machineType) {
        m_geometry = resolveGeometry(machine);
        m_geometryMachine = machine.machineType;
        m_geometryValid = true;
    }
    tool.setPressureDepthGeometry(m_geometry);
}

PressureDepthGeometry ToolMachineStamp::resolveGeometry(const settings::PlotterConfig &machine)
{
    PressureDepthGeometry geometry;
    // Other machines get the default geometry, which replaces whatever the tool carried before.
    if (!machine.usesPressureDepth)
        return geometry;
    geometry.pressureDepthModel = true;
    geometry.installBaseZ = machine.compiledInstallBaseZ;
    geometry.escapeMargin = machine.compiledEscapeMargin;
    geometry.escapeLimit = machine.zEscapeHeight - 0.5f;
    return geometry;
}

}  // namespace rv::tools
