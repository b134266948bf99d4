// The machine context every tool carries: machine type, Z maximum and the
// pressure-depth geometry. The library is its only writer.
#include "settings/PlotterConfig.h"
#include "settings/VersionManager.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"

std::shared_ptr<const PlotterConfig> RvToolLibrary::currentMachine() const
{
    if (!m_versionManager || !m_versionManager->plotterConfigManager())
        return nullptr;
    return m_versionManager->plotterConfigManager()->currentConfig();
}

PressureDepthGeometry RvToolLibrary::resolvePressureDepthGeometry(const PlotterConfig &machine)
{
    PressureDepthGeometry geometry;
    if (!machine.usesPressureDepth)
        return geometry;
    geometry.pressureDepthModel = true;
    geometry.installBaseZ = machine.compiledInstallBaseZ;
    geometry.escapeMargin = machine.compiledEscapeMargin;
    geometry.escapeLimit = machine.zEscapeHeight - 0.5f;
    return geometry;
}

void RvToolLibrary::applyMachineContextToTool(RvTool *tool)
{
    const std::shared_ptr<const PlotterConfig> machine = currentMachine();
    if (!tool || !machine)
        return;
    tool->setMachineID(machine->machineType);
    tool->setMachineZMax(machine->zMax);
    if (!m_geometryCacheValid || m_geometryCacheMachine != machine->machineType) {
        m_geometryCache = resolvePressureDepthGeometry(*machine);
        m_geometryCacheMachine = machine->machineType;
        m_geometryCacheValid = true;
    }
    tool->setPressureDepthGeometry(m_geometryCache);
}

void RvToolLibrary::applyMachineContext()
{
    m_geometryCacheValid = false;
    for (RvTool *tool : heldTools())
        applyMachineContextToTool(tool);
    for (const QPointer<RvTool> &copy : std::as_const(m_editCopies))
        applyMachineContextToTool(copy);
    emit machineContextApplied();
}
