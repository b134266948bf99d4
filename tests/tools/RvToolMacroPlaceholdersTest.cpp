/*
 * Checks how Z, feed and position placeholders in a tool's macro texts turn into numbers. A table
 * of cases changes a fresh tool, stores a text and reads it back twice: once expanded and once as
 * stored. A second test goes through the property system for six macro texts and shows that
 * expansion happens at each read, so a later height change appears without storing the text again.
 */
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

#include "ToolGeometries.h"
#include "tools/RvTool.h"

namespace {

// A plain pen: draw depth 1, zOffset 0, macros off, pen up 5, setup 3.
struct PlaceholderCase
{
    const char *name;
    // Runs on a fresh tool before the text is stored, so each case states only what differs from
    // the plain pen.
    std::function<void(rv::tools::RvTool &)> setUp;
    QString text;
    QString expected;
};

const auto plainPen = [](rv::tools::RvTool &) {};

}  // namespace

TEST(RvToolMacroPlaceholders, ExpandToTheToolsCurrentNumbers)
{
    // Sums for the plain pen: travel is draw depth 1 plus pen up 5, giving 6, and install is 1
    // plus setup 3, giving 4. Machine 7 adds no block and gives 1. A brush leaves out the draw
    // depth, so its travel is 5.
    const PlaceholderCase cases[] = {
        {"engage", plainPen, "{zEngage}", "0"},
        {"refill", plainPen, "{zRefill}", "0"},
        {"travel", plainPen, "{zTravel}", "6"},
        {"installWithBlock", [](rv::tools::RvTool &t) { t.setMachineID(1); }, "{zInstall}", "4"},
        {"installWithoutBlock", [](rv::tools::RvTool &t) { t.setMachineID(7); }, "{zInstall}", "1"},
        {"brushEngage", [](rv::tools::RvTool &t) { t.setType(rv::tools::RvTool::Paintbrush); }, "{zEngage}",
            "0"},
        {"brushTravel", [](rv::tools::RvTool &t) { t.setType(rv::tools::RvTool::Paintbrush); }, "{zTravel}",
            "5"},
        {"pressureDepthEngage", stampPressureDepthHead, "{zEngage}", "2.25"},
        {"pressureDepthEngageNeverBelowZero",
            [](rv::tools::RvTool &t) {
                stampPressureDepthHead(t);
                rv::tools::PressureDepthGeometry g = t.pressureDepthGeometry();
                g.installBaseZ = 0.5f;
                t.setPressureDepthGeometry(g);
                t.setDrawDepth(0.0f);
            },
            "{zEngage}", "0"},
        {"travelClampedToTheMachine",
            [](rv::tools::RvTool &t) {
                // The sum would be 3 + 5 = 8, but the machine limit of 6 caps it.
                t.setDrawDepth(3.0f);
                t.setMachineZMax(6.0f);
            },
            "{zTravel}", "6"},
        {"feeds", [](rv::tools::RvTool &t) { t.setXyFeedrate(1234567.0); }, "F{xyFeedrate} F{zFeedrate}",
            "F1.23457e+06 F1000"},
        {"refillLocation",
            [](rv::tools::RvTool &t) {
                t.setRefillLocationX(0.3f);
                t.setRefillLocationY(0.00001f);
            },
            "X{xPos} Y{yPos}", "X0.3 Y1e-05"},
        {"actionZ",
            [](rv::tools::RvTool &t) {
                // Each offset is added to draw depth 1. The three water actions give 1 - 0.5 = 0.5
                // and the refill, which uses the paint pan, gives 1 + 2.5 = 3.5.
                t.setWaterDishZOffset(-0.5f);
                t.setPaintPanZOffset(2.5f);
            },
            "{zPrimeEngage} {zPreRefillEngage} {zRefillEngage} {zPostRefillEngage}", "0.5 0.5 3.5 0.5"},
        {"everyOccurrence", plainPen, "G1 Z{zEngage}\nG1 Z{zTravel}\nG1 Z{zEngage}", "G1 Z0\nG1 Z6\nG1 Z0"},
        {"otherBracesStay", plainPen, "{ZENGAGE} {zengage} { zEngage } {zEngage {unknown}}",
            "{ZENGAGE} {zengage} { zEngage } {zEngage {unknown}}"},
        {"empty", plainPen, "", ""},
    };
    for (const PlaceholderCase &c : cases) {
        SCOPED_TRACE(c.name);
        rv::tools::RvTool tool;
        c.setUp(tool);
        tool.setRefillAction(c.text);
        EXPECT_EQ(tool.refillAction().toStdString(), c.expected.toStdString());
        // Reading must not replace the stored text, or the placeholders would be lost after the
        // first expansion.
        EXPECT_EQ(tool.storedRefillAction(), c.text);
    }
}

TEST(RvToolMacroPlaceholders, EverySixMacroTextExpandsOnReadOnly)
{
    const char *macros[] = {
        "startAction", "changeAction", "primeAction", "refillAction", "preRefillAction", "postRefillAction"};
    for (const char *macro : macros) {
        SCOPED_TRACE(macro);
        rv::tools::RvTool tool;
        ASSERT_TRUE(tool.setProperty(macro, "G0 Z{zTravel}"));
        EXPECT_EQ(tool.property(macro).toString(), "G0 Z6");
        // The text is not set again, yet travel becomes 1 + 2.5 = 3.5, so the expanded result
        // cannot have been kept from the first read.
        tool.setPenUpHeight(2.5f);
        EXPECT_EQ(tool.property(macro).toString(), "G0 Z3.5");
    }
    rv::tools::RvTool tool;
    tool.setRefillAction("{zRefill}");
    EXPECT_TRUE(tool.hasRefillAction());
    EXPECT_EQ(tool.storedRefillAction(), "{zRefill}");
}
