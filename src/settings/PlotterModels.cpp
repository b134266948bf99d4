/*
 * Describes the supported machines as data. Each constructor starts from the base description's
 * values and overrides fields for its model, partly through helpers that carry values shared by
 * several models. The helpers assign plainly, so the last write wins, and setDesktopPlotterMotion
 * also reads a width that must be settled before it is called. The table at the end pairs a
 * machine type with a factory, and machineModels exposes it, so listing the models builds no
 * description. PlotterConfigManager holds one such description and copies its values into the
 * settings.
 */
#include "settings/PlotterModels.h"

#include <string>
#include <vector>

namespace rv::settings {

namespace {

// The vendor id of the Rivvel controllers' USB serial ports.
constexpr std::uint16_t kRivvelUsbVendor = 0x303A;

// Numbers start at 1 without leading zeros: prefix Default_ and count 3 give Default_1.json,
// Default_2.json and Default_3.json. A count of 0 gives an empty list; it must not be negative,
// because reserve would take it as a huge size.
std::vector<std::string> numberedFiles(const char *prefix, int count)
{
    std::vector<std::string> files;
    files.reserve(count);
    for (int i = 1; i <= count; ++i)
        files.push_back(prefix + std::to_string(i) + ".json");
    return files;
}

const char kPenDownXAccelContext[] = "<b>XY Acceleration</b><br>Horizontal acceleration while drawing. Lower "
                                     "values give crisper motion; higher values reduce plot time.";

// operator[] creates the entry on first use. Only these two texts are replaced, so a label or
// units already stored under xAccel stay. Both pointers must be non-null, as they are assigned to
// std::string.
void setXAccelTexts(PlotterConfig &cfg, const char *tooltip, const char *contextInfo)
{
    cfg.paramInfo["xAccel"].tooltip = tooltip;
    cfg.paramInfo["xAccel"].contextInfo = contextInfo;
}

void setPenZAccelTexts(PlotterConfig &cfg)
{
    cfg.paramInfo["zAccel"].tooltip = "Z axis (pen lift and lowering) acceleration";
    cfg.paramInfo["zAccel"].contextInfo
        = "<b>Z Acceleration</b><br>Acceleration for lifting and lowering the "
          "pen. Lower values set the pen down more gently; higher values save time.";
}

// The rotary machines size their media, not paper.
void setMediaLabels(PlotterConfig &cfg)
{
    // The manager's getLabel looks these keys up by name, so a renamed key yields an empty label
    // there rather than an error.
    cfg.paramInfo["mediaPanelTitle"].label = "MEDIA SETTINGS";
    cfg.paramInfo["mediaWidth"].label = "Width ";
    cfg.paramInfo["mediaHeight"].label = "Height";
}

// Everything the three Canvero frames share; they differ in width and picture.
void setCanveroFrame(PlotterConfig &cfg)
{
    // The Canvero constructors call this last, so it overwrites any of these fields set earlier; a
    // value meant for one frame only has to be written after the call. Width, picture file and
    // horizontal travel are left to the constructors.
    cfg.offersToolheads = true;
    cfg.mediaSizeFamilies = {MediaSizeFamily::Drawing};
    cfg.endOfJobMacroId = 1;
    // A 24 inch sheet is 609.6 mm, so it fits under this limit without being clamped.
    cfg.paperYmax = 609.7f;
    cfg.configurableZAccel = true;
    cfg.zMax = 60;
    cfg.motionAxis1AccelMax = 2000;
    cfg.motionAxis2AccelMax = 2000;
    cfg.zSpeedMax = 50000;
    cfg.defaultParkHeightSource = 1;
    cfg.enablePalettes = true;
    cfg.defaultXMaterialOffset = 73;
    cfg.defaultPaletteXOffset = 4;
    cfg.defaultPaletteYOffset = 30;
    cfg.showPreview = true;
    cfg.plotterPictureOptional = true;
    cfg.defaultToolsetName = "Pilot G2";
    cfg.defaultToolLibrary = "canvero";
    cfg.defaultGroupingFiles
        = {"Canvero_Default_Pen.json", "Canvero_Default_Micron.json", "Canvero_Basic_Wet.json",
            "Canvero_Loaded_Brush.json", "Canvero_Balance_Basin.json", "Canvero_Balance_Wet.json"};
    setXAccelTexts(cfg, "Maximum horizontal acceleration while drawing or painting", kPenDownXAccelContext);
    setPenZAccelTexts(cfg);
}

// The Ovoline and the Umbrine share toolsets and tools.
void setOvolineToolsets(PlotterConfig &cfg)
{
    // The Umbrine gets the library name ovoline through this call as well. The tool files run from
    // Default_1.json to Default_12.json.
    cfg.defaultToolsetName = "Sharpie - UltraFine";
    cfg.defaultToolLibrary = "ovoline";
    cfg.defaultGroupingFiles = {"Default_Grouping_1.json", "Default_Grouping_2.json"};
    cfg.defaultToolFiles = numberedFiles("Default_", 12);
}

// Motion and tools of the fast desktop pen plotters (Kestra 12, Sextine).
void setDesktopPlotterMotion(PlotterConfig &cfg)
{
    cfg.selectorLevel = 2;
    cfg.hasSetupBlock = false;
    cfg.zFieldLabelKind = ZFieldLabelKind::DesktopPen;
    cfg.mediaSizeFamilies = {MediaSizeFamily::Drawing};
    cfg.endOfJobMacroId = 1;
    cfg.zMax = 15;
    cfg.motionAxis1SpeedMax = 25000;
    cfg.motionAxis2SpeedMax = 25000;
    cfg.motionAxis1AccelMax = 13000;
    cfg.motionAxis2AccelMax = 13000;
    cfg.zSpeedMax = 15000;
    cfg.zAccelMax = 13000;
    cfg.installHeightOnWorkSurface = true;
    cfg.feedsPaper = true;
    // The Scriveno's motion in a frame of their own: their width and the pen's rise.
    cfg.motionProfileName = "scriveno";
    // Copied at the time of the call, so a later change to paperXmax or zMax would not reach
    // these. For the Kestra 12 they become 279.5 and 15.
    cfg.motionProfileXTravel = cfg.paperXmax;
    cfg.motionProfileZTravel = cfg.zMax;
    setXAccelTexts(cfg, "Pen-down horizontal acceleration", kPenDownXAccelContext);
    setPenZAccelTexts(cfg);
}

// Pen pressed into the surface, travel at Z 0 (Kestra 12, Scriveno 85).
void setPressedPenDefaults(PlotterConfig &cfg)
{
    // The pen still rises by 2 between strokes, from -2 to 0. A model that needs another feedrate
    // or acceleration has to set it after this call.
    cfg.writeHeight = -2;
    cfg.travelHeight = 0;
    cfg.xyFeedrate = 12000;
    cfg.zFeedrate = 3000;
    cfg.xyAccel = 9000;
}

}  // namespace

Canvero1824_Config::Canvero1824_Config()
{
    machineName = "Rivvel Canvero 1824";
    machineType = Machine::Canvero1824;
    // Older releases stored the 1824 and the 2436 as each other's number.
    storedVersionNumber = 2;
    firmwareIndexName = "Canvero_1824";
    hostnameBase = "Canvero 1824";
    hostnameWords = {"Canvero", "1824"};
    hostnamePrecedence = 2;
    usbVendorId = kRivvelUsbVendor;
    usbProductId = 0x829C;
    paperXmax = 457.3f;
    svgFile = "images/Canvero1824.svg";
    // Rounded up to a whole millimetre, as in the other two Canvero frames, so the travel is not
    // shorter than the paper is wide.
    motionProfileXTravel = 458;
    setCanveroFrame(*this);
}

Canvero1824_Config::~Canvero1824_Config() = default;

// The manager starts with this description, so these are the values its properties return before
// any machine is selected.
Canvero2436_Config::Canvero2436_Config()
{
    machineName = "Rivvel Canvero 2436";
    machineType = Machine::Canvero2436;
    // Pairs with the 2 of the 1824; changing either would make existing stored selections name
    // another machine.
    storedVersionNumber = 1;
    firmwareIndexName = "Canvero_2436";
    hostnameBase = "Canvero 2436";
    hostnameWords = {"Canvero", "2436"};
    hostnamePrecedence = 1;
    usbVendorId = kRivvelUsbVendor;
    usbProductId = 0x829D;
    paperXmax = 914.5f;
    motionProfileXTravel = 915;
    svgFile = "images/Canvero2436.svg";
    svgWidth = 1212;
    setCanveroFrame(*this);
}

Canvero2436_Config::~Canvero2436_Config() = default;

// The display and host names say Vistara while firmwareIndexName keeps the 2472 form, so one can't
// be derived from the other.
Canvero2472_Config::Canvero2472_Config()
{
    machineName = "Rivvel Canvero Vistara";
    machineType = Machine::Canvero2472;
    storedVersionNumber = 3;
    firmwareIndexName = "Canvero_2472";
    hostnameBase = "Canvero Vistara";
    paperXmax = 1828.8f;
    motionProfileXTravel = 1829;
    svgFile = "images/Canvero2472.svg";
    svgWidth = 2424;
    leftIndent = 348;
    setCanveroFrame(*this);
}

Canvero2472_Config::~Canvero2472_Config() = default;

Ovoline_Config::Ovoline_Config()
{
    machineName = "Rivvel Ovoline";
    machineType = Machine::Ovoline;
    storedVersionNumber = 4;
    firmwareIndexName = "Ovoline";
    zFieldLabelKind = ZFieldLabelKind::Rotary;
    drawsOnRotaryAxes = true;
    penMovesVertically = true;
    mediaSizeFamilies = {MediaSizeFamily::Egg};
    motionAxisLetters = "AB";
    setupSheetAxisLetters = "AB";
    drawingSpeedsInDegrees = true;
    setupSheetShowsZAcceleration = false;
    eggPreview = true;
    toolTerm = "Pen";
    mediaSizeInDegrees = true;
    rulersInDegrees = true;
    motionProfileName = "ovoline";
    endOfJobMacroId = 1;
    // Rotary axes: the paper is degrees of egg rotation by degrees of pen arm swing.
    axis1 = "A";
    axis2 = "B";
    defaultUnitText = "\u00B0";
    // Selects the degrees case of applyUnitOverrideTo, which leaves the settings metric even for a
    // user who chose inches.
    unitTypeOverride = 3;
    paperXmax = 360;
    paperYmax = 140;
    // Fixed media keeps the width at the full 360 degrees, while a height up to 140 is accepted,
    // such as the default of 90 below.
    fixedMediaSize = true;
    useDefaultPaperSize = true;
    defaultPaperWidth = 360;
    defaultPaperHeight = 90;
    zMax = 20.25f;
    motionAxis1SpeedMax = 25000;
    motionAxis2SpeedMax = 9500;
    motionAxis1AccelMax = 15000;
    motionAxis2AccelMax = 10000;
    zSpeedMax = 12500;
    heightRange1 = {0, 11.5f};
    heightRange2 = {0, 8.75f};
    heightRange3 = {0, 11.5f};
    useInstallHeight = false;
    parkSourceUserSelectable = false;
    supportsCurves = false;
    canHome = false;
    useMaterialOffsets = false;
    // Makes updateSettingsForConfig switch the preview axes off at each update, even if the user
    // had turned them on.
    allowPreviewAxes = false;
    setOvolineToolsets(*this);
    paramInfo["xyFeedrate"].tooltip = "Drawing speed for pen and ball/egg axes";
    paramInfo["xyFeedrate"].contextInfo = "<b>AB Feedrate</b><br>Travel speed for the A axis (egg rotation) "
                                          "and B axis (pen arm) while drawing.";
    setXAccelTexts(*this, "Maximum pen/ball acceleration while drawing",
        "<b>AB Acceleration</b><br>Acceleration for the pen arm and egg rotation. Lower values give "
        "crisper motion; higher values reduce plot time.");
    setMediaLabels(*this);
}

Ovoline_Config::~Ovoline_Config() = default;

Flaskette_Config::Flaskette_Config()
{
    machineName = "Rivvel Flaskette";
    machineType = Machine::Flaskette;
    storedVersionNumber = 5;
    selectorLevel = 2;
    firmwareIndexName = "Flaskette";
    motionProfileName = "flaskette";
    drawsOnBottle = true;
    motionAxisLetters = "AX";
    setupSheetAxisLetters = "XA";
    drawingSpeedsInDegrees = true;
    toolTerm = "Pen";
    rulersInDegrees = true;
    endOfJobMacroId = 1;
    // The two axes differ in kind: 360 is one full turn of the bottle in degrees, while 400 runs
    // along the carriage's X axis. Unlike the Ovoline, this constructor sets no unit override.
    paperXmax = 360;
    paperYmax = 400;
    fixedMediaSize = true;
    zMax = 46.5f;
    motionAxis1SpeedMax = 10000;
    motionAxis2SpeedMax = 7200;
    motionAxis1AccelMax = 2000;
    motionAxis2AccelMax = 10000;
    zSpeedMax = 10000;
    zAccelMax = 2000;
    supportsCurves = false;
    paramInfo["xyFeedrate"].contextInfo
        = "<b>XA Feedrate</b><br>Travel speed for the X axis (carriage) and A "
          "axis (bottle rotation) while drawing.";
    setXAccelTexts(*this, "Maximum horizontal acceleration while drawing",
        "<b>XA Acceleration</b><br>Horizontal acceleration while drawing. Lower values give crisper "
        "motion; higher values reduce plot time.");
    setPenZAccelTexts(*this);
    setMediaLabels(*this);
}

Flaskette_Config::~Flaskette_Config() = default;

Generic_Config::Generic_Config()
{
    machineName = "Generic / Custom Machine";
    machineType = Machine::Generic;
    storedVersionNumber = 6;
    selectorLevel = 2;
    firmwareIndexName = "Generic";
    mediaSizeFamilies = {MediaSizeFamily::Drawing};
    endOfJobMacroId = 1;
    // A limit of 1000000 mm is a kilometre, so ordinary requests are not cut to a maximum by the
    // paper fitting.
    paperXmax = 1000000;
    paperYmax = 1000000;
    zMax = 15;
    motionAxis1SpeedMax = 7200;
    motionAxis2SpeedMax = 7200;
    motionAxis1AccelMax = 2000;
    motionAxis2AccelMax = 2000;
    zSpeedMax = 8400;
    zAccelMax = 2000;
}

Generic_Config::~Generic_Config() = default;

Kestra12_Config::Kestra12_Config()
{
    machineName = "Kestra 12";
    machineType = Machine::Kestra12;
    storedVersionNumber = 7;
    firmwareIndexName = "Kestra_12";
    // The host name word is Scriveno12, not the Kestra name shown to users, so it can't be derived
    // from machineName.
    hostnameWords = {"Scriveno12"};
    hostnamePrecedence = 3;
    paperXmax = 279.5f;
    zEscapeHeight = 14.5f;
    setPressedPenDefaults(*this);
    // Has to follow the paperXmax assignment, because it copies that width into
    // motionProfileXTravel. The two helpers write different fields, so their order relative to
    // each other is free.
    setDesktopPlotterMotion(*this);
}

Kestra12_Config::~Kestra12_Config() = default;

Scriveno85_Config::Scriveno85_Config()
{
    machineName = "Rivvel Scriveno";
    machineType = Machine::Scriveno85;
    storedVersionNumber = 8;
    firmwareIndexName = "Scriveno_85";
    hostnameWords = {"Scriveno", "8"};
    hostnamePrecedence = 4;
    usbVendorId = kRivvelUsbVendor;
    usbProductId = 0x829F;
    hasSetupBlock = false;
    zFieldLabelKind = ZFieldLabelKind::PressureDepth;
    mediaSizeFamilies = {MediaSizeFamily::Drawing, MediaSizeFamily::UsLegal};
    motionProfileName = "scriveno";
    feedsPaper = true;
    ejectsPaper = true;
    toolTerm = "Pen";
    toolChangeMacroId = 2;  // "Scriveno manual load"
    endOfJobMacroId = 1;
    // US Letter and US Legal are both 215.9 mm wide, and Legal is 355.6 mm high, so both fit these
    // limits with a little to spare.
    paperXmin = 192;
    paperXmax = 215.99f;
    paperYmin = 45;
    paperYmax = 356;
    // Both sheets must lie inside the limits above, since the manager writes them as the paper
    // size without fitting them again. The user's unit decides which one is used.
    fallbackSheetMetric = {210, 297};  // ISO A4
    fallbackSheetImperial = {215.9f, 279.4f};  // US Letter
    leftMargin = 20.05f;
    rightMargin = 18.05f;
    topMargin = 6;
    bottomMargin = 28;
    leftMarginMin = 3;
    rightMarginMin = 3;
    topMarginMin = 3;
    // Far above the other three floors, so linked margins can end up unequal: linking at 10 gives
    // 10 on three sides and 25.5 at the bottom.
    bottomMarginMin = 25.5f;
    setPressedPenDefaults(*this);
    configurableZAccel = true;
    zMax = 6;
    motionAxis1SpeedMax = 10000;
    motionAxis2SpeedMax = 10000;
    motionAxis1AccelMax = 15000;
    motionAxis2AccelMax = 15000;
    zSpeedMax = 35000;
    zAccelMax = 35000;
    longZMoveFeedLimit = 10000;
    longZMoveAccelLimit = 15000;
    zFeedrateCap = 8000;
    zEscapeHeight = 5.5f;
    usesPressureDepth = true;
    compiledInstallBaseZ = 2;
    compiledEscapeMargin = 0.75f;
    parkMovesUseSecondAxis = false;
    laterToolChangesUseSecondAxis = true;
    installHeightOnWorkSurface = true;
    // Takes effect when no path order is stored and on a change from another machine; otherwise
    // the stored choice stands.
    defaultPathReorderMode = 0;
    defaultToolsetName = "Pilot G2 \u2014 Normal";
    defaultToolLibrary = "scriveno";
    defaultGroupingFiles = {"Scriveno_G2_Normal.json", "Scriveno_G2_HighSpeed.json",
        "Scriveno_G2_Graphics.json", "Scriveno_Ballpoint_Normal.json", "Scriveno_Ballpoint_HighSpeed.json",
        "Scriveno_Ballpoint_Graphics.json"};
    setXAccelTexts(*this, "Pen-down horizontal acceleration", kPenDownXAccelContext);
    setPenZAccelTexts(*this);
}

Scriveno85_Config::~Scriveno85_Config() = default;

Sextine_Config::Sextine_Config()
{
    machineName = "Sextine";
    machineType = Machine::Sextine;
    storedVersionNumber = 9;
    firmwareIndexName = "Sextine";
    hostnameWords = {"Sextine"};
    hostnamePrecedence = 6;
    // This constructor sets no paperXmax, so the helper copies the base description's width into
    // motionProfileXTravel. A width added here has to be set before this call.
    setDesktopPlotterMotion(*this);
}

Sextine_Config::~Sextine_Config() = default;

Torvin_Config::Torvin_Config()
{
    machineName = "Torvin";
    machineType = Machine::Torvin;
    storedVersionNumber = 10;
    selectorLevel = 2;
    firmwareIndexName = "Torvin";
    hostnameWords = {"Torvin"};
    hostnamePrecedence = 5;
    mediaSizeFamilies = {MediaSizeFamily::Drawing};
    endOfJobMacroId = 1;
    writeHeight = -10;
    travelHeight = 0;
    // The default feedrates and acceleration equal the maxima set below (8000, 9000 and 1000), so
    // lowering a maximum means lowering its default too.
    xyFeedrate = 8000;
    zFeedrate = 9000;
    xyAccel = 1000;
    zMax = 15;
    motionAxis1SpeedMax = 8000;
    motionAxis2SpeedMax = 8000;
    motionAxis1AccelMax = 1000;
    motionAxis2AccelMax = 1000;
    zSpeedMax = 9000;
    zAccelMax = 1000;
    canHome = false;
}

Torvin_Config::~Torvin_Config() = default;

Aquellon_Config::Aquellon_Config()
{
    machineName = "Rivvel Aquellon";
    machineType = Machine::Aquellon;
    storedVersionNumber = 11;
    firmwareSupported = false;
    firmwareIndexName = "Aquellon";
    hasSetupBlock = false;
    zFieldLabelKind = ZFieldLabelKind::Watercolour;
    penMovesVertically = true;
    setupSheetShowsZAcceleration = false;
    mediaSizeFamilies = {MediaSizeFamily::Watercolour};
    motionProfileName = "aquellon";
    toolTerm = "Brush";
    endOfJobMacroId = 1;
    paperXmax = 304.8f;
    paperYmax = 228.6f;
    // The sheet is exactly the maximum size, which the limit check counts as inside. A request of
    // 400 × 200 therefore becomes 304.8 × 228.6.
    fallbackSheetMetric = {304.8f, 228.6f};  // Arch A, 12 × 9 inches
    // Copies the metric sheet, so that one must be assigned first; the user's unit makes no
    // difference to the fallback here.
    fallbackSheetImperial = fallbackSheetMetric;
    leftMargin = 12.7f;
    rightMargin = 12.7f;
    topMargin = 12.7f;
    bottomMargin = 12.7f;
    leftMarginMin = 1;
    rightMarginMin = 1;
    topMarginMin = 1;
    bottomMarginMin = 1;
    writeHeight = 3;
    travelHeight = 15;
    zMax = 15;
    motionAxis1SpeedMax = 20000;
    motionAxis2SpeedMax = 20000;
    motionAxis1AccelMax = 5000;
    motionAxis2AccelMax = 5000;
    zSpeedMax = 8400;
    // The positions are carried, but their flags stay off.
    toolChangeY = 227.5f;
    refillPositionY = 227.5f;
    parkSourceUserSelectable = false;
    enablePalettes = true;
    defaultGroupByColor = false;
    defaultPathReorderMode = 0;
    defaultXMaterialOffset = 63;
    showPreview = true;
    // Together with showPreview this turns showPlotter on at each settings update, including a
    // re-selection of this machine, so a user's choice to hide it does not outlast the update.
    showPlotterOnSelect = true;
    svgFile = "images/aquellon_rvsvg_1_bot.svg";
    svgFileTop = "images/aquellon_rvsvg_1_top.svg";
    svgWidth = 591.5025f;
    svgHeight = 368.046f;
    leftIndent = 181.5f;
    bottomIndent = 98;
    useTopIndent = true;
    palettePreviewHorizontalOffset = -22;
    palettePreviewVerticalOffset = 5;
    defaultToolsetName = "Loaded Brush (Wet)";
    defaultToolLibrary = "aquellon";
    selectsFirstDefaultToolset = true;
    defaultPaletteUUID = "{00000804-0000-0000-0000-000000000001}";
    // This order (not numeric) is the order the toolset list shows.
    defaultGroupingFiles = {"Default_Grouping_1.json", "Default_Grouping_3.json", "Default_Grouping_5.json",
        "Default_Grouping_4.json", "Default_Grouping_2.json", "Default_Grouping_6.json"};
    defaultToolFiles = numberedFiles("Default_", 8);
    // The key is refillDist although the description's member is refillDistance; getContextInfo
    // finds this text only under the key.
    paramInfo["refillDist"].contextInfo = "<b>Refill Distance</b><br>After painting this distance, the brush "
                                          "returns to get more paint. Set to 0 to disable.";
    paramInfo["xyFeedrate"].tooltip = "Brush speed for painting";
    setXAccelTexts(*this, "Maximum horizontal acceleration while painting",
        "<b>XY Acceleration</b><br>Horizontal acceleration while painting. Lower values give crisper "
        "motion; higher values reduce painting time.");
}

Aquellon_Config::~Aquellon_Config() = default;

Umbrine_Config::Umbrine_Config()
{
    machineName = "Umbrine";
    machineType = Machine::Umbrine;
    storedVersionNumber = 12;
    selectorLevel = 1;
    firmwareIndexName = "Umbrine";
    mediaSizeFamilies = {MediaSizeFamily::Card};
    endOfJobMacroId = 1;
    paperXmax = 130;
    paperYmax = 178;
    useDefaultPaperSize = true;
    defaultPaperWidth = 130;
    defaultPaperHeight = 178;
    zMax = 13;
    motionAxis1SpeedMax = 15000;
    motionAxis2SpeedMax = 15000;
    motionAxis1AccelMax = 5000;
    motionAxis2AccelMax = 5000;
    zSpeedMax = 8400;
    // All three upper ends equal zMax, so a change to zMax has to be carried over here by hand.
    heightRange1 = {0, 13};
    heightRange2 = {0, 13};
    heightRange3 = {0, 13};
    canHome = false;
    setOvolineToolsets(*this);
}

Umbrine_Config::~Umbrine_Config() = default;

namespace {

// Gives each model a plain function of the same signature, which the table can hold. Each call
// builds a new object and returns it as the base type, so two callers do not share a description.
template <typename Model> std::shared_ptr<PlotterConfig> makeModel()
{
    return std::make_shared<Model>();
}

// The machine selector lists the models in this order.
constexpr MachineModel kMachineModels[] = {
    {Machine::Canvero1824, makeModel<Canvero1824_Config>},
    {Machine::Canvero2436, makeModel<Canvero2436_Config>},
    {Machine::Scriveno85, makeModel<Scriveno85_Config>},
    {Machine::Ovoline, makeModel<Ovoline_Config>},
    {Machine::Aquellon, makeModel<Aquellon_Config>},
    {Machine::Canvero2472, makeModel<Canvero2472_Config>},
    {Machine::Flaskette, makeModel<Flaskette_Config>},
    {Machine::Generic, makeModel<Generic_Config>},
    {Machine::Kestra12, makeModel<Kestra12_Config>},
    {Machine::Sextine, makeModel<Sextine_Config>},
    {Machine::Torvin, makeModel<Torvin_Config>},
    {Machine::Umbrine, makeModel<Umbrine_Config>},
};

}  // namespace

// The span refers to the constant table itself, which lives for the whole program, so it stays
// valid and no row is copied. A new model needs a row there to appear in the result; row order
// follows neither the machine types nor the stored numbers.
std::span<const MachineModel> machineModels()
{
    return kMachineModels;
}

}  // namespace rv::settings
