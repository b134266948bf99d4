/*
 * Checks the motion limits picked for a machine, by model name and by numeric type, against
 * profiles built by hand. The helpers build on one another: axis() fills one axis, preset() joins
 * three of them with shared values, and a function per machine supplies the numbers. The lookup
 * tests compare whole profiles, so a changed preset has to be changed here too.
 */
#include "gcode/MachineProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

rv::gcode::AxisProfile axis(double rate, double accel, double rapid, std::optional<double> travel)
{
    return rv::gcode::AxisProfile {true, rate, accel, rapid, travel};
}

rv::gcode::MachineProfile preset(rv::gcode::AxisProfile x, rv::gcode::AxisProfile y, rv::gcode::AxisProfile z)
{
    // Fields not set below, such as toolLengthAxis and laserMode, keep their defaults. a and b
    // have to be written out because a default axis counts as present.
    rv::gcode::MachineProfile p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.a = rv::gcode::AxisProfile {false, 0, 0, 0, std::nullopt};
    p.b = rv::gcode::AxisProfile {false, 0, 0, 0, std::nullopt};
    p.junctionDeviation = 0.01;
    p.timeScale = 1.012;
    return p;
}

// The default of 915 is also the fallback expected for unknown names and types.
rv::gcode::MachineProfile canvero(double xTravel = 915)
{
    return preset(
        axis(40000, 2000, 3000, xTravel), axis(40000, 2000, 3000, 610), axis(50000, 10000, 10000, 60));
}
// The egg machine draws on A and B, which carry the limits of x and y.
rv::gcode::MachineProfile ovoline()
{
    rv::gcode::MachineProfile p = preset(
        axis(25000, 15000, 20000, 360), axis(9500, 10000, 20000, 92), axis(12500, 100000, 100000, 20.25));
    // Copied after preset(), which marks a and b absent. x and y stay present as well.
    p.a = p.x;
    p.b = p.y;
    return p;
}
rv::gcode::MachineProfile flaskette()
{
    return preset(axis(10000, 2000, 5000, 360), axis(7200, 10000, 2000, 348), axis(10000, 2000, 5000, 47));
}
rv::gcode::MachineProfile scriveno()
{
    return preset(
        axis(10000, 50000, 10000, 216), axis(10000, 50000, 8000, std::nullopt), axis(25000, 35000, 25000, 7));
}
// The Scriveno's motion in the frame of a desktop plotter's catalogue entry.
rv::gcode::MachineProfile desktop(double width)
{
    return preset(axis(10000, 50000, 10000, width), axis(10000, 50000, 8000, std::nullopt),
        axis(25000, 35000, 25000, 15));
}
rv::gcode::MachineProfile aquellon()
{
    return preset(
        axis(15000, 5000, 7000, 368), axis(15000, 5000, 7000, 227.5), axis(8400, 100000, 100000, 15));
}

TEST(MachineProfileTest, DefaultProfileHasAllAxesAndNoLimits)
{
    const rv::gcode::MachineProfile p;
    for (const rv::gcode::AxisProfile *a : {&p.x, &p.y, &p.z, &p.a, &p.b}) {
        EXPECT_TRUE(a->present);
        EXPECT_EQ(a->maxRate, 0.0);
        EXPECT_EQ(a->maxAccel, 0.0);
        EXPECT_EQ(a->rapidAccel, 0.0);
        EXPECT_FALSE(a->travel.has_value());
    }
    EXPECT_EQ(p.junctionDeviation, 0.01);
    EXPECT_EQ(p.timeScale, 1.0);
    EXPECT_FALSE(p.probeInput);
    EXPECT_EQ(p.toolLengthAxis, 'Z');
    EXPECT_FALSE(p.laserMode);
}

TEST(MachineProfileTest, ForModelNamesThePresets)
{
    struct Case
    {
        std::string name;
        rv::gcode::MachineProfile expected;
    };
    // Letter case is ignored, but nothing is trimmed or shortened: a leading space, a trailing
    // digit or an embedded NUL makes another name and gives the fallback. The explicit length 8 in
    // the last case keeps the NUL in the string.
    const Case cases[] = {
        {"canvero", canvero()},
        {"ovoline", ovoline()},
        {"Ovoline", ovoline()},
        {"OVOLINE", ovoline()},
        {"flaskette", flaskette()},
        {"ScRiVeNo", scriveno()},
        {"aquellon", aquellon()},
        {" ovoline", canvero()},
        {"ovoline2", canvero()},
        {"", canvero()},
        {"unknown", canvero()},
        // "\xc3\x96" is a capital O with diaeresis in UTF-8: not an ASCII letter, never lower-cased.
        {"\xc3\x96voline", canvero()},
        {std::string("ovoline\0", 8), canvero()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::gcode::MachineProfile::forModel(c.name), c.expected);
    }
}

TEST(MachineProfileTest, MachineTypesPickTheirPreset)
{
    struct Case
    {
        int type;
        rv::gcode::MachineProfile expected;
    };
    const Case cases[] = {
        {1, canvero(458)},
        {2, canvero(915)},
        {3, canvero(1829)},
        {4, ovoline()},
        {5, flaskette()},
        {6, canvero()},
        {7, desktop(279.5)},
        {8, scriveno()},
        {9, desktop(99999)},
        {10, canvero()},
        {11, aquellon()},
        {12, canvero()},
        {0, canvero()},
        {99, canvero()},
        {-1, canvero()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(rv::gcode::machineProfileForType(c.type), c.expected);
    }
    // Read straight from the profile, so this check does not rest on how profiles compare: type 1
    // is narrower in X and keeps the full Y travel.
    EXPECT_EQ(rv::gcode::machineProfileForType(1).y.travel, 610.0);
}

}  // namespace
