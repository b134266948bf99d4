/*
 * Takes a snapshot of a tool's Z state and hands it to the label overload that works on plain
 * facts.
 */
#include "tools/RvToolZFieldLabels.h"

#include "tools/RvTool.h"

namespace rv::tools {

settings::ZFieldToolFacts zFieldToolFacts(const RvTool &tool)
{
    settings::ZFieldToolFacts facts;
    facts.machineType = tool.machineID();
    facts.isBrushTool = tool.isBrushTool();
    // False on the pressure-depth head or without a settings object.
    facts.effectiveAbsoluteZ = tool.effectiveAbsoluteZ();
    // Derived on each call: off the pressure-depth head, draw depth 3, lowest active dip -5 and
    // zOffset 2 give 5.
    facts.userCanvasZ = tool.userCanvasZ();
    facts.penUpHeight = tool.penUpHeight();
    facts.drawDepth = tool.drawDepth();
    facts.setupBlockHeight = tool.setupBlockHeight();
    facts.zOffset = tool.zOffset();
    facts.waterDishZOffset = tool.waterDishZOffset();
    facts.paintPanZOffset = tool.paintPanZOffset();
    return facts;
}

QVariantMap zFieldLabelMapForTool(const RvTool &tool, bool useInches, int parkHeightSource)
{
    return zFieldLabelMapForTool(zFieldToolFacts(tool), useInches, parkHeightSource);
}

}  // namespace rv::tools
