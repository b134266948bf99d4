#include "settings/PlotterConfig.h"

#include "settings/PlotterModels.h"

namespace rv::settings {

PlotterConfig::PlotterConfig()
{
    initParamInfo();
}

PlotterConfig::~PlotterConfig() = default;

void PlotterConfig::initParamInfo()
{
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
    switch (machineId) {
    case Machine::Canvero1824:
        return std::make_shared<Canvero1824_Config>();
    case Machine::Canvero2436:
        return std::make_shared<Canvero2436_Config>();
    case Machine::Canvero2472:
        return std::make_shared<Canvero2472_Config>();
    case Machine::Ovoline:
        return std::make_shared<Ovoline_Config>();
    case Machine::Flaskette:
        return std::make_shared<Flaskette_Config>();
    case Machine::Generic:
        return std::make_shared<Generic_Config>();
    case Machine::Kestra12:
        return std::make_shared<Kestra12_Config>();
    case Machine::Scriveno85:
        return std::make_shared<Scriveno85_Config>();
    case Machine::Sextine:
        return std::make_shared<Sextine_Config>();
    case Machine::Torvin:
        return std::make_shared<Torvin_Config>();
    case Machine::Aquellon:
        return std::make_shared<Aquellon_Config>();
    case Machine::Umbrine:
        return std::make_shared<Umbrine_Config>();
    default:
        return std::make_shared<PlotterConfig>();
    }
}

}  // namespace rv::settings
