// The machine context every tool carries: machine type, Z maximum and the
// pressure-depth geometry. The library is its only writer.
#include "settings/PlotterConfig.h"
#include "settings/VersionManager.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"
#include "tools/ToolMachineStamp.h"

std::shared_ptr<const PlotterConfig> RvToolLibrary::currentMachine() const
{
    if (!m_versionManager || !m_versionManager->plotterConfigManager())
        return nullptr;
    return m_versionManager->plotterConfigManager()->currentConfig();
}

void RvToolLibrary::applyMachineContextToTool(RvTool *tool)
{
    const std::shared_ptr<const PlotterConfig> machine = currentMachine();
    if (!tool || !machine)
        return;
    m_machineStamp->stamp(*tool, *machine);
}

void RvToolLibrary::applyMachineContext()
{
    m_machineStamp->forgetGeometry();
    for (RvTool *tool : heldTools())
        applyMachineContextToTool(tool);
    for (const QPointer<RvTool> &copy : std::as_const(m_editCopies))
        applyMachineContextToTool(copy);
    emit machineContextApplied();
}
