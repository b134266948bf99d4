/*
 * Checks how lengths, feeds and other values become display text, in metric units, inches or
 * degrees. One table of deferred calls runs under two default locales, to show that the texts do
 * not depend on the locale. Further tables check the unit chosen for refill distances and the
 * decimals and suffix of a value type given as a plain integer. The last tests convert values
 * there and back and call the functions by name through the meta-object system, as QML does.
 */
#include "settings/UnitFormatter.h"

#include <QLocale>
#include <QMetaEnum>

#include <gtest/gtest.h>

#include <functional>

#include "SettingsTestSupport.h"

namespace {

using Type = rv::settings::UnitFormatter::ValueType;

// The enumeration is scoped and does not convert to int by itself, while formatValue takes the
// type as an int.
int asInt(Type type)
{
    return static_cast<int>(type);
}

// Holds the call rather than its result, so that the text is made anew under the locale in force
// when the case runs.
struct TextCase
{
    const char *what;
    std::function<QString()> format;
    const char *expected;  // UTF-8
};

// Worked out by hand: inch values are mm / 25.4 in single precision.
const std::vector<TextCase> &textCases()
{
    // Built on the first call and shared by both locale passes; this is harmless because the
    // entries hold calls and not finished texts.
    static const std::vector<TextCase> cases {
        {"length 25.4 mm in inches", [] { return rv::settings::UnitFormatter::formatLength(25.4f, true); },
            "1.000 in"},
        {"length 10 mm", [] { return rv::settings::UnitFormatter::formatLength(10, false); }, "10.00 mm"},
        {"precision 0.1 mm", [] { return rv::settings::UnitFormatter::formatPrecision(0.1f, false); },
            "0.100 mm"},
        {"precision 0.1 mm in inches",
            [] { return rv::settings::UnitFormatter::formatPrecision(0.1f, true); }, "0.0039 in"},
        {"Z height 2.5 mm in inches", [] { return rv::settings::UnitFormatter::formatZHeight(2.5f, true); },
            "0.10 in"},
        {"Z height -999999", [] { return rv::settings::UnitFormatter::formatZHeight(-999999, false); },
            "-999999.00 mm"},
        {"feed 3000", [] { return rv::settings::UnitFormatter::formatFeedrate(3000, false); }, "3000 mm/min"},
        {"feed 3000 in inches", [] { return rv::settings::UnitFormatter::formatFeedrate(3000, true); },
            "118 in/min"},
        {"feed 3000 in degrees", [] { return rv::settings::UnitFormatter::formatFeedrate(3000, true, true); },
            "3000 °/min"},
        {"large feed, no grouping", [] { return rv::settings::UnitFormatter::formatFeedrate(12000, false); },
            "12000 mm/min"},
        {"acceleration 500", [] { return rv::settings::UnitFormatter::formatAcceleration(500, false); },
            "500 mm/s²"},
        {"acceleration 500 in inches",
            [] { return rv::settings::UnitFormatter::formatAcceleration(500, true); }, "20 in/s²"},
        {"acceleration in degrees",
            [] { return rv::settings::UnitFormatter::formatAcceleration(500, false, true); }, "500 °/s²"},
        {"distance 1500 mm", [] { return rv::settings::UnitFormatter::formatDistance(1500, false); },
            "1.500 m"},
        {"distance 1500 mm in inches", [] { return rv::settings::UnitFormatter::formatDistance(1500, true); },
            "59.055 in"},
        {"percentage ignores inches",
            [] { return rv::settings::UnitFormatter::formatValue(50, asInt(Type::Percentage), true); },
            "50.00 %"},
        {"degrees leave lengths alone",
            [] { return rv::settings::UnitFormatter::formatValue(25.4f, asInt(Type::Length), true, true); },
            "1.000 in"},
        {"unknown type", [] { return rv::settings::UnitFormatter::formatValue(1.5f, 9, false); }, "1.50"},
        {"custom",
            [] { return rv::settings::UnitFormatter::formatCustom(25.4f, true, 1, QStringLiteral("\"")); },
            "1.0\""},
        {"custom metric",
            [] {
                // The unit text is appended as given, with no space put before it, unlike the
                // suffixes of the built-in types.
                return rv::settings::UnitFormatter::formatCustom(3.14159f, false, 3, QStringLiteral("mm"));
            },
            "3.142mm"},
        {"refill 999.9 mm", [] { return rv::settings::UnitFormatter::formatRefillDistance(999.9f, false); },
            "999.90 mm"},
        {"refill 1000 mm", [] { return rv::settings::UnitFormatter::formatRefillDistance(1000, false); },
            "1.00 m"},
        {"refill 300 mm in inches",
            [] { return rv::settings::UnitFormatter::formatRefillDistance(300, true); }, "11.81 inches"},
        {"refill exactly 12 inches",
            [] { return rv::settings::UnitFormatter::formatRefillDistance(304.8f, true); }, "1.00 feet"},
        {"refill exactly 120 inches",
            [] { return rv::settings::UnitFormatter::formatRefillDistance(3048, true); }, "3.33 yards"},
        {"refill 2 km", [] { return rv::settings::UnitFormatter::formatRefillDistance(2000000, false); },
            "2000.00 m"},
    };
    return cases;
}

TEST(UnitFormatter, TextsUseAPointAndNoGroupingInEveryLocale)
{
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // at the end.
    const QLocale previous;
    for (const QLocale &locale :
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        // German writes a decimal comma and groups with points, so a text that followed the locale
        // would read "1,000 in" or "12.000 mm/min" and fail.
        QLocale::setDefault(locale);
        for (const TextCase &c : textCases()) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.what);
            EXPECT_EQ(c.format(), QString::fromUtf8(c.expected));
        }
    }
    // The default locale is shared by the whole process. The loop uses EXPECT, which does not
    // return on failure, so this line is reached even when texts differ.
    QLocale::setDefault(previous);
}

// The index counts within the chosen system: 0 is mm and 1 is m, or 0 is inches, 1 feet and 2
// yards. Metres start at 1000 mm, feet at 12 inches and yards at 120 inches, not at 36. So 3047
// mm, or 119.96 inches, is still in feet, while 3048 mm is exactly 120 inches and shows as 120 /
// 36 = 3.33 yards.
TEST(UnitFormatter, RefillUnitIndexFollowsTheChosenUnit)
{
    struct Case
    {
        float distanceMM;
        bool useInches;
        int unit;
    };
    const Case cases[] = {
        {999.9f, false, 0},
        {1000, false, 1},
        {300, true, 0},
        {304.8f, true, 1},  // 12 inches in float; in double it would fall just short
        {3047, true, 1},
        {3048, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distanceMM);
        EXPECT_EQ(rv::settings::UnitFormatter::getRefillDistanceUnitIndex(c.distanceMM, c.useInches), c.unit);
    }
}

TEST(UnitFormatter, DecimalsAndSuffixesPerValueType)
{
    struct Case
    {
        // A plain int, so that the table can also hold 9 and -1, which name no value type and must
        // give two decimals and an empty suffix.
        int type;
        int decimalsMetric;
        int decimalsInches;
        const char *metric;
        const char *inches;
        // Asked for with inches switched on as well: degrees win for feed rate and acceleration,
        // and the other types keep the suffix they have in inches.
        const char *degrees;
    };
    const Case cases[] = {
        {0, 2, 3, " mm", " in", " in"},
        {1, 3, 4, " mm", " in", " in"},
        {2, 2, 2, " mm", " in", " in"},
        {3, 0, 0, " mm/min", " in/min", " °/min"},
        {4, 0, 0, " mm/s²", " in/s²", " °/s²"},
        {5, 2, 2, " %", " %", " %"},
        {6, 3, 3, " m", " in", " in"},
        {9, 2, 2, "", "", ""},
        {-1, 2, 2, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(rv::settings::UnitFormatter::getDecimalPrecision(c.type, false), c.decimalsMetric);
        EXPECT_EQ(rv::settings::UnitFormatter::getDecimalPrecision(c.type, true), c.decimalsInches);
        EXPECT_EQ(rv::settings::UnitFormatter::getUnitSuffix(c.type, false), QString::fromUtf8(c.metric));
        EXPECT_EQ(rv::settings::UnitFormatter::getUnitSuffix(c.type, true), QString::fromUtf8(c.inches));
        EXPECT_EQ(
            rv::settings::UnitFormatter::getUnitSuffix(c.type, true, true), QString::fromUtf8(c.degrees));
    }
}

TEST(UnitFormatter, ConversionsRoundTrip)
{
    EXPECT_EQ(rv::settings::UnitFormatter::toDisplayUnits(25.4f, true), 1.0f);
    EXPECT_EQ(rv::settings::UnitFormatter::toDisplayUnits(25.4f, false), 25.4f);
    EXPECT_EQ(rv::settings::UnitFormatter::toStorageUnits(2.0f, true), 50.8f);
    // The division and the multiplication by 25.4 both round in single precision, so the result
    // may differ in its last bits; EXPECT_FLOAT_EQ allows for that where EXPECT_EQ would not.
    for (const float x : {0.0f, 0.1f, 3.5f, 215.9f, 1234.567f, -42.0f})
        EXPECT_FLOAT_EQ(rv::settings::UnitFormatter::toStorageUnits(
                            rv::settings::UnitFormatter::toDisplayUnits(x, true), true),
            x);
}

TEST(UnitFormatter, QmlReachesTheFunctionsThroughTheInstanceAndSeesTheValueTypes)
{
    rv::settings::UnitFormatter formatter;
    QString text;
    // The call is looked up at run time by name and argument types, so it fails if the function is
    // not invokable or its signature changes, even though the C++ calls above still compile. The
    // trailing degrees argument is left out here, so its default has to be known to the
    // meta-object too.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &formatter, "formatFeedrate", Q_RETURN_ARG(QString, text), Q_ARG(float, 3000), Q_ARG(bool, true)));
    EXPECT_EQ(text, QStringLiteral("118 in/min"));
    // Type 3 is Feedrate. Inches and degrees are both on, and degrees win, so 3000 is not
    // converted.
    ASSERT_TRUE(QMetaObject::invokeMethod(&formatter, "formatValue", Q_RETURN_ARG(QString, text),
        Q_ARG(float, 3000), Q_ARG(int, 3), Q_ARG(bool, true), Q_ARG(bool, true)));
    EXPECT_EQ(text, QString::fromUtf8("3000 °/min"));
    // Starts at a value that is no unit index, so a call that writes nothing is caught.
    int unit = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(&formatter, "getRefillDistanceUnitIndex", Q_RETURN_ARG(int, unit),
        Q_ARG(float, 3048), Q_ARG(bool, true)));
    EXPECT_EQ(unit, 2);

    const QMetaEnum types = QMetaEnum::fromType<rv::settings::UnitFormatter::ValueType>();
    EXPECT_TRUE(types.isScoped());
    const char *names[]
        = {"Length", "Precision", "ZHeight", "Feedrate", "Acceleration", "Percentage", "Distance"};
    // Stops the test on a different count, because the loop below relies on seven keys.
    ASSERT_EQ(types.keyCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(types.key(i), names[i]);
        // The integers are part of the interface: formatValue and the tables above pass them in
        // place of the names, so reordering the enumeration would change what they mean.
        EXPECT_EQ(types.value(i), i);
    }
}

}  // namespace
