/*
 * Builds machine descriptions from the model table and looks them up by machine id or USB id.
 * createPlotterConfig makes a fresh object on each call, while the other lookups share one
 * catalogue built on first use. An unknown machine id yields a plain description, an unknown USB
 * id yields NoMachine.
 */
#include "settings/PlotterConfig.h"

#include "settings/PlotterModels.h"

namespace rv::settings {

PlotterConfig::PlotterConfig()
{
    // Runs before any derived constructor's body, so a model can replace single texts afterwards.
    initParamInfo();
}

PlotterConfig::~PlotterConfig() = default;

void PlotterConfig::initParamInfo()
{
    // The four strings fill label, tooltip, contextInfo and units in that order.
    paramInfo["refillDist"]
        = {"Refill Distance", "Distance to draw before returning home for refilling. Use 0 to disable.",
            "<b>Refill Distance</b><br>After drawing this distance, the tool returns to refill. Set to 0 to "
            "disable.",
            "meters (m)"};
    paramInfo["xyFeedrate"] = {"", "Maximum travel speed for X and Y axes",
        "<b>XY Feedrate</b><br>Travel speed for the X and Y axes while drawing.", ""};
    paramInfo["zFeedrate"] = {"", "Speed for lifting and lowering pen",
        "<b>Z Feedrate</b><br>Speed for lifting and lowering the pen.", ""};
    paramInfo["xAccel"] = {"", "Feature not available on generic machines.",
        "<b>XY Acceleration</b><br>This feature is only available on Rivvel plotters.", ""};
    paramInfo["zAccel"] = {"", "Feature not available on generic machines.",
        "<b>Z Acceleration</b><br>This feature is only available on Rivvel plotters.", ""};
    paramInfo["enableAbsoluteZPositions"] = {"Enable Absolute Z Positions",
        "Use absolute Z coordinates instead of relative offsets for tool positioning",
        "<b>Absolute Z Positioning</b><br>Use absolute Z coordinates instead of relative offsets for tool "
        "heights.",
        ""};
    paramInfo["mediaPanelTitle"] = {"PAPER SETTINGS", "", "", ""};
    paramInfo["mediaWidth"] = {"X/width ", "", "", ""};  // the trailing space is part of the label
    paramInfo["mediaHeight"] = {"Y/height", "", "", ""};
}

std::shared_ptr<PlotterConfig> createPlotterConfig(int machineId)
{
    // Matches the table's id, whereas machineFacts matches the machineType of the built object; a
    // model needs the same value in both to be found by both.
    for (const MachineModel &model : machineModels()) {
        if (model.id == machineId)
            return model.make();
    }
    return std::make_shared<PlotterConfig>();
}

const std::vector<std::shared_ptr<const PlotterConfig>> &machineCatalogue()
{
    // A static local is initialised once, even when several threads make the first call together.
    static const std::vector<std::shared_ptr<const PlotterConfig>> catalogue = [] {
        std::vector<std::shared_ptr<const PlotterConfig>> models;
        for (const MachineModel &model : machineModels())
            models.push_back(model.make());
        return models;
    }();
    return catalogue;
}

const PlotterConfig &machineFacts(int machineId)
{
    // The static catalogue keeps its descriptions alive, so the returned reference stays valid
    // after the call.
    for (const std::shared_ptr<const PlotterConfig> &model : machineCatalogue()) {
        if (model->machineType == machineId)
            return *model;
    }
    static const PlotterConfig plain;
    return plain;
}

int machineIdForUsb(std::uint16_t vendorId, std::uint16_t productId)
{
    // Models without a USB id hold 0 in both fields, so a 0/0 query would otherwise match the
    // first of them.
    if (productId == 0)
        return Machine::NoMachine;
    for (const std::shared_ptr<const PlotterConfig> &model : machineCatalogue()) {
        // Both ids must match; if two models share a pair, the earlier one in the catalogue wins.
        if (model->usbVendorId == vendorId && model->usbProductId == productId)
            return model->machineType;
    }
    return Machine::NoMachine;
}

}  // namespace rv::settings
