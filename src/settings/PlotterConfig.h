#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/MachineID.h"

namespace rv::settings {

// Texts of one parameter of the settings panels; an absent text is empty.
struct PlotterParamInfo
{
    std::string label;
    std::string tooltip;
    std::string contextInfo;  // rich text: "<b>" heading, "<br>" line breaks
    std::string units;

    bool operator==(const PlotterParamInfo &) const = default;
};

// The families of Z-field labels a machine's tools show.
enum class ZFieldLabelKind {
    General,  // pens and brushes over a setup block
    Watercolour,
    Rotary,
    PressureDepth,
    DesktopPen,
};

// The families of standard media sizes; each machine takes some of them.
enum class MediaSizeFamily {
    Watercolour,
    Drawing,
    UsLegal,
    Egg,
    Card,
};

// A sheet's width and height in millimetres; 0 × 0 is no sheet.
struct PaperSize
{
    float width = 0;
    float height = 0;

    bool operator==(const PaperSize &) const = default;
};

// Smallest and largest value of one height pair.
using PlotterHeightRange = std::pair<float, float>;

// Fixed description of one machine model. The member values below are those of
// a machine nobody knows; each model's constructor replaces some of them and
// nothing changes a description after construction. Lengths in millimetres,
// feeds in mm/min, accelerations in mm/s² (degrees on the Ovoline's rotary axes).
class PlotterConfig
{
public:
    PlotterConfig();
    virtual ~PlotterConfig();

    PlotterConfig(const PlotterConfig &) = default;
    PlotterConfig &operator=(const PlotterConfig &) = default;
    bool operator==(const PlotterConfig &) const = default;

    // Machine macros (ids of the G-code generator's macro table; 0 = none).
    int toolChangeMacroId = 0;
    int endOfJobMacroId = 0;
    float toolChangeX = 0;
    float toolChangeY = 0;
    bool hasToolChangePosition = false;
    float auxPositionX = 0;
    float auxPositionY = 0;
    bool hasAuxPosition = false;
    float refillPositionX = 0;
    float refillPositionY = 0;
    bool hasRefillPosition = false;
    float writeHeight = 0;
    float travelHeight = 5.5f;
    float refillDistance = 600000;
    double xyFeedrate = 2000;
    double zFeedrate = 4000;
    int xyAccel = 500;
    bool configurableZAccel = false;
    bool penDebounce = false;
    float zEscapeHeight = 0;
    bool parkMovesUseSecondAxis = true;
    bool laterToolChangesUseSecondAxis = false;
    float leftMargin = 0;
    float rightMargin = 0;
    float topMargin = 0;
    float bottomMargin = 0;
    float leftMarginMin = 0;
    float rightMarginMin = 0;
    float topMarginMin = 0;
    float bottomMarginMin = 0;
    float paperWidth = 0;
    float paperHeight = 0;
    float paperXmax = 99999;
    float paperYmax = 99999;
    float paperXmin = 10;
    float paperYmin = 10;
    std::string machineName = "Unknown Machine Name";
    MachineID machineType = Machine::NoMachine;
    PlotterHeightRange heightRange1 {0, 0};
    PlotterHeightRange heightRange2 {0, 0};
    float penDepth = 0;
    float zOffset = 0;
    int defaultMaterialExtentIndex = 0;
    bool useInstallHeight = true;
    int defaultParkHeightSource = 0;  // 0 "Pen-up travel", 1 "Setup/Install"
    bool parkSourceUserSelectable = true;
    bool installHeightOnWorkSurface = false;
    PlotterHeightRange heightRange3 {0, 0};
    float blockHeight = 3.5f;
    int nAxis = 3;
    std::string axis1 = "X";
    std::string axis2 = "Y";
    std::string axis3 = "Z";
    std::string axis4 = "A";
    std::string axis5 = "B";
    std::string axis6 = "C";
    std::string svgFile;  // resource path of the machine picture; empty = none
    std::string svgFileTop;  // picture drawn above the paper; empty = none
    float svgWidth = 755;
    float svgHeight = 865;
    float bottomIndent = 118;  // from the top edge instead when useTopIndent
    float leftIndent = 182;
    bool useTopIndent = false;
    bool supportsCurves = true;
    bool canHome = true;
    bool fixedMediaSize = false;
    bool showPreview = false;
    bool showPlotterOnSelect = false;
    bool allowPreviewAxes = true;
    bool enablePalettes = false;
    std::string defaultToolsetName;
    std::string defaultToolLibrary;  // folder below ":/default_groupings/"
    std::vector<std::string> defaultToolFiles;
    std::vector<std::string> defaultGroupingFiles;
    std::string defaultPaletteUUID;
    bool defaultGroupByColor = true;
    int defaultPathReorderMode = 1;
    bool useDefaultPaperSize = false;
    float defaultPaperWidth = -1;  // -1 = none
    float defaultPaperHeight = -1;
    std::string defaultUnitText;
    int unitTypeOverride = 0;  // 0 user's choice, 1 mm, 2 inches, 3 degrees
    bool useMaterialOffsets = true;
    float defaultXMaterialOffset = 0;
    float defaultYMaterialOffset = 0;
    float defaultPaletteXOffset = 0;
    float defaultPaletteYOffset = 0;
    float palettePositionXMin = 0;
    float palettePositionYMin = 0;
    float palettePreviewHorizontalOffset = 0;
    float palettePreviewVerticalOffset = 0;
    int motionAxis1SpeedMax = 40000;
    int motionAxis2SpeedMax = 40000;
    int motionAxis1AccelMax = 10000;
    int motionAxis2AccelMax = 10000;
    int zSpeedMax = 40000;
    int zAccelMax = 10000;
    int longZMoveFeedLimit = 0;  // long Z moves are checked only when both limits are set
    int longZMoveAccelLimit = 0;
    int zFeedrateCap = 0;  // 0 = no cap
    float zMin = 0;
    float zMax = 100;
    bool usesPressureDepth = false;
    float compiledInstallBaseZ = 0;
    float compiledEscapeMargin = 0;

    // Catalogue facts: how the rest of the application tells the model apart.
    int storedVersionNumber = 0;  // "machine_<n>" in the settings store
    int selectorLevel = 0;  // lowest visibility level whose machine list shows the model
    bool firmwareSupported = true;
    std::string firmwareIndexName;  // "machine_id" of the firmware configuration index
    std::string hostnameBase;  // of the default Wi-Fi host name; empty: the display name, joined up
    std::vector<std::string> hostnameWords;  // a Wi-Fi host name holding all of them names the model
    int hostnamePrecedence = 0;  // where several models' words match, the lowest wins
    bool offersToolheads = false;
    bool selectsFirstDefaultToolset = false;  // once the built-in toolsets are loaded
    bool hasSetupBlock = true;  // tools are installed over a setup block
    bool drawsOnRotaryAxes = false;  // in degrees, wrapping round, about the paper's centre
    bool drawsOnBottle = false;  // the bottle turns on A while the pen runs along X
    bool penMovesVertically = false;  // straight down and up: no ramps or soft lifts
    ZFieldLabelKind zFieldLabelKind = ZFieldLabelKind::General;
    std::vector<MediaSizeFamily> mediaSizeFamilies;
    std::string motionProfileName = "canvero";  // preset of the time estimate and the checker
    float motionProfileXTravel = 0;  // 0 keeps the preset's travel
    float motionProfileZTravel = 0;
    // Where a requested paper size falls outside the limits, the standard
    // sheet that replaces it, by the units the user had chosen; none: the
    // request is only fitted into the limits.
    PaperSize fallbackSheetMetric;
    PaperSize fallbackSheetImperial;
    // The controller's USB serial port; 0: the model has no USB id of its own.
    std::uint16_t usbVendorId = 0;
    std::uint16_t usbProductId = 0;

    // What the window shows of the model.
    bool feedsPaper = false;  // indexes the sheet at the start ("Index Paper at Start")
    bool ejectsPaper = false;  // "Eject at End"
    std::string motionAxisLetters = "XY";  // the two drawing axes as the motion settings name them
    bool eggPreview = false;  // the preview's egg: its 3D view, a grid about the equator, A/B axes
    bool plotterPictureOptional = false;  // the preview's options offer "Show Plotter"
    std::string toolTerm = "Tool";  // what the setup sheet calls the tools
    bool mediaSizeInDegrees = false;  // the setup sheet gives the media size in degrees
    std::string setupSheetAxisLetters = "XY";  // the drawing axes as the setup sheet's tool rows name them
    bool drawingSpeedsInDegrees = false;  // the drawing axes' feeds and accelerations are in degrees
    bool setupSheetShowsZAcceleration = true;  // the tool rows give the Z acceleration
    bool rulersInDegrees = false;

    std::map<std::string, PlotterParamInfo> paramInfo;

private:
    void initParamInfo();
};

// A new description for every call: the catalogue's model, the plain
// description for any other id. Never null; nothing is cached.
std::shared_ptr<PlotterConfig> createPlotterConfig(int machineId);

// The catalogue: one shared description per model, in the order the machine
// selector lists them. Made once per process and never changed.
const std::vector<std::shared_ptr<const PlotterConfig>> &machineCatalogue();
// The catalogue's description of the model; the plain description for an id outside it.
const PlotterConfig &machineFacts(int machineId);
// The model whose controller has the USB id; 0 when none has.
int machineIdForUsb(std::uint16_t vendorId, std::uint16_t productId);

}  // namespace rv::settings
