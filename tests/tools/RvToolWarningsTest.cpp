/*
 * Checks the Z motion a tool derives from its settings, and the warnings, hints and read-outs
 * built on it. The tests set a few heights and feeds, then compare the numbers handed on as
 * ToolParams, the analysis of long Z moves, the ceiling texts and the segments of the down and up
 * strokes. On a plain tool, engage lies the draw depth below the canvas and travel the pen-up
 * height above it; the pressure-depth head has heights of its own and a read-out counted from the
 * paper. Inputs marked Various should lead to no warning or to an indeterminate read-out. The last
 * test ties this to the signals, checking which of them announce that the derived results may have
 * changed.
 */
#include <QMetaMethod>
#include <QVariantList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SignalRecorder.h"
#include "ToolGeometries.h"
#include "gcodecore/gcode/ToolParams.h"
#include "settings/PlotterConfig.h"
#include "tools/RvTool.h"

namespace {

// Draw depth 1 and zOffset 3 put the canvas at 3, engage at 2 and travel at
// 8, with soft touchdown from 0.5 above to 0.3 below the paper at 2400.
void softTouchdownPen(rv::tools::RvTool &tool)
{
    // Draw depth and pen-up height keep their defaults of 1 and 5, which is where engage 3 - 1 = 2
    // and travel 3 + 5 = 8 come from. Two-stage lift stays off, so the way up is a single move
    // until a test enables it.
    tool.setZOffset(3.0f);
    tool.setZFeedrate(6000.0);
    tool.setApproachAbovePaper(0.5f);
    tool.setSlowPastContact(0.3f);
    tool.setTouchdownSpeed(2400.0f);
}

// A machine whose long Z moves lose steps above 10000 mm/min and 12000 mm/s².
rv::settings::PlotterConfig limitedMachine()
{
    rv::settings::PlotterConfig machine;
    // While this is true the tool's own Z acceleration counts. When it is false, zAccelMax is used
    // instead.
    machine.configurableZAccel = true;
    machine.zAccelMax = 30000;
    machine.longZMoveFeedLimit = 10000;
    machine.longZMoveAccelLimit = 12000;
    return machine;
}

// One piece of a stroke at constant feed. Heights are in mm and the feed in mm/min, and from is
// above to on the way down.
struct Segment
{
    double from, to, feed;
};

void expectSegments(const QVariant &list, const std::vector<Segment> &expected)
{
    const QVariantList segments = list.toList();
    // ASSERT leaves only this helper, not the calling test. It keeps the loop from indexing past a
    // list that is too short.
    ASSERT_EQ(segments.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap segment = segments[i].toMap();
        // Heights are results of float arithmetic, such as 3 - 0.3, and need a tolerance. Feeds
        // are passed through unchanged and can be compared exactly.
        EXPECT_FLOAT_EQ(segment["from"].toDouble(), expected[i].from);
        EXPECT_FLOAT_EQ(segment["to"].toDouble(), expected[i].to);
        EXPECT_EQ(segment["feed"].toDouble(), expected[i].feed);
    }
}

// Distance and feed come in as finished text, so a test states the rounded form it expects instead
// of repeating the rounding. The two limits each appear twice in the sentence, and arg() fills
// both places.
QString longMoveText(const char *move, const char *feed, int accel, int feedLimit, int accelLimit)
{
    return QString::fromUtf8(
        "Tool moves of %1 mm reach about %2 mm/min with a Z acceleration of %3 mm/s². On this machine, long "
        "Z "
        "moves above %4 mm/min with Z acceleration above %5 mm/s² can lose steps, and the tool then stops "
        "lifting fully. Lower the Z feed rate to %4 or the Z acceleration to %5.")
        .arg(move, feed)
        .arg(accel)
        .arg(feedLimit)
        .arg(accelLimit);
}

}  // namespace

TEST(RvToolMotion, ToolParamsCarryTheToolsNumbers)
{
    rv::tools::RvTool tool;
    softTouchdownPen(tool);
    tool.setXyFeedrate(2500.0);
    tool.setEnableLeadInOut(true);
    tool.setLeadAngle(45.0f);
    tool.setEnableTwoStageLift(true);
    const rvsvgcore::ToolParams p = tool.toToolParams();
    EXPECT_EQ(p.zEngage, 2.0f);
    EXPECT_EQ(p.zTravel, 8.0f);
    EXPECT_EQ(p.zFeed, 6000.0);
    EXPECT_EQ(p.xyFeed, 2500.0);
    EXPECT_TRUE(p.enableLeadInOut);
    EXPECT_EQ(p.leadAngle, 45.0f);
    EXPECT_EQ(p.touchdownSpeed, 2400.0);
    EXPECT_EQ(p.canvasZ, 3.0f);
    EXPECT_EQ(p.approachAbovePaper, 0.5f);
    EXPECT_EQ(p.slowPastContact, 0.3f);
    EXPECT_TRUE(p.enableTwoStageLift);
    // Automatic top zone: 0.5 mm at the touchdown speed.
    EXPECT_EQ(p.liftApproachHeight, 0.5f);
    EXPECT_EQ(p.liftTouchdownSpeed, 2400.0);

    // Zero is a real setting and is passed on as zero. The default of -1 is what selects the
    // automatic values checked above.
    tool.setLiftApproachHeight(0.0f);
    tool.setLiftTouchdownSpeed(0.0f);
    EXPECT_EQ(tool.toToolParams().liftApproachHeight, 0.0f);
    EXPECT_EQ(tool.toToolParams().liftTouchdownSpeed, 0.0);
    tool.setLiftApproachHeight(1.25f);
    tool.setLiftTouchdownSpeed(900.0f);
    EXPECT_EQ(tool.effectiveLiftApproachHeight(), 1.25f);
    EXPECT_EQ(tool.effectiveLiftTouchdownSpeed(), 900.0f);
    // NaN must not reach the motion parameters; it ends up as the automatic height of 0.5.
    tool.setLiftApproachHeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(tool.effectiveLiftApproachHeight(), 0.5f);
}

TEST(RvToolWarnings, LongMovesWarnAboveBothLimits)
{
    rv::tools::RvTool tool;  // canvas 1, engage 0, travel 6: one fast 6 mm move each way
    tool.setMachineID(6);
    tool.setZFeedrate(60000.0);
    tool.setZAccel(15000);
    const rv::tools::LongZMoveAnalysis analysis = tool.longZMoveAnalysis(limitedMachine());
    EXPECT_TRUE(analysis.warn);
    EXPECT_DOUBLE_EQ(analysis.longestFastMove, 6.0);
    // The peak speed of a move that accelerates over its first half and brakes over the second is
    // sqrt(acceleration * distance). Here sqrt(15000 * 6) = 300 mm/s, times 60 gives 18000 mm/min,
    // which is below the Z feed of 60000.
    EXPECT_DOUBLE_EQ(analysis.reachedFeed, 18000.0);
    EXPECT_EQ(analysis.zAccelUsed, 15000);
    EXPECT_EQ(
        rv::tools::RvTool::describeLongZMoves(analysis), longMoveText("6.0", "18000", 15000, 10000, 12000));

    // A slow Z feed caps the reached speed.
    tool.setZFeedrate(9000.0);
    EXPECT_DOUBLE_EQ(tool.longZMoveAnalysis(limitedMachine()).reachedFeed, 9000.0);
    EXPECT_FALSE(tool.longZMoveAnalysis(limitedMachine()).warn);
    // Acceleration at the limit is not above it.
    tool.setZFeedrate(60000.0);
    // The move still reaches about 16100 mm/min, well above the feed limit of 10000. Both limits
    // have to be exceeded, so an acceleration equal to its limit is enough to stay quiet.
    tool.setZAccel(12000);
    EXPECT_FALSE(tool.longZMoveAnalysis(limitedMachine()).warn);
}

TEST(RvToolWarnings, LongMoveAccelerationFallsBackToTheMachines)
{
    rv::tools::RvTool tool;
    tool.setZFeedrate(60000.0);
    // An acceleration this small is not taken as a usable setting, and the machine's maximum of
    // 30000 replaces it.
    tool.setZAccel(5);
    EXPECT_EQ(tool.longZMoveAnalysis(limitedMachine()).zAccelUsed, 30000);
    tool.setZAccel(15000);
    rv::settings::PlotterConfig fixed = limitedMachine();
    // On a machine without configurable Z acceleration the tool's 15000 is ignored, although it is
    // a usable value.
    fixed.configurableZAccel = false;
    EXPECT_EQ(tool.longZMoveAnalysis(fixed).zAccelUsed, 30000);
}

TEST(RvToolWarnings, LongMovesCountOnlyFastSegments)
{
    rv::tools::RvTool tool;
    softTouchdownPen(tool);
    // Overrides the zOffset of 3 set by the helper, so the heights match those of a default tool.
    tool.setZOffset(0.0f);  // canvas 1, engage 0, travel 6
    tool.setZFeedrate(60000.0);
    tool.setZAccel(15000);
    // Down: 6 -> 1.5 fast, 1.5 -> 0.7 slow, 0.7 -> 0 fast; up: 0 -> 6 fast.
    EXPECT_DOUBLE_EQ(tool.longZMoveAnalysis(limitedMachine()).longestFastMove, 6.0);
    // Soft lift slows the paper zone and the top 0.5 mm: up is 0.7, 0.8, 4, 0.5.
    tool.setEnableTwoStageLift(true);
    const rv::tools::LongZMoveAnalysis analysis = tool.longZMoveAnalysis(limitedMachine());
    // Down and up are judged together: the fast 4.5 mm from 6 to 1.5 beats the 4 mm left on the
    // way up. The speed is sqrt(15000 * 4.5) * 60 = 15588, shown as 15600.
    EXPECT_DOUBLE_EQ(analysis.longestFastMove, 4.5);
    EXPECT_TRUE(rv::tools::RvTool::describeLongZMoves(analysis).startsWith(
        "Tool moves of 4.5 mm reach about 15600 mm/min"));
}

TEST(RvToolWarnings, LongMoveTextRoundsTheFeedToHundreds)
{
    // The text function is static and works from the analysis alone, so the fields can be filled
    // by hand to sit exactly on a rounding edge. 17950 goes up to 18000 and 17949 down to 17900,
    // while the distance 5.96 is shown with one decimal as 6.0.
    rv::tools::LongZMoveAnalysis analysis;
    analysis.warn = true;
    analysis.longestFastMove = 5.96;
    analysis.zAccelUsed = 20000;
    analysis.feedLimit = 10000;
    analysis.accelLimit = 15000;
    analysis.reachedFeed = 17950.0;
    EXPECT_EQ(
        rv::tools::RvTool::describeLongZMoves(analysis), longMoveText("6.0", "18000", 20000, 10000, 15000));
    analysis.reachedFeed = 17949.0;
    EXPECT_EQ(
        rv::tools::RvTool::describeLongZMoves(analysis), longMoveText("6.0", "17900", 20000, 10000, 15000));
    // The other fields keep their values, so the flag alone decides whether there is a text.
    analysis.warn = false;
    EXPECT_EQ(rv::tools::RvTool::describeLongZMoves(analysis), QString());
}

TEST(RvToolWarnings, LongMovePropertiesJudgeAgainstTheToolsMachine)
{
    // Unlike longZMoveAnalysis(), these properties take no machine from the caller. The machine ID
    // stored in the tool selects the limits.
    rv::tools::RvTool tool;
    tool.setZFeedrate(60000.0);
    tool.setZAccel(20000);
    // No machine, or one without limits: never a warning.
    EXPECT_FALSE(tool.longZMoveWarning());
    EXPECT_EQ(tool.longZMoveWarningText(), QString());
    tool.setMachineID(1);
    EXPECT_FALSE(tool.longZMoveWarning());
    // The Scriveno 85 checks above 10000 mm/min and 15000 mm/s²:
    // sqrt(20000 * 6) * 60 = 20785.
    tool.setMachineID(8);
    EXPECT_TRUE(tool.longZMoveWarning());
    EXPECT_EQ(tool.longZMoveWarningText(), longMoveText("6.0", "20800", 20000, 10000, 15000));
    // Various inputs are not judged.
    tool.setSlowPastContact(rv::tools::kVariousValue);
    EXPECT_FALSE(tool.longZMoveWarning());
    // Restored so that the next check depends on the Various acceleration alone.
    tool.setSlowPastContact(0.3f);
    tool.setZAccel(-999999);
    EXPECT_FALSE(tool.longZMoveWarning());
}

TEST(RvToolWarnings, CeilingOfThePressureDepthHead)
{
    struct Case
    {
        float penUp;
        float depth;
        QString expected;
    };
    // Pen-up height and pressure depth share 4 mm in these rows. Pen up 1.5 leaves 2.5 for the
    // depth, so a depth of 3 is reduced. Pen up 4.5 leaves nothing, so the text asks for a lower
    // pen-up height instead. A depth of 2.5001 falls within the tolerance and gives no warning.
    const Case cases[] = {
        {1.5f, 3.0f,
            "Pressure Depth 3.00 mm does not fit with Pen Up 1.50 mm on this machine, so pressure is reduced "
            "to "
            "2.50 mm. Lower Pressure Depth to 2.50 mm or lower Pen Up."},
        {4.5f, 3.0f,
            "Pen Up 4.50 mm is too high for this machine, so Pressure Depth 3.00 mm cannot be applied. Lower "
            "Pen "
            "Up to 4.00 mm or less."},
        {1.5f, 2.5f, ""},
        {1.5f, 2.5001f, ""},
        {rv::tools::kVariousValue, 3.0f, ""},
        {1.5f, rv::tools::kVariousValue, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        rv::tools::RvTool tool;
        stampPressureDepthHead(tool);
        tool.setPenUpHeight(c.penUp);
        tool.setDrawDepth(c.depth);
        // Flag and text are separate properties and have to agree: a warning always has a text,
        // and no warning means an empty one.
        EXPECT_EQ(tool.zCeilingWarning(), !c.expected.isEmpty());
        EXPECT_EQ(tool.zCeilingWarningText().toStdString(), c.expected.toStdString());
    }
    // Pen up 5.5 and depth 3 add up to 8.5, more than the machine's 6, yet a tool without the
    // pressure-depth head gets no ceiling warning.
    rv::tools::RvTool plain;
    plain.setMachineZMax(6.0f);
    plain.setPenUpHeight(5.5f);
    plain.setDrawDepth(3.0f);
    EXPECT_FALSE(plain.zCeilingWarning());
}

TEST(RvToolWarnings, ProfileReadoutOfAPlainTool)
{
    rv::tools::RvTool tool;
    softTouchdownPen(tool);
    const QVariantMap readout = tool.zProfileReadout();
    EXPECT_FALSE(readout["indeterminate"].toBool());
    EXPECT_FALSE(readout["paperRelative"].toBool());
    EXPECT_EQ(readout["contact"].toDouble(), tool.userCanvasZ());
    EXPECT_EQ(readout["fastFeed"].toDouble(), 6000.0);
    // The slow zone runs from 3 + 0.5 = 3.5 down to 3 - 0.3 = 2.7. Above and below it the stroke
    // uses the Z feed.
    expectSegments(readout["down"], {{8, 3.5, 6000}, {3.5, 2.7, 2400}, {2.7, 2, 6000}});
    expectSegments(readout["up"], {{2, 8, 6000}});

    // Ramps slower than Z set the fast feed.
    tool.setEnableLeadInOut(true);
    tool.setLeadAngle(60.0f);
    tool.setXyFeedrate(3000.0);
    // The angle of 60 degrees does not scale the result: the fast feed is the XY feed of 3000
    // itself, because it is lower than the Z feed of 6000.
    EXPECT_EQ(tool.zProfileReadout()["fastFeed"].toDouble(), 3000.0);
}

TEST(RvToolWarnings, ProfileReadoutOfThePressureDepthHeadCountsFromThePaper)
{
    rv::tools::RvTool tool;
    stampPressureDepthHead(tool);  // canvas 3, engage 2.25, travel 4.5
    softTouchdownPen(tool);
    const QVariantMap readout = tool.zProfileReadout();
    EXPECT_TRUE(readout["paperRelative"].toBool());
    // The canvas height of 3 is subtracted, so contact is 0 and travel 4.5 becomes 1.5. The slow
    // piece from 3.5 to 2.7 becomes 0.5 to -0.3 and is cut at 0.
    EXPECT_EQ(readout["contact"].toDouble(), 0.0);
    // Down in machine Z: 4.5 -> 3.5 -> 2.7 -> 2.25; the part below the paper is left out.
    expectSegments(readout["down"], {{1.5, 0.5, 6000}, {0.5, 0, 2400}});
    expectSegments(readout["up"], {{0, 1.5, 6000}});
}

TEST(RvToolWarnings, ProfileReadoutIsIndeterminateWithoutUsableInputs)
{
    struct Case
    {
        const char *property;
        QVariant value;
        bool indeterminate;
    };
    // A zero Z feed counts as unusable just like a Various one. The dish height matters only when
    // an enabled action takes its Z from it, hence the one false row.
    const Case cases[] = {
        {"zFeedrate", rv::tools::kVariousValue, true}, {"zFeedrate", 0.0, true},
        {"liftTouchdownSpeed", rv::tools::kVariousValue, true}, {"zOffset", rv::tools::kVariousValue, true},
        {"waterDishZOffset", rv::tools::kVariousValue, false},  // no active action uses it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        rv::tools::RvTool tool;
        softTouchdownPen(tool);
        tool.setProperty(c.property, c.value);
        const QVariantMap readout = tool.zProfileReadout();
        EXPECT_EQ(readout["indeterminate"].toBool(), c.indeterminate);
        if (!c.indeterminate)
            continue;
        // The whole map is compared. The keys stay present with zeros and empty lists, so a reader
        // finds each field even when nothing could be computed.
        EXPECT_EQ(readout,
            QVariantMap({{"indeterminate", true}, {"paperRelative", false}, {"contact", 0.0},
                {"down", QVariantList()}, {"up", QVariantList()}, {"fastFeed", 0.0}}));
    }
    // An active dip on a Various dish makes the canvas unknown.
    rv::tools::RvTool tool;
    // Macros must be enabled and the action count above zero for the dish to matter. Prime takes
    // its Z from the water dish by default.
    tool.setEnableMacros(true);
    tool.setPrimeActionCount(1);
    tool.setWaterDishZOffset(rv::tools::kVariousValue);
    EXPECT_TRUE(tool.zProfileReadout()["indeterminate"].toBool());
    // On the pressure-depth head zOffset plays no part.
    rv::tools::RvTool head;
    stampPressureDepthHead(head);
    head.setZOffset(rv::tools::kVariousValue);
    EXPECT_FALSE(head.zProfileReadout()["indeterminate"].toBool());
}

TEST(RvToolWarnings, SoftTouchdownAndSoftLiftHints)
{
    rv::tools::RvTool tool;
    softTouchdownPen(tool);
    EXPECT_FALSE(tool.softTouchdownNoEffect());
    // Equal to the Z feed of 6000, so the slow zone is no longer slower than the rest of the
    // stroke.
    tool.setTouchdownSpeed(6000.0f);
    EXPECT_TRUE(tool.softTouchdownNoEffect());
    // Without an approach height there is no soft touchdown, and so nothing to hint at. Enabling
    // two-stage lift brings the touchdown speed back into use and the hint with it, but the lift's
    // paper zone has no height to work with.
    tool.setApproachAbovePaper(0.0f);
    EXPECT_FALSE(tool.softTouchdownNoEffect());
    tool.setEnableTwoStageLift(true);
    EXPECT_TRUE(tool.softTouchdownNoEffect());
    EXPECT_TRUE(tool.softLiftPaperZoneInactive());
    tool.setApproachAbovePaper(0.5f);
    EXPECT_FALSE(tool.softLiftPaperZoneInactive());
    tool.setTouchdownSpeed(rv::tools::kVariousValue);
    EXPECT_FALSE(tool.softTouchdownNoEffect());
}

TEST(RvToolWarnings, SlowPastContactDeeperThanThePenGoes)
{
    rv::tools::RvTool tool;
    softTouchdownPen(tool);  // draw depth 1
    EXPECT_FALSE(tool.slowPastContactClamped());
    // The pen goes 1 mm below the paper, so a slow zone of 1.5 mm cannot be completed. A depth of
    // 1.00005 is within the tolerance.
    tool.setSlowPastContact(1.5f);
    EXPECT_TRUE(tool.slowPastContactClamped());
    tool.setSlowPastContact(1.00005f);
    EXPECT_FALSE(tool.slowPastContactClamped());
    // Puts back a value that does clamp, so the two checks below show that the missing approach
    // height and then the brush type each switch the hint off.
    tool.setSlowPastContact(1.5f);
    tool.setApproachAbovePaper(0.0f);
    EXPECT_FALSE(tool.slowPastContactClamped());
    tool.setApproachAbovePaper(0.5f);
    tool.setType(rv::tools::RvTool::Paintbrush);
    EXPECT_FALSE(tool.slowPastContactClamped());

    // The pressure-depth head goes the escape margin below the paper.
    rv::tools::RvTool head;
    stampPressureDepthHead(head);
    head.setApproachAbovePaper(0.5f);
    // The head goes 0.75 mm below the paper, from canvas 3 to engage 2.25. A value equal to that
    // still fits; 1.0 does not.
    head.setSlowPastContact(0.75f);
    EXPECT_FALSE(head.slowPastContactClamped());
    head.setSlowPastContact(1.0f);
    EXPECT_TRUE(head.slowPastContactClamped());
}

TEST(RvToolWarnings, EachInputSignalAnnouncesTheThreeNotificationsOnce)
{
    // These names are compared as text with the signals found in the meta object. A signal left
    // out of this list is required to announce nothing, so a new input has to be added here and to
    // the count below.
    const char *inputs[] = {"zFeedrateChanged", "zAccelChanged", "xyFeedrateChanged", "drawDepthChanged",
        "penUpHeightChanged", "zOffsetChanged", "approachAbovePaperChanged", "slowPastContactChanged",
        "touchdownSpeedChanged", "enableTwoStageLiftChanged", "liftApproachHeightChanged",
        "liftTouchdownSpeedChanged", "enableLeadInOutChanged", "leadAngleChanged", "typeChanged",
        "machineZMaxChanged", "machineIDChanged", "pressureDepthGeometryChanged", "toolChanged",
        "isBrushToolChanged", "enableMacrosChanged", "primeZChanged", "preRefillZChanged", "refillZChanged",
        "postRefillZChanged", "primeActionCountChanged", "preRefillActionCountChanged",
        "refillActionCountChanged", "postRefillActionCountChanged", "primeActionSourceChanged",
        "preRefillActionSourceChanged", "refillActionSourceChanged", "postRefillActionSourceChanged",
        "waterDishZOffsetChanged", "paintPanZOffsetChanged"};
    ASSERT_EQ(std::size(inputs), 35u);
    rv::tools::RvTool tool;
    SignalRecorder recorder;
    // The warning signals are deliberately not ignored on this recorder, since they are what is
    // being counted.
    recorder.watch(&tool);
    const QMetaObject &meta = rv::tools::RvTool::staticMetaObject;
    // Starting at methodOffset() skips signals inherited from QObject, such as destroyed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray name = method.name();
        SCOPED_TRACE(name.constData());
        recorder.names.clear();
        // Invoking the signal emits it without changing any value, which isolates its connections
        // from the setters. No arguments are passed, so a signal with parameters would fail here.
        // The direct connection makes the recorded list complete on return.
        ASSERT_TRUE(method.invoke(&tool, Qt::DirectConnection));
        const bool isInput = std::find(std::begin(inputs), std::end(inputs), name) != std::end(inputs);
        QStringList announced = recorder.names;
        // The signal's own name is removed first. For the three notifications this leaves an empty
        // list, so they must not trigger one another.
        announced.removeAll(QString::fromLatin1(name));
        EXPECT_EQ(announced, isInput ? kToolWarningSignals : QStringList())
            << announced.join(' ').toStdString();
    }

    // A setter that emits several inputs announces once per input.
    recorder.names.clear();
    tool.setWaterDishZOffset(-1.0f);  // water: prime, pre-refill and post-refill
    // The dish height's own signal and the three Z signals are four inputs, so each notification
    // comes four times; they are not merged into one.
    EXPECT_EQ(recorder.names.count("zCeilingWarningChanged"), 4);
}
