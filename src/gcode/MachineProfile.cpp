/*
 * Supplies a machine's motion limits as a value filled from a constant preset table. forModel
 * picks the row by name and fromPreset spreads its limits over the five axes.
 * machineProfileForType takes the name from the machine's configuration, then replaces the X and Z
 * travel where the configuration gives one.
 */
#include "gcode/MachineProfile.h"

#include "settings/PlotterConfig.h"

#include <array>
#include <string>

namespace rv::gcode {

namespace {

struct AxisLimits
{
    double maxRate;
    double maxAccel;
    double rapidAccel;
    std::optional<double> travel;
};

// The rows of kPresets are filled by position, so reordering members here or in AxisLimits changes
// what their numbers mean.
struct Preset
{
    std::string_view name;
    AxisLimits x;
    AxisLimits y;
    AxisLimits z;
    // The pen moves on the rotary axes A and B, which share the limits of x and y.
    bool drawsOnRotaryAxes = false;
};

// The first entry is the fallback for every unknown name.
constexpr std::array<Preset, 5> kPresets {{
    {"canvero", {40000, 2000, 3000, 915}, {40000, 2000, 3000, 610}, {50000, 10000, 10000, 60}},
    {"ovoline", {25000, 15000, 20000, 360}, {9500, 10000, 20000, 92}, {12500, 100000, 100000, 20.25}, true},
    {"flaskette", {10000, 2000, 5000, 360}, {7200, 10000, 2000, 348}, {10000, 2000, 5000, 47}},
    {"scriveno", {10000, 50000, 10000, 216}, {10000, 50000, 8000, std::nullopt}, {25000, 35000, 25000, 7}},
    {"aquellon", {15000, 5000, 7000, 368}, {15000, 5000, 7000, 227.5}, {8400, 100000, 100000, 15}},
}};

constexpr double kPresetTimeScale = 1.012;

AxisProfile presentAxis(const AxisLimits &limits)
{
    return AxisProfile {true, limits.maxRate, limits.maxAccel, limits.rapidAccel, limits.travel};
}

MachineProfile fromPreset(const Preset &preset)
{
    MachineProfile profile;
    profile.x = presentAxis(preset.x);
    profile.y = presentAxis(preset.y);
    profile.z = presentAxis(preset.z);
    // On "ovoline" A gets X's travel of 360 and B gets Y's 92; X and Y stay present too.
    if (preset.drawsOnRotaryAxes) {
        profile.a = profile.x;
        profile.b = profile.y;
    } else {
        // Spelled out because a default AxisProfile counts as present.
        profile.a = AxisProfile {false, 0.0, 0.0, 0.0, std::nullopt};
        profile.b = profile.a;
    }
    profile.timeScale = kPresetTimeScale;
    return profile;
}

// Only ASCII letters change: a name with other letters must not match a preset by accident.
std::string asciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char &c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace

// "OVOLINE" finds its row after lower-casing; a name that matches no row falls through to the
// first.
MachineProfile MachineProfile::forModel(std::string_view model)
{
    const std::string name = asciiLower(model);
    for (const Preset &preset : kPresets) {
        if (preset.name == name)
            return fromPreset(preset);
    }
    return fromPreset(kPresets.front());
}

MachineProfile machineProfileForType(int machineType)
{
    const rv::settings::PlotterConfig &machine = rv::settings::machineFacts(machineType);
    MachineProfile profile = MachineProfile::forModel(machine.motionProfileName);
    // Zero or less keeps the preset's travel. A was copied from X earlier, so this override leaves
    // A unchanged.
    if (machine.motionProfileXTravel > 0.0f)
        profile.x.travel = machine.motionProfileXTravel;
    if (machine.motionProfileZTravel > 0.0f)
        profile.z.travel = machine.motionProfileZTravel;
    return profile;
}

}  // namespace rv::gcode
