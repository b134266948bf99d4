/*
 * Checks the machine descriptions built by createPlotterConfig, and the catalogue lookups, against
 * tables typed in by hand. A table row pairs a member pointer with one value for each column, and
 * expectRows both compares that value with the real description and stores it in an expected one.
 * The expected object starts from the plain description, so comparing the whole objects at the end
 * also covers members that no row mentions. Smaller tests check the catalogue order, USB lookups,
 * separate ownership, exact keys, float limits, UTF-8 texts and the Qt registration of the machine
 * id.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/PlotterConfig.h"

// Every value below is written from the machine tables by hand. Columns: the
// plain description (ids outside 1-12), then MachineID 1 to 12: Canvero 1824,
// Canvero 2436, Canvero Vistara, Ovoline, Flaskette, Generic, Kestra 12,
// Scriveno 85, Sextine, Torvin, Aquellon, Umbrine.
namespace {

// A new machine needs a further value in each ROW as well as a higher count here. A std::array
// accepts too few values without an error and fills the rest with zero, false or empty.
constexpr int kColumns = 13;

// One member of the description with its value for each column. The member pointer lets a single
// template read and write the field whatever its type, and the name serves only to label failures.
template <typename T> struct Row
{
    const char *name;
    T rv::settings::PlotterConfig::*member;
    std::array<T, kColumns> values;
};

// Gives all columns the same value, for members no machine changes. T is taken from the argument
// and must be exactly the member's type, because an array of int does not convert to an array of
// float. Hence 0.f in the float table and S("Z") in the text table.
template <typename T> constexpr std::array<T, kColumns> same(T value)
{
    std::array<T, kColumns> values {};
    values.fill(value);
    return values;
}

// One token supplies both the label and the member pointer, so the two cannot drift apart. The
// braces inside it open the Row, its std::array and the storage within. The preprocessor splits a
// value such as {0.f, 11.5f} at its comma, but __VA_ARGS__ puts the comma back, so the pair
// arrives whole.
#define ROW(member, ...)                                                                                     \
    {                                                                                                        \
#member, &rv::settings::PlotterConfig::member,                                                       \
        {                                                                                                    \
            {                                                                                                \
                __VA_ARGS__                                                                                  \
            }                                                                                                \
        }                                                                                                    \
    }
// Takes exactly two arguments, so a value that contains a comma outside parentheses would not
// compile here.
#define SAME(member, value)                                                                                  \
    {                                                                                                        \
#member, &rv::settings::PlotterConfig::member, same(value)                                           \
    }

// Read downwards at one position to see one machine: position 8, the Scriveno, takes paper from
// 192 to 215.99 wide and 45 to 356 high. Values are compared exactly, without tolerance. A default
// paper size of -1 stands wherever useDefaultPaperSize is false in the table of flags, and only
// positions 4 and 12 hold a real size.
const std::vector<Row<float>> kFloatRows {
    ROW(paperXmin, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 192.f, 10.f, 10.f, 10.f, 10.f),
    ROW(paperXmax, 99999.f, 457.3f, 914.5f, 1828.8f, 360.f, 360.f, 1000000.f, 279.5f, 215.99f, 99999.f,
        99999.f, 304.8f, 130.f),
    ROW(paperYmin, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 10.f, 45.f, 10.f, 10.f, 10.f, 10.f),
    ROW(paperYmax, 99999.f, 609.7f, 609.7f, 609.7f, 140.f, 400.f, 1000000.f, 99999.f, 356.f, 99999.f, 99999.f,
        228.6f, 178.f),
    ROW(defaultPaperWidth, -1.f, -1.f, -1.f, -1.f, 360.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f, 130.f),
    ROW(defaultPaperHeight, -1.f, -1.f, -1.f, -1.f, 90.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f, 178.f),
    ROW(leftMargin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 20.05f, 0.f, 0.f, 12.7f, 0.f),
    ROW(rightMargin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 18.05f, 0.f, 0.f, 12.7f, 0.f),
    ROW(topMargin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 6.f, 0.f, 0.f, 12.7f, 0.f),
    ROW(bottomMargin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 28.f, 0.f, 0.f, 12.7f, 0.f),
    ROW(leftMarginMin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 3.f, 0.f, 0.f, 1.f, 0.f),
    ROW(rightMarginMin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 3.f, 0.f, 0.f, 1.f, 0.f),
    ROW(topMarginMin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 3.f, 0.f, 0.f, 1.f, 0.f),
    ROW(bottomMarginMin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 25.5f, 0.f, 0.f, 1.f, 0.f),
    ROW(writeHeight, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, -2.f, -2.f, 0.f, -10.f, 3.f, 0.f),
    ROW(travelHeight, 5.5f, 5.5f, 5.5f, 5.5f, 5.5f, 5.5f, 5.5f, 0.f, 0.f, 5.5f, 0.f, 15.f, 5.5f),
    ROW(zMax, 100.f, 60.f, 60.f, 60.f, 20.25f, 46.5f, 15.f, 15.f, 6.f, 15.f, 15.f, 15.f, 13.f),
    ROW(zEscapeHeight, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 14.5f, 5.5f, 0.f, 0.f, 0.f, 0.f),
    ROW(compiledInstallBaseZ, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f),
    ROW(compiledEscapeMargin, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.75f, 0.f, 0.f, 0.f, 0.f),
    ROW(toolChangeY, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 227.5f, 0.f),
    ROW(refillPositionY, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 227.5f, 0.f),
    ROW(defaultXMaterialOffset, 0.f, 73.f, 73.f, 73.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 63.f, 0.f),
    ROW(defaultPaletteXOffset, 0.f, 4.f, 4.f, 4.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f),
    ROW(defaultPaletteYOffset, 0.f, 30.f, 30.f, 30.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f),
    ROW(svgWidth, 755.f, 755.f, 1212.f, 2424.f, 755.f, 755.f, 755.f, 755.f, 755.f, 755.f, 755.f, 591.5025f,
        755.f),
    ROW(svgHeight, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 865.f, 368.046f,
        865.f),
    ROW(leftIndent, 182.f, 182.f, 182.f, 348.f, 182.f, 182.f, 182.f, 182.f, 182.f, 182.f, 182.f, 181.5f,
        182.f),
    ROW(bottomIndent, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 118.f, 98.f,
        118.f),
    ROW(palettePreviewHorizontalOffset, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, -22.f, 0.f),
    ROW(palettePreviewVerticalOffset, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 5.f, 0.f),
    SAME(toolChangeX, 0.f),
    SAME(auxPositionX, 0.f),
    SAME(auxPositionY, 0.f),
    SAME(refillPositionX, 0.f),
    SAME(refillDistance, 600000.f),
    SAME(paperWidth, 0.f),
    SAME(paperHeight, 0.f),
    SAME(penDepth, 0.f),
    SAME(zOffset, 0.f),
    SAME(blockHeight, 3.5f),
    SAME(defaultYMaterialOffset, 0.f),
    SAME(palettePositionXMin, 0.f),
    SAME(palettePositionYMin, 0.f),
    SAME(zMin, 0.f),
    // Catalogue facts, from here on in every table.
    ROW(motionProfileXTravel, 0.f, 458.f, 915.f, 1829.f, 0.f, 0.f, 0.f, 279.5f, 0.f, 99999.f, 0.f, 0.f, 0.f),
    ROW(motionProfileZTravel, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 15.f, 0.f, 15.f, 0.f, 0.f, 0.f),
};

// These two members are doubles, unlike the measures above, and so need a table of their own. Only
// positions 7, 8 and 10 depart from the plain 2000 and 4000.
const std::vector<Row<double>> kDoubleRows {
    ROW(xyFeedrate, 2000., 2000., 2000., 2000., 2000., 2000., 2000., 12000., 12000., 2000., 8000., 2000.,
        2000.),
    ROW(zFeedrate, 4000., 4000., 4000., 4000., 4000., 4000., 4000., 3000., 3000., 4000., 9000., 4000., 4000.),
};

// storedVersionNumber swaps the first two machines: id 1 is stored as 2 and id 2 as 1, while the
// later ids are stored unchanged. A stored number must therefore not be used directly as a
// MachineID. hostnamePrecedence is above 0 exactly for the machines that have hostnameWords in the
// list table, and the ranks 1 to 6 each occur once.
const std::vector<Row<int>> kIntRows {
    ROW(unitTypeOverride, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0),
    ROW(xyAccel, 500, 500, 500, 500, 500, 500, 500, 9000, 9000, 500, 1000, 500, 500),
    ROW(motionAxis1SpeedMax, 40000, 40000, 40000, 40000, 25000, 10000, 7200, 25000, 10000, 25000, 8000, 20000,
        15000),
    ROW(motionAxis2SpeedMax, 40000, 40000, 40000, 40000, 9500, 7200, 7200, 25000, 10000, 25000, 8000, 20000,
        15000),
    ROW(motionAxis1AccelMax, 10000, 2000, 2000, 2000, 15000, 2000, 2000, 13000, 15000, 13000, 1000, 5000,
        5000),
    ROW(motionAxis2AccelMax, 10000, 2000, 2000, 2000, 10000, 10000, 2000, 13000, 15000, 13000, 1000, 5000,
        5000),
    ROW(zSpeedMax, 40000, 50000, 50000, 50000, 12500, 10000, 8400, 15000, 35000, 15000, 9000, 8400, 8400),
    ROW(zAccelMax, 10000, 10000, 10000, 10000, 10000, 2000, 2000, 13000, 35000, 13000, 1000, 10000, 10000),
    ROW(longZMoveFeedLimit, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 0, 0, 0, 0),
    ROW(longZMoveAccelLimit, 0, 0, 0, 0, 0, 0, 0, 0, 15000, 0, 0, 0, 0),
    ROW(zFeedrateCap, 0, 0, 0, 0, 0, 0, 0, 0, 8000, 0, 0, 0, 0),
    ROW(toolChangeMacroId, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0),
    ROW(endOfJobMacroId, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
    ROW(defaultParkHeightSource, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    ROW(defaultPathReorderMode, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1),
    SAME(defaultMaterialExtentIndex, 0),
    SAME(nAxis, 3),
    ROW(storedVersionNumber, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
    ROW(selectorLevel, 0, 0, 0, 0, 0, 2, 2, 2, 0, 2, 2, 0, 1),
    ROW(hostnamePrecedence, 0, 2, 1, 0, 0, 0, 0, 3, 4, 6, 5, 0, 0),
};

// From here on T is a constant in this namespace. A later template that called its parameter T
// would hide it; expectRows names its parameter V.
constexpr bool T = true;
constexpr bool F = false;

// Some flags depend on each other. The one machine that ejects paper, position 8, is also among
// the three that feed it. Degrees are split over three flags: the Ovoline uses them for media
// size, rulers and drawing speeds, but the Flaskette only for rulers and speeds, since its media
// size is not given in degrees.
const std::vector<Row<bool>> kBoolRows {
    ROW(fixedMediaSize, F, F, F, F, T, T, F, F, F, F, F, F, F),
    ROW(useDefaultPaperSize, F, F, F, F, T, F, F, F, F, F, F, F, T),
    ROW(configurableZAccel, F, T, T, T, F, F, F, F, T, F, F, F, F),
    ROW(usesPressureDepth, F, F, F, F, F, F, F, F, T, F, F, F, F),
    ROW(parkMovesUseSecondAxis, T, T, T, T, T, T, T, T, F, T, T, T, T),
    ROW(laterToolChangesUseSecondAxis, F, F, F, F, F, F, F, F, T, F, F, F, F),
    ROW(useInstallHeight, T, T, T, T, F, T, T, T, T, T, T, T, T),
    ROW(parkSourceUserSelectable, T, T, T, T, F, T, T, T, T, T, T, F, T),
    ROW(installHeightOnWorkSurface, F, F, F, F, F, F, F, T, T, T, F, F, F),
    ROW(supportsCurves, T, T, T, T, F, F, T, T, T, T, T, T, T),
    ROW(canHome, T, T, T, T, F, T, T, T, T, T, F, T, F),
    ROW(enablePalettes, F, T, T, T, F, F, F, F, F, F, F, T, F),
    ROW(defaultGroupByColor, T, T, T, T, T, T, T, T, T, T, T, F, T),
    ROW(selectsFirstDefaultToolset, F, F, F, F, F, F, F, F, F, F, F, T, F),
    ROW(useMaterialOffsets, T, T, T, T, F, T, T, T, T, T, T, T, T),
    ROW(showPreview, F, T, T, T, F, F, F, F, F, F, F, T, F),
    ROW(showPlotterOnSelect, F, F, F, F, F, F, F, F, F, F, F, T, F),
    ROW(allowPreviewAxes, T, T, T, T, F, T, T, T, T, T, T, T, T),
    ROW(useTopIndent, F, F, F, F, F, F, F, F, F, F, F, T, F),
    SAME(hasToolChangePosition, F),
    SAME(hasAuxPosition, F),
    SAME(hasRefillPosition, F),
    SAME(penDebounce, F),
    ROW(firmwareSupported, T, T, T, T, T, T, T, T, T, T, T, F, T),
    ROW(offersToolheads, F, T, T, T, F, F, F, F, F, F, F, F, F),
    ROW(hasSetupBlock, T, T, T, T, T, T, T, F, F, F, T, F, T),
    ROW(drawsOnRotaryAxes, F, F, F, F, T, F, F, F, F, F, F, F, F),
    ROW(drawsOnBottle, F, F, F, F, F, T, F, F, F, F, F, F, F),
    ROW(penMovesVertically, F, F, F, F, T, F, F, F, F, F, F, T, F),
    ROW(feedsPaper, F, F, F, F, F, F, F, T, T, T, F, F, F),
    ROW(ejectsPaper, F, F, F, F, F, F, F, F, T, F, F, F, F),
    ROW(eggPreview, F, F, F, F, T, F, F, F, F, F, F, F, F),
    ROW(plotterPictureOptional, F, T, T, T, F, F, F, F, F, F, F, F, F),
    ROW(mediaSizeInDegrees, F, F, F, F, T, F, F, F, F, F, F, F, F),
    ROW(rulersInDegrees, F, F, F, F, T, T, F, F, F, F, F, F, F),
    ROW(drawingSpeedsInDegrees, F, F, F, F, T, T, F, F, F, F, F, F, F),
    ROW(setupSheetShowsZAcceleration, T, T, T, T, F, T, T, T, T, T, T, F, T),
};

using S = std::string;

// Names for people and names for the firmware can differ: the Canvero Vistara is Canvero_2472 in
// firmwareIndexName and in its picture file. Libraries can be shared as well, and the Umbrine uses
// the Ovoline's. Comparison is exact, so spaces, capitals and the long dash in a toolset name all
// count.
const std::vector<Row<S>> kTextRows {
    ROW(machineName, "Unknown Machine Name", "Rivvel Canvero 1824", "Rivvel Canvero 2436",
        "Rivvel Canvero Vistara", "Rivvel Ovoline", "Rivvel Flaskette", "Generic / Custom Machine",
        "Kestra 12", "Rivvel Scriveno", "Sextine", "Torvin", "Rivvel Aquellon", "Umbrine"),
    ROW(svgFile, "", "images/Canvero1824.svg", "images/Canvero2436.svg", "images/Canvero2472.svg", "", "", "",
        "", "", "", "", "images/aquellon_rvsvg_1_bot.svg", ""),
    ROW(svgFileTop, "", "", "", "", "", "", "", "", "", "", "", "images/aquellon_rvsvg_1_top.svg", ""),
    ROW(defaultToolsetName, "", "Pilot G2", "Pilot G2", "Pilot G2", "Sharpie - UltraFine", "", "", "",
        "Pilot G2 — Normal", "", "", "Loaded Brush (Wet)", "Sharpie - UltraFine"),
    ROW(defaultToolLibrary, "", "canvero", "canvero", "canvero", "ovoline", "", "", "", "scriveno", "", "",
        "aquellon", "ovoline"),
    ROW(defaultPaletteUUID, "", "", "", "", "", "", "", "", "", "", "",
        "{00000804-0000-0000-0000-000000000001}", ""),
    ROW(axis1, "X", "X", "X", "X", "A", "X", "X", "X", "X", "X", "X", "X", "X"),
    ROW(axis2, "Y", "Y", "Y", "Y", "B", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y"),
    ROW(defaultUnitText, "", "", "", "", "°", "", "", "", "", "", "", "", ""),
    SAME(axis3, S("Z")),
    SAME(axis4, S("A")),
    SAME(axis5, S("B")),
    SAME(axis6, S("C")),
    ROW(firmwareIndexName, "", "Canvero_1824", "Canvero_2436", "Canvero_2472", "Ovoline", "Flaskette",
        "Generic", "Kestra_12", "Scriveno_85", "Sextine", "Torvin", "Aquellon", "Umbrine"),
    ROW(hostnameBase, "", "Canvero 1824", "Canvero 2436", "Canvero Vistara", "", "", "", "", "", "", "", "",
        ""),
    ROW(motionProfileName, "canvero", "canvero", "canvero", "canvero", "ovoline", "flaskette", "canvero",
        "scriveno", "scriveno", "scriveno", "canvero", "aquellon", "canvero"),
    ROW(motionAxisLetters, "XY", "XY", "XY", "XY", "AB", "AX", "XY", "XY", "XY", "XY", "XY", "XY", "XY"),
    ROW(setupSheetAxisLetters, "XY", "XY", "XY", "XY", "AB", "XA", "XY", "XY", "XY", "XY", "XY", "XY", "XY"),
    ROW(toolTerm, "Tool", "Tool", "Tool", "Tool", "Pen", "Pen", "Tool", "Tool", "Pen", "Tool", "Tool",
        "Brush", "Tool"),
};

using Usb = std::uint16_t;
// Three machines have a USB identity, with one vendor number and a different product number each.
// A pair of zeros means that the machine has none, and the lookup must not treat it as a match.
const std::vector<Row<Usb>> kUsbRows {
    ROW(usbVendorId, 0, 0x303A, 0x303A, 0, 0, 0, 0, 0, 0x303A, 0, 0, 0, 0),
    ROW(usbProductId, 0, 0x829C, 0x829D, 0, 0, 0, 0, 0, 0x829F, 0, 0, 0, 0),
};

using Sheet = rv::settings::PaperSize;
constexpr Sheet kArchA {304.8f, 228.6f};
// An empty entry is a default PaperSize, for machines that name no replacement sheet. The Scriveno
// has a different sheet for each unit system, while the Aquellon uses the same one for both.
const std::vector<Row<Sheet>> kSheetRows {
    ROW(fallbackSheetMetric, {}, {}, {}, {}, {}, {}, {}, {}, Sheet {210.f, 297.f}, {}, {}, kArchA, {}),
    ROW(fallbackSheetImperial, {}, {}, {}, {}, {}, {}, {}, {}, Sheet {215.9f, 279.4f}, {}, {}, kArchA, {}),
};

using Files = std::vector<std::string>;
// Vectors are equal only if their elements match in order, so the sequence of the names is part of
// what these lists check.
const Files kCanveroToolsets {"Canvero_Default_Pen.json", "Canvero_Default_Micron.json",
    "Canvero_Basic_Wet.json", "Canvero_Loaded_Brush.json", "Canvero_Balance_Basin.json",
    "Canvero_Balance_Wet.json"};
const Files kOvolineToolsets {"Default_Grouping_1.json", "Default_Grouping_2.json"};
const Files kScrivenoToolsets {"Scriveno_G2_Normal.json", "Scriveno_G2_HighSpeed.json",
    "Scriveno_G2_Graphics.json", "Scriveno_Ballpoint_Normal.json", "Scriveno_Ballpoint_HighSpeed.json",
    "Scriveno_Ballpoint_Graphics.json"};
// The numbers run 1, 3, 5, 4, 2, 6. Sorting this list would make the comparison fail.
const Files kAquellonToolsets {"Default_Grouping_1.json", "Default_Grouping_3.json",
    "Default_Grouping_5.json", "Default_Grouping_4.json", "Default_Grouping_2.json",
    "Default_Grouping_6.json"};
// Numeric order, with 10 after 9. A list sorted as text would put Default_10 straight after
// Default_1 and not match.
const Files kTwelveTools {"Default_1.json", "Default_2.json", "Default_3.json", "Default_4.json",
    "Default_5.json", "Default_6.json", "Default_7.json", "Default_8.json", "Default_9.json",
    "Default_10.json", "Default_11.json", "Default_12.json"};
const Files kEightTools {"Default_1.json", "Default_2.json", "Default_3.json", "Default_4.json",
    "Default_5.json", "Default_6.json", "Default_7.json", "Default_8.json"};

// The three Canveros share one list of toolsets. The Umbrine takes over both of the Ovoline's
// lists, so a change to kOvolineToolsets or kTwelveTools alters what is expected of two machines.
const std::vector<Row<Files>> kListRows {
    ROW(defaultGroupingFiles, {}, kCanveroToolsets, kCanveroToolsets, kCanveroToolsets, kOvolineToolsets, {},
        {}, {}, kScrivenoToolsets, {}, {}, kAquellonToolsets, kOvolineToolsets),
    ROW(defaultToolFiles, {}, {}, {}, {}, kTwelveTools, {}, {}, {}, {}, {}, {}, kEightTools, kTwelveTools),
    ROW(hostnameWords, {}, Files({"Canvero", "1824"}), Files({"Canvero", "2436"}), {}, {}, {}, {},
        {"Scriveno12"}, Files({"Scriveno", "8"}), {"Sextine"}, {"Torvin"}, {}, {}),
};

using Kind = rv::settings::ZFieldLabelKind;
constexpr Kind G = Kind::General;

// PressureDepth stands at position 8 alone, the same single machine for which usesPressureDepth is
// true.
const std::vector<Row<Kind>> kLabelKindRows {
    ROW(zFieldLabelKind, G, G, G, G, Kind::Rotary, G, G, Kind::DesktopPen, Kind::PressureDepth,
        Kind::DesktopPen, G, Kind::Watercolour, G),
};

using Families = std::vector<rv::settings::MediaSizeFamily>;
const Families kDrawing {rv::settings::MediaSizeFamily::Drawing};

// The order within an entry counts here too: the Scriveno lists Drawing before UsLegal. The plain
// description and the Flaskette have no family at all.
const std::vector<Row<Families>> kFamilyRows {
    ROW(mediaSizeFamilies, {}, kDrawing, kDrawing, kDrawing, {rv::settings::MediaSizeFamily::Egg}, {},
        kDrawing, kDrawing,
        Families({rv::settings::MediaSizeFamily::Drawing, rv::settings::MediaSizeFamily::UsLegal}), kDrawing,
        kDrawing, {rv::settings::MediaSizeFamily::Watercolour}, {rv::settings::MediaSizeFamily::Card}),
};

// Only the maxima differ; every minimum is 0.
const std::vector<Row<rv::settings::PlotterHeightRange>> kHeightRows {
    ROW(heightRange1, {}, {}, {}, {}, {0.f, 11.5f}, {}, {}, {}, {}, {}, {}, {}, {0.f, 13.f}),
    ROW(heightRange2, {}, {}, {}, {}, {0.f, 8.75f}, {}, {}, {}, {}, {}, {}, {}, {0.f, 13.f}),
    ROW(heightRange3, {}, {}, {}, {}, {0.f, 11.5f}, {}, {}, {}, {}, {}, {}, {}, {0.f, 13.f}),
};

#undef ROW
#undef SAME

// The four texts of an entry are label, tooltip, contextInfo and units, in that order. Empty
// strings are expected values as well, and so is the space at the end of "X/width ". The nine keys
// here are the complete set each description must have, since overrides only replace texts under
// existing keys.
const std::map<std::string, rv::settings::PlotterParamInfo> kGenericTexts {
    {"refillDist",
        {"Refill Distance", "Distance to draw before returning home for refilling. Use 0 to disable.",
            "<b>Refill Distance</b><br>After drawing this distance, the tool returns to refill. Set to 0 to "
            "disable.",
            "meters (m)"}},
    {"xyFeedrate",
        {"", "Maximum travel speed for X and Y axes",
            "<b>XY Feedrate</b><br>Travel speed for the X and Y axes while drawing.", ""}},
    {"zFeedrate",
        {"", "Speed for lifting and lowering pen",
            "<b>Z Feedrate</b><br>Speed for lifting and lowering the pen.", ""}},
    {"xAccel",
        {"", "Feature not available on generic machines.",
            "<b>XY Acceleration</b><br>This feature is only available on Rivvel plotters.", ""}},
    {"zAccel",
        {"", "Feature not available on generic machines.",
            "<b>Z Acceleration</b><br>This feature is only available on Rivvel plotters.", ""}},
    {"enableAbsoluteZPositions",
        {"Enable Absolute Z Positions",
            "Use absolute Z coordinates instead of relative offsets for tool positioning",
            "<b>Absolute Z Positioning</b><br>Use absolute Z coordinates instead of relative offsets for "
            "tool heights.",
            ""}},
    {"mediaPanelTitle", {"PAPER SETTINGS", "", "", ""}},
    {"mediaWidth", {"X/width ", "", "", ""}},
    {"mediaHeight", {"Y/height", "", "", ""}},
};

// One departure from the generic texts: the listed machines get the value in one field of one
// entry, and the others keep the generic text.
struct TextOverride
{
    std::vector<int> machines;
    const char *key;
    // Selects the field to replace, such as label or tooltip, so one kind of entry can serve all
    // of them.
    std::string rv::settings::PlotterParamInfo::*text;
    const char *value;
};

// No machine is listed twice for the same key and field, so the entries may stand in any order.
// Columns 0, 6, 10 and 12 appear nowhere and keep the generic texts throughout. A machine may also
// change just part of an entry: the Flaskette gets its own contextInfo for xyFeedrate but keeps
// the generic tooltip.
const std::vector<TextOverride> kTextOverrides {
    {{1, 2, 3}, "xAccel", &rv::settings::PlotterParamInfo::tooltip,
        "Maximum horizontal acceleration while drawing or painting"},
    {{7, 8, 9}, "xAccel", &rv::settings::PlotterParamInfo::tooltip, "Pen-down horizontal acceleration"},
    {{5}, "xAccel", &rv::settings::PlotterParamInfo::tooltip,
        "Maximum horizontal acceleration while drawing"},
    {{1, 2, 3, 7, 8, 9}, "xAccel", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>XY Acceleration</b><br>Horizontal acceleration while drawing. Lower values give crisper motion; "
        "higher "
        "values reduce plot time."},
    {{5}, "xAccel", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>XA Acceleration</b><br>Horizontal acceleration while drawing. Lower values give crisper motion; "
        "higher "
        "values reduce plot time."},
    {{1, 2, 3, 5, 7, 8, 9}, "zAccel", &rv::settings::PlotterParamInfo::tooltip,
        "Z axis (pen lift and lowering) acceleration"},
    {{1, 2, 3, 5, 7, 8, 9}, "zAccel", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>Z Acceleration</b><br>Acceleration for lifting and lowering the pen. Lower values set the pen "
        "down more "
        "gently; higher values save time."},
    {{4}, "xyFeedrate", &rv::settings::PlotterParamInfo::tooltip, "Drawing speed for pen and ball/egg axes"},
    {{4}, "xyFeedrate", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>AB Feedrate</b><br>Travel speed for the A axis (egg rotation) and B axis (pen arm) while "
        "drawing."},
    {{4}, "xAccel", &rv::settings::PlotterParamInfo::tooltip, "Maximum pen/ball acceleration while drawing"},
    {{4}, "xAccel", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>AB Acceleration</b><br>Acceleration for the pen arm and egg rotation. Lower values give crisper "
        "motion; "
        "higher values reduce plot time."},
    {{5}, "xyFeedrate", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>XA Feedrate</b><br>Travel speed for the X axis (carriage) and A axis (bottle rotation) while "
        "drawing."},
    {{4, 5}, "mediaPanelTitle", &rv::settings::PlotterParamInfo::label, "MEDIA SETTINGS"},
    {{4, 5}, "mediaWidth", &rv::settings::PlotterParamInfo::label, "Width "},
    {{4, 5}, "mediaHeight", &rv::settings::PlotterParamInfo::label, "Height"},
    {{11}, "refillDist", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>Refill Distance</b><br>After painting this distance, the brush returns to get more paint. Set to "
        "0 to "
        "disable."},
    {{11}, "xyFeedrate", &rv::settings::PlotterParamInfo::tooltip, "Brush speed for painting"},
    {{11}, "xAccel", &rv::settings::PlotterParamInfo::tooltip,
        "Maximum horizontal acceleration while painting"},
    {{11}, "xAccel", &rv::settings::PlotterParamInfo::contextInfo,
        "<b>XY Acceleration</b><br>Horizontal acceleration while painting. Lower values give crisper motion; "
        "higher "
        "values reduce painting time."},
};

// Lays the overrides for one column over a copy of the generic texts. For column 4, for example,
// the media panel title becomes "MEDIA SETTINGS", while refillDist stays generic because only
// machine 11 changes it.
std::map<std::string, rv::settings::PlotterParamInfo> expectedTexts(int column)
{
    auto texts = kGenericTexts;
    for (const TextOverride &change : kTextOverrides) {
        // The assignment below goes through operator[], which adds an entry for an unknown key. A
        // misspelt key therefore shows up later as a text the real description does not have.
        if (std::find(change.machines.begin(), change.machines.end(), column) != change.machines.end())
            texts[change.key].*change.text = change.value;
    }
    return texts;
}

// Ids outside 1 to 12 all share column 0, the plain description, so both 13 and -1 give 0.
int columnOf(int id)
{
    return id >= 1 && id <= 12 ? id : 0;
}

template <typename V>
void expectRows(const std::vector<Row<V>> &rows, const rv::settings::PlotterConfig &actual,
    rv::settings::PlotterConfig &expected, int column)
{
    for (const Row<V> &row : rows) {
        SCOPED_TRACE(row.name);
        // Not a fatal check, so one run reports all rows that differ for a machine.
        EXPECT_EQ(actual.*row.member, row.values[column]);
        // Stores the table's value and not the actual one. The expected object thus stays
        // independent of the code under test, and a wrong member also shows in the final
        // comparison.
        expected.*row.member = row.values[column];
    }
}

// Takes a machine id as its parameter and holds no state.
class MachineTable : public ::testing::TestWithParam<int>
{
};

TEST_P(MachineTable, MatchesEveryRowOfTheMachineTables)
{
    const int id = GetParam();
    const int column = columnOf(id);
    const std::shared_ptr<rv::settings::PlotterConfig> actual = rv::settings::createPlotterConfig(id);
    // Fatal, because everything below dereferences the pointer.
    ASSERT_NE(actual, nullptr);

    // Start from the plain description and apply the table: whatever a model
    // changes outside the tables makes the final comparison fail.
    rv::settings::PlotterConfig expected;
    // Uses the column and not the id: a description made for 13 or -1 must report NoMachine and
    // not repeat the number it was asked for.
    expected.machineType = static_cast<rv::settings::MachineID>(column);
    EXPECT_EQ(actual->machineType, expected.machineType);
    expectRows(kFloatRows, *actual, expected, column);
    expectRows(kDoubleRows, *actual, expected, column);
    expectRows(kIntRows, *actual, expected, column);
    expectRows(kBoolRows, *actual, expected, column);
    expectRows(kTextRows, *actual, expected, column);
    expectRows(kListRows, *actual, expected, column);
    expectRows(kHeightRows, *actual, expected, column);
    expectRows(kLabelKindRows, *actual, expected, column);
    expectRows(kFamilyRows, *actual, expected, column);
    expectRows(kUsbRows, *actual, expected, column);
    expectRows(kSheetRows, *actual, expected, column);
    expected.paramInfo = expectedTexts(column);
    // Together with the lookups below this proves that the key sets are equal. Nine entries exist
    // and each of the nine expected keys is found, so there is no room for an extra one.
    EXPECT_EQ(actual->paramInfo.size(), 9u);
    // The whole-object comparison would also notice a wrong text, but could not say which.
    // Comparing field by field under the key's trace names the text that differs.
    for (const auto &[key, info] : expected.paramInfo) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(actual->paramInfo.count(key));
        EXPECT_EQ(actual->paramInfo.at(key).label, info.label);
        EXPECT_EQ(actual->paramInfo.at(key).tooltip, info.tooltip);
        EXPECT_EQ(actual->paramInfo.at(key).contextInfo, info.contextInfo);
        EXPECT_EQ(actual->paramInfo.at(key).units, info.units);
    }
    EXPECT_TRUE(expected == *actual) << "a member outside the tables differs from the plain value";
}

// Covers all the machines plus 0, 13 and -1, the nearest ids outside on both sides. GoogleTest
// does not allow a minus sign in a test name, so -1 is written as "minus1" and the others become
// "id0", "id1" and so on.
INSTANTIATE_TEST_SUITE_P(AllIds, MachineTable,
    ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1), [](const auto &info) {
        return info.param < 0 ? std::string("minus1") : "id" + std::to_string(info.param);
    });

TEST(MachineCatalogue, HoldsEveryModelOnceInSelectorOrder)
{
    std::vector<int> ids;
    for (const auto &model : rv::settings::machineCatalogue()) {
        SCOPED_TRACE(model->machineName);
        ids.push_back(model->machineType);
        // The catalogue and the factory must agree, so code may read facts from either one.
        EXPECT_TRUE(*model == *rv::settings::createPlotterConfig(model->machineType));
        // Compares addresses: the lookup has to return the catalogue's own object, not an equal
        // copy.
        EXPECT_EQ(&rv::settings::machineFacts(model->machineType), model.get());
    }
    // The order is that of the selector and not of the ids. The six machines with selectorLevel 0
    // come first, then the five with level 2, and last the Umbrine with level 1. Comparing the
    // full list also shows that no id is missing or repeated.
    EXPECT_EQ(ids, (std::vector<int> {1, 2, 8, 4, 11, 3, 5, 6, 7, 9, 10, 12}));
    for (int outside : {-1, 0, 13}) {
        SCOPED_TRACE(outside);
        // An id without a machine still yields a usable reference, to a description equal to a
        // default-constructed one.
        EXPECT_TRUE(rv::settings::machineFacts(outside) == rv::settings::PlotterConfig());
    }
}

// A USB port names a model only by the vendor and product the catalogue gives it.
TEST(MachineCatalogue, UsbIdsNameTheirModel)
{
    struct Case
    {
        std::uint16_t vendor;
        std::uint16_t product;
        int machine;
    };
    // After the three real pairs come the near misses: a known vendor with an unknown product, a
    // known product under another vendor, and zeros. Nine catalogue machines hold 0 for both
    // numbers, so a lookup that only tested for equality would answer the last pair with one of
    // them and not with 0.
    for (const Case &c : {Case {0x303A, 0x829C, 1}, Case {0x303A, 0x829D, 2}, Case {0x303A, 0x829F, 8},
             Case {0x303A, 0x829E, 0}, Case {0x303A, 0x1001, 0}, Case {0x1234, 0x829C, 0},
             Case {0x303A, 0, 0}, Case {0, 0, 0}}) {
        // Printed in decimal, so 0x829C appears as 33436. That product occurs twice, once for each
        // vendor, and the expected machine in the failure message tells the two cases apart.
        SCOPED_TRACE(c.product);
        EXPECT_EQ(rv::settings::machineIdForUsb(c.vendor, c.product), c.machine);
    }
}

// The generator reads two facts off others: a setup block shows in the
// summaries where tools are installed over it, and a machine that installs at
// the pen-up height parks there too.
TEST(MachineCatalogue, SetupBlockAndParkingFollowTheInstallFacts)
{
    // The reasons differ: machine 4 has a setup block but does not use the install height, while
    // 7, 8, 9 and 11 have no block at all.
    const std::vector<int> noSetupBlockInSummary {4, 7, 8, 9, 11};
    const std::vector<int> alwaysParksAtPenUp {4};
    for (const auto &model : rv::settings::machineCatalogue()) {
        SCOPED_TRACE(model->machineName);
        const int id = model->machineType;
        const auto listed = [id](const std::vector<int> &ids) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        // Both facts have to hold, so changing either one for a machine alters the result. Giving
        // the Ovoline an install height, for instance, would bring its block into the summary and
        // fail this check.
        EXPECT_EQ(model->hasSetupBlock && model->useInstallHeight, !listed(noSetupBlockInSummary));
        EXPECT_EQ(!model->useInstallHeight, listed(alwaysParksAtPenUp));
    }
}

TEST(PlotterConfigFactory, EveryCallMakesANewEqualObject)
{
    for (int id : {-1, 0, 1, 6, 8, 10, 12, 13}) {
        SCOPED_TRACE(id);
        const auto first = rv::settings::createPlotterConfig(id);
        const auto second = rv::settings::createPlotterConfig(id);
        // Two calls for the same id must not share an object. Otherwise a caller that adjusts its
        // description would change another caller's as well.
        EXPECT_NE(first.get(), second.get());
        EXPECT_TRUE(*first == *second);
        // A count of 1 shows that the caller is the sole owner and the factory keeps no reference
        // to the object.
        EXPECT_EQ(first.use_count(), 1);
    }
}

// The key is the short form "refillDist", while the member with the distance itself is called
// refillDistance. Neither the longer name nor another capitalisation may find the entry.
TEST(PlotterConfigFactory, ParameterKeysAreExact)
{
    const auto config = rv::settings::createPlotterConfig(0);
    EXPECT_EQ(config->paramInfo.count("refillDist"), 1u);
    EXPECT_EQ(config->paramInfo.count("refillDistance"), 0u);
    EXPECT_EQ(config->paramInfo.count("RefillDist"), 0u);
}

// Id 0 and the Generic machine look alike in many fields but must not be exchanged: the paper
// limit is 99999 for the first and 1000000 for the second, and only the second is a machine in the
// catalogue.
TEST(PlotterConfigFactory, PlainDescriptionIsNotTheGenericModel)
{
    const auto plain = rv::settings::createPlotterConfig(0);
    const auto generic = rv::settings::createPlotterConfig(rv::settings::Machine::Generic);
    EXPECT_EQ(plain->paperXmax, 99999.f);
    EXPECT_EQ(generic->paperXmax, 1000000.f);
    EXPECT_FALSE(*plain == *generic);
}

TEST(PlotterConfigFactory, SinglePrecisionLimitsAreNotRounded)
{
    const auto canvero = rv::settings::createPlotterConfig(rv::settings::Machine::Canvero1824);
    // The limit lies 0.1 above 457.2, so a sheet exactly that wide still fits. Rounding the limit
    // down would lose that room, which is why both the right value and the near one are checked.
    // The height works the same way with 609.7 and 609.6.
    EXPECT_EQ(canvero->paperXmax, 457.3f);
    EXPECT_NE(canvero->paperXmax, 457.2f);
    EXPECT_EQ(canvero->paperYmax, 609.7f);
    EXPECT_NE(canvero->paperYmax, 609.6f);
    const auto scriveno = rv::settings::createPlotterConfig(rv::settings::Machine::Scriveno85);
    // The limit of 215.99 sits in a narrow gap: below 216, yet not below the 215.9 of the Letter
    // sheet. If it fell under that, the replacement sheet would itself lie outside the limits.
    EXPECT_LT(scriveno->paperXmax, 216.f);
    // Both fallback papers fit the Scriveno: A4 and Letter.
    EXPECT_GE(scriveno->paperXmax, 215.9f);
    EXPECT_GE(scriveno->paperYmax, 297.f);
}

TEST(PlotterConfigFactory, TextsAreUtf8)
{
    // The bytes are written out so that the check does not depend on how the compiler reads this
    // source: C2 B0 is the degree sign in UTF-8, and E2 80 94 is the long dash.
    EXPECT_EQ(rv::settings::createPlotterConfig(rv::settings::Machine::Ovoline)->defaultUnitText, "\xC2\xB0");
    // The space after \x94 also ends the escape. A hex digit in its place would be read as part of
    // the number.
    EXPECT_EQ(rv::settings::createPlotterConfig(rv::settings::Machine::Scriveno85)->defaultToolsetName,
        "Pilot G2 \xE2\x80\x94 Normal");
}

TEST(MachineIdType, IsAMetaEnumForPropertiesAndQml)
{
    // Works only for an enum registered with Qt's meta-object system, and without that
    // registration this line does not compile.
    const QMetaEnum meta = QMetaEnum::fromType<rv::settings::MachineID>();
    ASSERT_TRUE(meta.isValid());
    // The twelve machines and NoMachine.
    EXPECT_EQ(meta.keyCount(), 13);
    EXPECT_STREQ(meta.valueToKey(0), "NoMachine");
    // Keys follow the enum and not the display name: machine 3 is Canvero2472 here but "Rivvel
    // Canvero Vistara" in its description.
    EXPECT_STREQ(meta.valueToKey(3), "Canvero2472");
    EXPECT_STREQ(meta.valueToKey(12), "Umbrine");
    // Checks both directions, enum to int and int to enum, because an enum value may reach C++
    // from a QVariant as a plain number.
    EXPECT_EQ(QVariant::fromValue(rv::settings::Machine::Scriveno85).toInt(), 8);
    EXPECT_EQ(QVariant(8).value<rv::settings::MachineID>(), rv::settings::Machine::Scriveno85);
}

}  // namespace
