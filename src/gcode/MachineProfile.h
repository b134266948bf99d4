#pragma once

#include <optional>
#include <string_view>

namespace rv::gcode {

// One machine axis as the time estimator and the G-code checker see it. Rates
// are per minute and accelerations per second squared, in the axis's unit
// (millimetres, or degrees on a rotary axis).
struct AxisProfile
{
    bool present = true;
    double maxRate = 0.0;
    double maxAccel = 0.0;
    double rapidAccel = 0.0;
    std::optional<double> travel;  // absent: unlimited

    bool operator==(const AxisProfile &) const = default;
};

// The motion limits of a drawing machine: a plain value made from one of the
// built-in presets. A default-constructed profile accepts every axis and has no
// limits; the checker uses it when it is given no profile.
struct MachineProfile
{
    AxisProfile x;
    AxisProfile y;
    AxisProfile z;
    AxisProfile a;
    AxisProfile b;
    double junctionDeviation = 0.01;
    double timeScale = 1.0;
    bool probeInput = false;
    std::optional<char> toolLengthAxis = 'Z';
    bool laserMode = false;

    bool operator==(const MachineProfile &) const = default;

    // The preset named by `model`, compared after lower-casing ASCII letters;
    // any other name gives "canvero".
    static MachineProfile forModel(std::string_view model);
};

// The profile the generator uses for a machine type (`MachineID`); unknown
// types get "canvero".
MachineProfile machineProfileForType(int machineType);

}  // namespace rv::gcode
