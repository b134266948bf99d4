/*
 * Drives the image tool's settings through Qt's property system and checks what is stored,
 * announced and logged. The table kPictorineSettingInfos steers the first test: a row's name finds
 * the property, defaultOf gives its expected start value, and Write judges a setter by the notify
 * signals it causes. Changes to grid settings are also watched through pixelGridWidthChanged,
 * because they recompute the cell size and the cell counts. The remaining tests pin literal edge
 * values, linked settings, log lines and delivery across threads. Spies and message captures
 * record from their construction on, so they are created before the action they observe.
 */
#include <QMetaProperty>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "imagetool/PictorineBackend.h"
#include "rvtest/MessageCapture.h"

namespace {

using rv::imagetool::PictorineBackend;
using rv::imagetool::PictorineSettings;
using rv::imagetool::SettingEffect;
using rv::imagetool::SettingRule;

// Expands the settings table into one name comparison per row, so a new row is covered without an
// edit here. The value comes from a plain PictorineSettings, not from the backend, which makes it
// an independent expectation. A name outside the table gives an invalid QVariant, which fails the
// comparison with the property.
QVariant defaultOf(const char *name)
{
    const PictorineSettings defaults;
// The trailing dots swallow further table columns. fromValue keeps the member's own type, so an
// int setting yields an int variant.
#define RV_TEST_DEFAULT(Type, member, Name, def, rule, effect, ...)                                          \
    if (qstrcmp(name, #member) == 0)                                                                         \
        return QVariant::fromValue(defaults.member);
    RV_PICTORINE_SETTINGS(RV_TEST_DEFAULT)
#undef RV_TEST_DEFAULT
    return {};
}

// The rule bounds are doubles even for int settings. Converting here gives the variant the
// property's own type, so that the value read back can be compared with the one written.
QVariant numberOf(QMetaType type, double value)
{
    return type.id() == QMetaType::Int ? QVariant(int(value)) : QVariant(value);
}

// Writes one value through the property and reports whether the setter took it.
struct Write
{
    // A reference, so the backend has to outlive this object.
    PictorineBackend &backend;
    QMetaProperty property;

    bool operator()(const QVariant &value) const
    {
        // A fresh spy for this one write: its count is 0 or 1 and is not mixed with signals from
        // earlier writes.
        QSignalSpy notify(&backend, property.notifySignal());
        QSignalSpy grid(&backend, &PictorineBackend::pixelGridWidthChanged);
        const QVariant before = property.read(&backend);
        property.write(&backend, value);
        const QVariant after = property.read(&backend);
        // The signal decides, not the stored value. Two signals for one write would read as
        // unchanged here, which is why the next line reports them separately.
        const bool changed = notify.count() == 1;
        EXPECT_LE(notify.count(), 1);
        if (!changed) {
            EXPECT_EQ(after, before) << "refused value stored";
            EXPECT_EQ(grid.count(), 0);
            return false;
        }
        // An accepted value must be stored exactly as given, neither clamped nor rounded.
        EXPECT_EQ(after, value);
        // Settings with the NoArg effect announce themselves without a value, and first().first()
        // on an empty argument list would be out of range.
        if (property.notifySignal().parameterCount() == 1) {
            EXPECT_EQ(notify.first().first(), value);
        }
        return true;
    }
};

// The ends of every range are taken, a value just beyond is refused, an equal
// value emits nothing, NaN never gets in, and only the grid settings recompute
// the grid.
TEST(PictorineSettings, EverySetterFollowsItsTableRow)
{
    // One backend serves the whole table, so values written for earlier rows are still in place
    // when a later row is tested. The default check below therefore also shows that writing one
    // setting did not disturb a later one.
    PictorineBackend backend;
    const QMetaObject *meta = backend.metaObject();
    // These four still get the name, signal and default checks, but not the generic writes. Units
    // takes two texts and refuses others, and the two line settings change each other, so
    // arbitrary writes would not fit the pattern.
    const QSet<QByteArray> ownSteps = {"imagePath", "units", "linesVertical", "linesAngleDegrees"};
    for (const rv::imagetool::PictorineSettingInfo &info : rv::imagetool::kPictorineSettingInfos) {
        SCOPED_TRACE(info.name);
        const int index = meta->indexOfProperty(info.name);
        ASSERT_GE(index, 0);
        const QMetaProperty property = meta->property(index);
        ASSERT_TRUE(property.isWritable());
        ASSERT_EQ(property.notifySignal().name(), QByteArray(info.name) + "Changed");
        EXPECT_EQ(property.notifySignal().parameterCount(), info.effect == SettingEffect::NoArg ? 0 : 1);
        EXPECT_EQ(property.read(&backend), defaultOf(info.name));
        if (ownSteps.contains(info.name))
            continue;

        const Write write {backend, property};
        // Spans all writes of this row, unlike the spy inside Write, and is evaluated after the
        // switch.
        QSignalSpy grid(&backend, &PictorineBackend::pixelGridWidthChanged);
        const QMetaType type = property.metaType();
        const double low = info.rule.low, high = info.rule.high;
        switch (type.id()) {
        case QMetaType::Bool:
            EXPECT_TRUE(write(!property.read(&backend).toBool()));
            EXPECT_FALSE(write(property.read(&backend)));
            break;
        // Comparison is case-sensitive: "Changed" after "changed" is a new value.
        case QMetaType::QString:
            EXPECT_TRUE(write(QStringLiteral("changed")));
            EXPECT_FALSE(write(QStringLiteral("changed")));
            EXPECT_TRUE(write(QStringLiteral("Changed")));
            break;
        // The same colours in another order count as a change.
        case QMetaType::QStringList:
            EXPECT_TRUE(write(QStringList {"#112233", "#445566"}));
            EXPECT_FALSE(write(QStringList {"#112233", "#445566"}));
            EXPECT_TRUE(write(QStringList {"#445566", "#112233"}));
            break;
        default: {
            const bool isInt = type.id() == QMetaType::Int;
            // The distance used to step just past a bound. A range from -1 to 0.9 gives 0.019, so
            // the value tried below it is -1.019; a range of 0 to 0.5 would give 0.005 and is
            // raised to 0.01.
            const double step = isInt ? 1.0 : std::max(0.01, (high - low) * 0.01);
            switch (info.rule.kind) {
            case SettingRule::Closed:
            case SettingRule::OddClosed: {
                // Start at the end that differs from the default.
                const bool lowFirst = property.read(&backend).toDouble() != low;
                // With a range of 1 to 10 and a default of 1, this writes 10 and then 1; with a
                // default of 5 it writes 1 and then 10. Either way both writes are real changes
                // and must emit.
                EXPECT_TRUE(write(numberOf(type, lowFirst ? low : high)));
                EXPECT_TRUE(write(numberOf(type, lowFirst ? high : low)));
                // The value now stands at one end of the range. A setter that clamped instead of
                // refusing would go unnoticed at that end, but would emit a change at the opposite
                // one.
                EXPECT_FALSE(write(numberOf(type, low - step)));
                EXPECT_FALSE(write(numberOf(type, high + step)));
                // Both ends are odd, so their inner neighbours are even: a range of 3 to 51 tries
                // 4 and 50. They lie within the bounds and are refused for their parity alone.
                if (info.rule.kind == SettingRule::OddClosed) {
                    EXPECT_FALSE(write(numberOf(type, low + 1)));
                    EXPECT_FALSE(write(numberOf(type, high - 1)));
                }
                break;
            }
            case SettingRule::AboveLow:
                // Here the bound itself is outside the range, and the first value taken lies one
                // step above it.
                EXPECT_FALSE(write(numberOf(type, low)));
                EXPECT_TRUE(write(numberOf(type, low + step)));
                break;
            case SettingRule::AtLeastLow:
                // Far above first: a default at the bound itself would make writing it no change.
                EXPECT_FALSE(write(numberOf(type, low - step)));
                EXPECT_TRUE(write(numberOf(type, low + 1e6)));
                EXPECT_TRUE(write(numberOf(type, low)));
                break;
            case SettingRule::AnyValue:
                EXPECT_TRUE(write(numberOf(type, -12345)));
                EXPECT_TRUE(write(numberOf(type, 12345)));
                break;
            }
            // Equal values, and for doubles values within a relative 1e-12.
            const double current = property.read(&backend).toDouble();
            EXPECT_FALSE(write(numberOf(type, current)));
            if (!isInt) {
                // Scaling zero gives zero again, so the near-equal check would say nothing new.
                if (current != 0.0) {
                    // A relative difference of 1e-13 is a tenth of the tolerance, so it must count
                    // as the same value.
                    EXPECT_FALSE(write(current * (1.0 + 1e-13)));
                }
                // NaN compares false with both bounds, so a test for "below low or above high"
                // would let it in. It has to be refused even where the rule takes any value.
                EXPECT_FALSE(write(std::numeric_limits<double>::quiet_NaN()));
            }
        }
        }
        const bool gridFollows = info.effect == SettingEffect::Grid;
        // Works both ways: a grid setting must have recomputed the grid at least once, and another
        // setting must not have touched it.
        EXPECT_EQ(grid.count() > 0, gridFollows);
    }
}

TEST(PictorineSettings, SpecificEdgesAndEquality)
{
    struct Case
    {
        // Has to be an existing property name, because the lookup below does not check for an
        // index of -1.
        const char *name;
        QVariant value;
        // False covers a value outside the rule as well as one that counts as equal to the current
        // value. For example, strokeWidthMM 4.0000000000001 is within range but differs from the
        // default 4.0 by a relative 2.5e-14, so it is no change.
        bool accepted;
    };
    const Case cases[] = {
        {"colorCount", 0, false},
        {"colorCount", 129, false},
        {"colorCount", 128, true},
        {"strokeOverlapMM", -1.0, true},
        {"strokeOverlapMM", 0.9, true},
        {"strokeOverlapMM", -1.01, false},
        {"strokeOverlapMM", 0.95, false},
        {"detailTraceBlockSize", 3, true},
        {"detailTraceBlockSize", 51, true},
        {"detailTraceBlockSize", 2, false},
        {"detailTraceBlockSize", 12, false},
        {"detailTraceBlockSize", 1, false},
        {"detailTraceBlockSize", 53, false},
        {"saturation", -1, false},
        {"paperMarginMM", 0.0, true},
        {"paperWidthMM", 0.0, false},
        {"strokeWidthMM", 4.0000000000001, false},
        {"strokeWidthMM", 4.001, true},
        {"lightnessOffset", 1e-300, true},
        // The window's slider for the smallest paint-shapes region starts at 4.
        {"paintByNumbersMinAreaMM2", 4.0, true},
        {"paintByNumbersMinAreaMM2", 3.9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value.toString().toStdString());
        // A new object for each case, so a value is measured against the default and not against
        // the case before it.
        PictorineBackend backend;
        const QMetaProperty property
            = backend.metaObject()->property(backend.metaObject()->indexOfProperty(c.name));
        QSignalSpy notify(&backend, property.notifySignal());
        const QVariant before = property.read(&backend);
        property.write(&backend, c.value);
        EXPECT_EQ(notify.count(), c.accepted ? 1 : 0);
        EXPECT_EQ(property.read(&backend), c.accepted ? c.value : before);
    }
}

TEST(PictorineSettings, NewObjectState)
{
    // Must exist before the backend: the grid message checked at the end is logged while the
    // backend is constructed.
    rv::test::MessageCapture messages;
    PictorineBackend backend;
    EXPECT_EQ(backend.statusMessage(), "Ready to load an image");
    EXPECT_EQ(backend.cellSizeMM(), 4.0);
    EXPECT_EQ(backend.pixelGridWidth(), 54);
    EXPECT_EQ(backend.pixelGridHeight(), 73);
    EXPECT_EQ(backend.units(), "in");
    EXPECT_FALSE(backend.isProcessing());
    EXPECT_FALSE(backend.imageLoaded());
    EXPECT_EQ(backend.processingProgress(), 0.0);
    EXPECT_TRUE(backend.svgOutput().isEmpty());
    EXPECT_TRUE(backend.imagePreview().isEmpty());
    EXPECT_TRUE(backend.processingStage().isEmpty());
    EXPECT_TRUE(messages.contains(
        QtDebugMsg, "Pixel grid updated: 54 x 73 cells, cell size: 4 mm (stroke: 4 mm, overlap: 0 %)"));
}

TEST(PictorineSettings, TheDefaultsMapHoldsEveryRowAsANewObjectHasIt)
{
    rv::test::MessageCapture messages;
    const PictorineBackend backend;
    const QVariantMap defaults = backend.settingDefaults();
    EXPECT_EQ(defaults.size(), qsizetype(std::size(rv::imagetool::kPictorineSettingInfos)));
    const QMetaObject &meta = PictorineBackend::staticMetaObject;
    for (const rv::imagetool::PictorineSettingInfo &info : rv::imagetool::kPictorineSettingInfos) {
        SCOPED_TRACE(info.name);
        const QMetaProperty property = meta.property(meta.indexOfProperty(info.name));
        ASSERT_TRUE(property.isValid());
        // A missing key gives an invalid variant, which the type check reports.
        const QVariant value = defaults.value(QString::fromLatin1(info.name));
        // Checked apart from the value, because QVariant's comparison converts between numeric
        // types and would call an int 4 and a double 4.0 equal.
        EXPECT_EQ(value.metaType(), property.metaType());
        EXPECT_TRUE(value == property.read(&backend)) << value.toString().toStdString();
    }
    // Two literal values as anchors: the loop compares the map with a live object, so it would
    // still pass if both changed together.
    EXPECT_EQ(defaults.value("paintShadesV2WaterStrokeOpacity"), QVariant(0.3));
    EXPECT_EQ(defaults.value("renderMode"), QVariant(QStringLiteral("lines")));
}

TEST(PictorineSettings, PixelGridFollowsStrokeOverlapAndPaper)
{
    struct Case
    {
        double overlap;
        double margin;
        double cell;
        int width;
        int height;
    };
    // The cell is the stroke width times one minus the overlap: 4 x 0.75 = 3 mm and 4 x 1.5 = 6
    // mm. Counts drop the fraction, so 216 mm of drawable width gives 72 or 36 cells. With the
    // wide margin the width comes out between -3 and -2 cells and is cut towards zero, to -2.
    const Case cases[] = {
        {0.25, 6.3, 3.0, 72, 97},
        {-0.5, 6.3, 6.0, 36, 48},
        // A margin over half the paper gives negative counts, unclamped.
        {0.0, 120.0, 4.0, -2, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.overlap);
        PictorineBackend backend;
        backend.setPaperMarginMM(c.margin);
        backend.setStrokeOverlapMM(c.overlap);
        EXPECT_DOUBLE_EQ(backend.cellSizeMM(), c.cell);
        EXPECT_EQ(backend.pixelGridWidth(), c.width);
        EXPECT_EQ(backend.pixelGridHeight(), c.height);
    }

    // Every recomputation announces all three values, changed or not.
    PictorineBackend backend;
    QSignalSpy width(&backend, &PictorineBackend::pixelGridWidthChanged);
    QSignalSpy height(&backend, &PictorineBackend::pixelGridHeightChanged);
    QSignalSpy cell(&backend, &PictorineBackend::cellSizeMMChanged);
    backend.setFillMode(QStringLiteral("zoomToFill"));
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(height.count(), 1);
    EXPECT_EQ(cell.count(), 1);
    // Neither call may recompute the grid: 4.0 equals the current stroke width, and the hatch
    // inset is not a grid setting.
    backend.setStrokeWidthMM(4.0);
    backend.setHatchInsetMM(2.0);
    EXPECT_EQ(width.count(), 1);
}

TEST(PictorineSettings, LinesDirectionKeepsAngleAndFlagInStep)
{
    struct Case
    {
        double angle;
        bool vertical;
    };
    // The flag is true from 45 degrees up to, but not including, 135. Both edges are tried, with
    // 134.9 just inside.
    for (const Case c : {Case {45.0, true}, Case {135.0, false}, Case {30.0, false}, Case {134.9, true}}) {
        SCOPED_TRACE(c.angle);
        PictorineBackend backend;
        // Starting from false makes 45 and 134.9 flip the flag while 30 and 135 leave it. The
        // spies come afterwards, so this call isn't counted.
        backend.setLinesVertical(false);
        QSignalSpy verticalChanged(&backend, &PictorineBackend::linesVerticalChanged);
        QSignalSpy angleChanged(&backend, &PictorineBackend::linesAngleDegreesChanged);
        backend.setLinesAngleDegrees(c.angle);
        EXPECT_EQ(backend.linesVertical(), c.vertical);
        EXPECT_EQ(angleChanged.count(), 1);
        // Announced even when the flag kept its value (30 after false).
        EXPECT_EQ(verticalChanged.count(), 1);
    }

    PictorineBackend backend;
    backend.setLinesAngleDegrees(100.0);
    backend.setLinesVertical(true);  // already true: the angle stays
    EXPECT_EQ(backend.linesAngleDegrees(), 100.0);
    QSignalSpy angleChanged(&backend, &PictorineBackend::linesAngleDegreesChanged);
    // Clearing the flag can't leave 100 degrees standing, as that angle means vertical, so the
    // angle goes to 0 and is announced with its new value.
    backend.setLinesVertical(false);
    EXPECT_EQ(backend.linesAngleDegrees(), 0.0);
    ASSERT_EQ(angleChanged.count(), 1);
    EXPECT_EQ(angleChanged.first().first().toDouble(), 0.0);
}

TEST(PictorineSettings, UnitsTakeOnlyMillimetresOrInches)
{
    PictorineBackend backend;
    QSignalSpy changed(&backend, &PictorineBackend::unitsChanged);
    // Three calls without effect: an unknown unit, the right unit in the wrong case, and the unit
    // already set.
    backend.setUnits(QStringLiteral("cm"));
    backend.setUnits(QStringLiteral("MM"));
    backend.setUnits(QStringLiteral("in"));
    EXPECT_EQ(changed.count(), 0);
    backend.toggleUnits();
    EXPECT_EQ(backend.units(), "mm");
    backend.toggleUnits();
    EXPECT_EQ(backend.units(), "in");
    EXPECT_EQ(changed.count(), 2);
    // Lengths stay in millimetres whatever the units say.
    EXPECT_EQ(backend.strokeWidthMM(), 4.0);
}

TEST(PictorineSettings, SettersThatLogTheirCalls)
{
    rv::test::MessageCapture messages;
    PictorineBackend backend;
    QSignalSpy changed(&backend, &PictorineBackend::linesDitheringEnabledChanged);
    // The call is logged before the comparison with the current value matters: false is already
    // set, so there is a message but no signal.
    backend.setLinesDitheringEnabled(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(messages.contains(QtDebugMsg, "setLinesDitheringEnabled called with: false"));
    backend.setLinesDitheringEnabled(true);
    EXPECT_TRUE(messages.contains(QtDebugMsg, "  -> Changed m_linesDitheringEnabled to: true"));
    backend.setPaintV5EnableWaterWash(true);
    // The space before the closing bracket comes from QDebug, which puts one between streamed
    // items.
    EXPECT_TRUE(
        messages.contains(QtDebugMsg, "[DEBUG] setPaintV5EnableWaterWash called with: true (was: false )"));
    EXPECT_TRUE(messages.contains(QtDebugMsg, "[DEBUG] Water wash setting changed to: true"));
}

TEST(PictorineSettings, StatusFromAnotherThreadArrivesInOrderOnTheObjectsThread)
{
    rv::test::MessageCapture messages;
    PictorineBackend backend;
    QSignalSpy status(&backend, &PictorineBackend::statusMessageChanged);
    std::thread worker([&backend] {
        backend.logMessage(QStringLiteral("first"));
        backend.logMessage(QStringLiteral("second"));
    });
    // Joining first means that both calls have been made before anything is checked, and that the
    // worker can't outlive the backend it refers to.
    worker.join();
    // Logged at once, shown only once the object's thread gets to it.
    EXPECT_TRUE(messages.contains(QtDebugMsg, "[Pictorine] \"second\""));
    EXPECT_EQ(backend.statusMessage(), "Ready to load an image");
    // Delivers the queued calls. Until then the status still shows its starting text.
    QCoreApplication::processEvents();
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(0).first(), "first");
    EXPECT_EQ(backend.statusMessage(), "second");

    // The same text again is still announced.
    backend.logMessage(QStringLiteral("second"));
    // Called on the object's own thread, so the signal has arrived without running the event loop.
    EXPECT_EQ(status.count(), 3);
}

}  // namespace
