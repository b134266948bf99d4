/*
 * Tests a colour object that holds three channels, an alpha and a tag for its colour space. They
 * cover hex parsing, conversion from sRGB to XYZ and Lab, colour distances, change signals, the
 * JSON form and use from QML. The tag decides how the channels are read, and setting it converts
 * nothing, so helpers and tests fill the channels and tag them separately.
 */
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SignalRecorder.h"
#include "app/AppContext.h"
#include "rvtest/MessageCapture.h"
#include "tools/RvColor.h"

using rv::test::MessageCapture;

namespace {

// With the default tolerance of 0 the channels must match exactly. Alpha is compared exactly in
// any case, since conversions are expected to pass it on unchanged.
void expectChannels(
    const rv::tools::RvColor &color, float a, float b, float c, float alpha, float tolerance = 0.0f)
{
    EXPECT_NEAR(color.a(), a, tolerance);
    EXPECT_NEAR(color.b(), b, tolerance);
    EXPECT_NEAR(color.c(), c, tolerance);
    EXPECT_EQ(color.alpha(), alpha);
}

// Alpha is not set and stays at the default 0, which the test of unchanged copies relies on.
std::unique_ptr<rv::tools::RvColor> labColor(float L, float a, float b)
{
    auto color = std::make_unique<rv::tools::RvColor>();
    color->setA(L);
    color->setB(a);
    color->setC(b);
    color->setSpace(rv::tools::RvColor::CIELAB);
    return color;
}

}  // namespace

// Pairs of hex digits become channels from 0 to 255: "88" is 8 * 16 + 8 = 136. Spaces are dropped
// before the length counts, so "ff 88 00" passes. Alpha is 1 even when the text is refused.
TEST(RvColor, BuildsFromHexTextWithAlphaOne)
{
    struct Case
    {
        const char *text;
        float r, g, b;
        bool warns;
    };
    const Case cases[] = {
        {"#FF8800", 255, 136, 0, false},
        {"ff 88 00", 255, 136, 0, false},
        {"zz8800", 0, 136, 0, false},  // an invalid pair reads as 0
        {"#FF8800FF", 0, 0, 0, true},  // eight characters are not a colour
        {"", 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case, made before the colour, keeps one case's warning from
        // satisfying the next.
        MessageCapture messages;
        const rv::tools::RvColor color(QString::fromUtf8(c.text));
        expectChannels(color, c.r, c.g, c.b, 1.0f);
        EXPECT_EQ(color.space(), rv::tools::RvColor::SRGB);
        EXPECT_EQ(messages.contains(QStringLiteral("Failed to create color from: ")), c.warns);
    }
}

// Unlike a colour built from text, the default one has alpha 0. The parent is declared first so
// that the colour is destroyed before it; in the other order the parent would try to delete an
// object on the stack.
TEST(RvColor, DefaultColourIsAllZero)
{
    QObject parent;
    const rv::tools::RvColor color(&parent);
    expectChannels(color, 0, 0, 0, 0);
    EXPECT_EQ(color.space(), rv::tools::RvColor::SRGB);
    EXPECT_EQ(color.parent(), &parent);
}

// The RvSerializable part can lie at another address than the whole object. The expected pointer
// is therefore cast to that base first and only then to void.
TEST(RvColor, AnswersMetaCastForBothBases)
{
    rv::tools::RvColor color;
    EXPECT_EQ(color.qt_metacast("rv::tools::RvColor"), static_cast<void *>(&color));
    EXPECT_EQ(color.qt_metacast("RvSerializable"),
        static_cast<void *>(static_cast<rv::tools::RvSerializable *>(&color)));
}

// Values are limited to 0 to 255 and written as two digits each, alpha last: 300 becomes ff, -5
// becomes 00 and 16 becomes 10.
TEST(RvColor, RgbaToHexClampsAndPads)
{
    EXPECT_EQ(rv::tools::RvColor::rgbaToHex(255, 136, 0, 255), QStringLiteral("#ff8800ff"));
    EXPECT_EQ(rv::tools::RvColor::rgbaToHex(300, -5, 16, 0), QStringLiteral("#ff001000"));
    EXPECT_EQ(rv::tools::RvColor::rgbaToHex(255, 0, 0, 255), QStringLiteral("#ff0000ff"));
}

// White must give the reference white (95.047, 100, 108.883) and hence Lab (100, 0, 0). The odd
// alpha of 200 shows that it is carried over, not reset.
TEST(RvColor, ConvertsSrgbToXyzAndLab)
{
    struct Case
    {
        const char *hex;
        float x, y, z;
        float L, a, b;
    };
    const Case cases[] = {
        {"#FFFFFF", 95.047f, 100.0f, 108.883f, 100.0f, 0.0f, 0.0f},
        {"#000000", 0, 0, 0, 0, 0, 0},
        {"#FF0000", 41.24564f, 21.26729f, 1.93339f, 53.24f, 80.09f, 67.20f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        rv::tools::RvColor color(QString::fromUtf8(c.hex));
        color.setAlpha(200);
        const auto xyz = color.toXYZ();
        EXPECT_EQ(xyz->space(), rv::tools::RvColor::XYZ);
        expectChannels(*xyz, c.x, c.y, c.z, 200, 0.01f);
        const auto lab = color.toLAB();
        EXPECT_EQ(lab->space(), rv::tools::RvColor::CIELAB);
        expectChannels(*lab, c.L, c.a, c.b, 200, 0.01f);
        EXPECT_EQ(color.space(), rv::tools::RvColor::SRGB);  // the source is untouched
        // The result has no parent, so no QObject tree will free it.
        EXPECT_EQ(xyz->parent(), nullptr);
    }
}

// Asking a Lab colour for XYZ does not convert it: the copy is still tagged Lab. A caller must
// check the space of the result before reading its channels as XYZ.
TEST(RvColor, LabColourConvertsToUnchangedCopies)
{
    const auto lab = labColor(50, 10, -20);
    for (const auto &copy : {lab->toXYZ(), lab->toLAB()}) {
        EXPECT_EQ(copy->space(), rv::tools::RvColor::CIELAB);
        expectChannels(*copy, 50, 10, -20, 0);
    }
}

// Published CIEDE2000 reference pairs (kL = kC = kH = 1).
TEST(RvColor, Ciede2000MatchesReferencePairs)
{
    struct Case
    {
        float L1, a1, b1, L2, a2, b2, expected;
    };
    // The pairs include awkward spots of the formula: a grey with no hue of its own in the fourth,
    // and nearly opposite hues in the fifth, where the mean hue could fall on either side.
    const Case cases[] = {
        {50, 2.6772f, -79.7751f, 50, 0, -82.7485f, 2.0425f},
        {50, 3.1571f, -77.2803f, 50, 0, -82.7485f, 2.8615f},
        {50, -1.3802f, -84.2814f, 50, 0, -82.7485f, 1.0000f},
        {50, 0, 0, 50, -1, 2, 2.3669f},
        {50, 2.49f, -0.001f, 50, -2.49f, 0.0009f, 7.1792f},
        {50, 2.5f, 0, 73, 25, -18, 27.1492f},
        {60.2574f, -34.0099f, 36.2677f, 60.4626f, -34.1751f, 39.4387f, 1.2644f},
        {22.7233f, 20.0904f, -46.694f, 23.0331f, 14.973f, -42.5619f, 2.0373f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const auto first = labColor(c.L1, c.a1, c.b1);
        const auto second = labColor(c.L2, c.a2, c.b2);
        // The distance must not depend on which colour comes first, so each pair is measured both
        // ways.
        EXPECT_NEAR(first->calculateDistanceCIEDE2000(second.get()), c.expected, 1e-3f);
        EXPECT_NEAR(second->calculateDistanceCIEDE2000(first.get()), c.expected, 1e-3f);
        EXPECT_EQ(first->calculateDistance(second.get()), first->calculateDistanceCIEDE2000(second.get()));
    }
}

TEST(RvColor, DistancesOfEqualColoursAreZeroAndNullGivesNaN)
{
    const rv::tools::RvColor orange(QStringLiteral("#FF8800"));
    const rv::tools::RvColor same(QStringLiteral("ff8800"));
    EXPECT_EQ(orange.calculateDistanceLAB(&same), 0.0f);
    EXPECT_EQ(orange.calculateDistance(&same), 0.0f);
    EXPECT_EQ(orange.calculateDistanceCIEDE2000(&same), 0.0f);
    // NaN makes every "less than" test false, so a nearest-colour search passes over it, but
    // callers who need to detect it must use std::isnan.
    EXPECT_TRUE(std::isnan(orange.calculateDistanceLAB(nullptr)));
    EXPECT_TRUE(std::isnan(orange.calculateDistance(nullptr)));
}

// L differs by 3 and a by 4, so the distance is the square root of 9 + 16, which is 5.
TEST(RvColor, LabDistanceIsEuclidean)
{
    const auto first = labColor(50, 0, 0);
    const auto second = labColor(53, 4, 0);
    EXPECT_FLOAT_EQ(first->calculateDistanceLAB(second.get()), 5.0f);
}

// Each real change sends the channel's own signal first and then the common colorChanged; setting
// the present value sends nothing.
TEST(RvColor, SettersEmitOnlyOnChange)
{
    rv::tools::RvColor color;
    SignalRecorder log;
    log.watch(&color);
    color.setA(0);
    EXPECT_TRUE(log.names.isEmpty());
    color.setA(12);
    color.setAlpha(255);
    EXPECT_EQ(log.names, (QStringList {"aChanged", "colorChanged", "alphaChanged", "colorChanged"}));
    log.names.clear();
    // NaN is unequal even to itself, so a comparison with the old value cannot filter out the
    // second call.
    color.setB(NAN);
    color.setB(NAN);  // NaN always counts as a change
    EXPECT_EQ(log.names, (QStringList {"bChanged", "colorChanged", "bChanged", "colorChanged"}));
}

// The channels keep 0x10, 0x20 and 0x30, that is 16, 32 and 48, under the new tag. No colorChanged
// is sent, so listeners to that signal alone miss a change of space.
TEST(RvColor, SetSpaceChangesOnlyTheTag)
{
    rv::tools::RvColor color(QStringLiteral("#102030"));
    SignalRecorder log;
    log.watch(&color);
    color.setSpace(rv::tools::RvColor::XYZ);
    color.setSpace(rv::tools::RvColor::XYZ);
    EXPECT_EQ(log.names, (QStringList {"spaceChanged"}));
    expectChannels(color, 16, 32, 48, 1);
    EXPECT_EQ(color.getColorSpace(), rv::tools::RvColor::XYZ);
}

// The space is written as its number, 0 for SRGB and 2 for CIELAB, so renumbering the enum would
// change the meaning of saved files.
TEST(RvColor, WritesItsJsonForm)
{
    const rv::tools::RvColor color;
    const QJsonObject expected {{"a", 0}, {"alpha", 0}, {"b", 0}, {"c", 0}, {"space", 0}};
    EXPECT_EQ(color.toJson(), expected);
    rv::tools::RvColor other(QStringLiteral("#FF8800"));
    other.setSpace(rv::tools::RvColor::CIELAB);
    const QJsonObject written {{"a", 255}, {"alpha", 1}, {"b", 136}, {"c", 0}, {"space", 2}};
    EXPECT_EQ(other.toJson(), written);
}

// Reading is all or nothing. An empty object is accepted and changes nothing, while an object that
// lacks a channel or has one of the wrong type is refused with the colour left as it was.
TEST(RvColor, ReadsItsJsonForm)
{
    const QJsonObject full {{"a", 1.5}, {"b", 2}, {"c", 3}, {"alpha", 255}, {"space", 2}};
    rv::tools::RvColor color(QStringLiteral("#FF8800"));
    SignalRecorder log;
    log.watch(&color);

    EXPECT_TRUE(color.fromJson({}));
    expectChannels(color, 255, 136, 0, 1);

    QJsonObject stringChannel = full;
    stringChannel["a"] = "1";
    EXPECT_FALSE(color.fromJson(stringChannel));
    QJsonObject missing = full;
    missing.remove("alpha");
    EXPECT_FALSE(color.fromJson(missing));
    expectChannels(color, 255, 136, 0, 1);

    EXPECT_TRUE(color.fromJson(full));
    expectChannels(color, 1.5f, 2, 3, 255);
    EXPECT_EQ(color.space(), rv::tools::RvColor::CIELAB);

    QJsonObject fraction = full;
    // A space of 1.5 is not a whole number and falls back to 0, SRGB, replacing the CIELAB read
    // just before; the load still succeeds.
    fraction["space"] = 1.5;
    EXPECT_TRUE(color.fromJson(fraction));
    EXPECT_EQ(color.space(), rv::tools::RvColor::SRGB);

    // An unknown space is refused like a bad channel, and nothing is taken.
    const QJsonObject invalid {{"a", 7}, {"b", 8}, {"c", 9}, {"alpha", 10}, {"space", 3}};
    EXPECT_FALSE(color.fromJson(invalid));
    expectChannels(color, 1.5f, 2, 3, 255);
    EXPECT_EQ(color.space(), rv::tools::RvColor::SRGB);
    // Even the successful reads sent no signal, so whoever loads a colour has to announce the
    // change itself.
    EXPECT_TRUE(log.names.isEmpty());
}

// Both file calls return false; a colour is stored as part of another object's JSON, as in a
// palette's wells.
TEST(RvColor, IsNeverAFileOfItsOwn)
{
    rv::tools::RvColor color;
    EXPECT_FALSE(color.saveJsonToFile(QStringLiteral("colour.json")));
    EXPECT_FALSE(color.loadJsonFromFile(QStringLiteral("colour.json")));
}

TEST(RvColor, QmlCreatesAndBindsAllFiveProperties)
{
    // The type has to be registered before the component is created, or the import and RvColor
    // would not resolve.
    rv::app::AppContext::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Every property hangs on source, and hex on the four channels, so a missing change signal
    // leaves a stale value after the second step.
    component.setData(R"(
        import RivvelVantor
        RvColor {
            property real source: 1
            property string hex: rgbaToHex(a, b, c, alpha)
            a: source
            b: source * 2
            c: source * 3
            alpha: source * 4
            space: source > 5 ? RvColor.CIELAB : RvColor.XYZ
        })",
        QUrl());
    // The caller owns what create() returns. Declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *color = qobject_cast<rv::tools::RvColor *>(object.get());
    ASSERT_TRUE(color);
    expectChannels(*color, 1, 2, 3, 4);
    EXPECT_EQ(color->space(), rv::tools::RvColor::XYZ);
    EXPECT_EQ(color->property("hex").toString(), QStringLiteral("#01020304"));

    // With source at 10 the channels become 10, 20, 30 and 40, in hex 0a, 14, 1e and 28, and 10 >
    // 5 switches the space to CIELAB.
    color->setProperty("source", 10);
    expectChannels(*color, 10, 20, 30, 40);
    EXPECT_EQ(color->space(), rv::tools::RvColor::CIELAB);
    EXPECT_EQ(color->property("hex").toString(), QStringLiteral("#0a141e28"));
}
