/*
 * Checks how a tool is read from JSON, written back and stored on disk. Most cases start from the
 * smallest accepted object, lay extra or broken keys over it with withKeys, pass it to fromJson
 * and then compare getters, the toJson output, captured log lines or recorded signals. Reading and
 * writing are tested against each other, so a change to one side's format usually shows up as a
 * failed round trip. The last tests turn to the folders and file names that tools are saved under.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "SignalRecorder.h"
#include "rvtest/MessageCapture.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/ToolPaths.h"

using rv::test::MessageCapture;

namespace {

// Must stay above kJsonPalette: globals of one file are initialised in order of definition, and
// the id below is parsed from this text. The text itself serves as a JSON key, the parsed form as
// a map key.
const QString kPaletteText = QStringLiteral("{00000404-0000-0000-0000-000000000001}");
const QUuid kJsonPalette = QUuid::fromString(kPaletteText);

// The keys without which a tool object is refused.
QJsonObject requiredKeys()
{
    return QJsonObject {
        {"isCustom", true},
        {"toolWidth", 0.5},
        {"refillDist", 120.0},
        {"hasOffset", false},
        {"toolXOffset", 1.0},
        {"toolYOffset", 2.0},
        {"name", "Fineliner"},
        {"color", QJsonObject {{"a", 10}, {"b", 20}, {"c", 30}, {"alpha", 255}, {"space", 0}}},
        {"flowRate", 1.0},
        {"xClearance", 0.0},
        {"yClearance", 0.0},
        {"manufacturer", "Acme"},
        {"date", "2024-01-01"},
        {"versionNumber", "1.0"},
    };
}

// Takes json by value, so the caller's object stays as it was. An extra key replaces one of the
// same name, and a nested object such as color is replaced whole, not merged.
QJsonObject withKeys(QJsonObject json, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

}  // namespace

TEST(RvToolJson, RequiredKeysAloneGiveTheFreshDefaults)
{
    rv::tools::RvTool tool;
    const QUuid before = tool.uuid();
    // These values differ from the defaults expected below, so a reader that merely skipped absent
    // keys would leave them standing and fail.
    tool.setToolMacroXOffset(4.0f);
    tool.setPaintingMode("WaterColor");
    tool.setDescription("old");
    tool.setApproachAbovePaper(2.0f);
    tool.setSlowPastContact(1.0f);
    tool.setPalettePrimeLocations(kJsonPalette, {1});

    ASSERT_TRUE(tool.fromJson(requiredKeys()));
    EXPECT_EQ(tool.name(), "Fineliner");
    EXPECT_FLOAT_EQ(tool.toolWidth(), 0.5f);
    EXPECT_EQ(tool.paintingMode(), "Manual");
    EXPECT_EQ(tool.description(), "");
    EXPECT_FALSE(tool.uuid().isNull());
    // Without a uniqueID key the tool gets a new identity. Text that is present but cannot be
    // parsed gives a null one instead, as AStoredIdentityCannotNameAnotherPath shows.
    EXPECT_NE(tool.uuid(), before);
    EXPECT_EQ(tool.toolMacroXOffset(), 0.0f);
    EXPECT_TRUE(tool.compatibleMachines().isEmpty());
    EXPECT_TRUE(tool.getAllPaletteMacroLocations().isEmpty());
    EXPECT_EQ(tool.approachAbovePaper(), 0.0f);
    EXPECT_FLOAT_EQ(tool.slowPastContact(), 0.3f);
    EXPECT_EQ(tool.refillMode(), 1);
    EXPECT_EQ(tool.color()->a(), 10.0f);
    EXPECT_FALSE(tool.isEdited());
}

// A name from a file is cut to 200 characters where it is read, a tool's and
// a toolset's alike (its tools' too), on a character boundary, with a warning;
// the rest of the object reads as usual.
TEST(RvToolJson, OverlongNamesAreCutWhereTheyAreRead)
{
    struct Case
    {
        const char *what;
        QString name;
        QString read;
    };
    // A plain cut at 200 would fall inside this pair: 199 letters plus its first unit make 200,
    // leaving half a character. The expected result therefore stops at 199.
    const QString pair = QStringLiteral("\U0001F58A");  // a pen, two UTF-16 units
    const Case cases[] = {
        {"ten thousand characters", QString(10'000, u'N'), QString(200, u'N')},
        {"exactly at the bound", QString(200, u'B'), QString(200, u'B')},
        {"a pair across the bound", QString(199, u'P') + pair + "tail", QString(199, u'P')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so a warning from an earlier name cannot satisfy the check
        // at the end of this one.
        MessageCapture messages;
        rv::tools::RvTool tool;
        ASSERT_TRUE(tool.fromJson(withKeys(requiredKeys(), {{"name", c.name}})));
        EXPECT_EQ(tool.name(), c.read);
        EXPECT_FLOAT_EQ(tool.toolWidth(), 0.5f);

        rv::tools::RvToolGrouping toolset;
        // The same name is used for the toolset and for the tool inside it, so both reading paths
        // are covered by one object.
        ASSERT_TRUE(toolset.fromJson(QJsonObject {
            {"name", c.name}, {"tools", QJsonArray {withKeys(requiredKeys(), {{"name", c.name}})}}}));
        EXPECT_EQ(toolset.name(), c.read);
        ASSERT_EQ(toolset.toolCount(), 1);
        EXPECT_EQ(toolset.toolModel()->getTools().at(0)->name(), c.read);
        // A warning is expected exactly when the name was changed; 200 characters fit the bound
        // and must pass in silence.
        EXPECT_EQ(messages.contains("name of "), c.name != c.read);
    }
}

TEST(RvToolJson, AMissingRequiredKeyLeavesTheToolUntouched)
{
    // keys() returns a list of its own, which the loop keeps alive, so it does not matter that the
    // object it came from is a temporary.
    for (const QString &key : requiredKeys().keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject json = requiredKeys();
        json.remove(key);
        rv::tools::RvTool tool;
        // The whole written form, generated identity included, serves as the snapshot, so a single
        // field stored before the refusal would show. A colour of the wrong type is different:
        // there the plain fields have already been taken over when reading fails.
        const QJsonObject before = tool.toJson();
        EXPECT_FALSE(tool.fromJson(json));
        EXPECT_EQ(tool.toJson(), before);
    }
}

TEST(RvToolJson, WritesIndentedSortedTextWithWidenedFloats)
{
    rv::tools::RvTool tool;
    tool.setToolWidth(0.3f);
    tool.setPenUpHeight(14.0f);
    const QString text = tool.toJsonString();
    // Keys come out in alphabetical order, which puts these two first, with four spaces of
    // indentation.
    EXPECT_TRUE(text.startsWith("{\n    \"approachAbovePaper\": 0,\n    \"approachHeight\": 0,\n"));
    // 0.3 has no exact float form; widened to double, the stored float prints as
    // 0.30000001192092896. 14 is exact and prints without a fraction.
    EXPECT_TRUE(text.contains("\n    \"toolWidth\": 0.30000001192092896,\n"));
    EXPECT_TRUE(text.contains("\n    \"penUpHeight\": 14,\n"));

    rv::tools::RvTool read;
    ASSERT_TRUE(read.fromJson(QJsonDocument::fromJson(text.toUtf8()).object()));
    // An exact comparison is right here: widening a float to double and narrowing it back loses
    // nothing.
    EXPECT_EQ(read.toolWidth(), 0.3f);
}

TEST(RvToolJson, ARoundTripKeepsEveryStoredField)
{
    rv::tools::RvTool source;
    source.setIsCustom(false);
    source.setName("Round brush");
    source.setType(rv::tools::RvTool::Paintbrush);
    source.setPaintingMode("Tempera");
    source.setDescription("wide");
    source.setToolMacroYOffset(-2.5f);
    source.setStartAction("G1 Z{zEngage}");
    source.setRefillAction("G4 P1");
    source.setXyFeedrate(1234.5);
    source.setZAccel(777);
    source.setPostRefillInterval(3);
    source.setPrimeActionCount(2);
    source.setPrimeActionSource(rv::tools::MacroZSource::Own);
    source.setLeadAngle(45.0f);
    source.setApproachAbovePaper(1.5f);
    source.setSlowPastContact(0.7f);
    source.setLiftApproachHeight(2.0f);
    source.setRefillMode(rv::tools::RefillMode::ByStroke);
    source.setPalettePreRefillLocations(kJsonPalette, {6});
    source.setPaletteRefillLocations(kJsonPalette, {1});
    source.setPalettePostRefillLocations(kJsonPalette, {5});
    // Deliberately not in ascending order, so sorting the locations on the way through would break
    // the comparison.
    source.setPalettePrimeLocations(kJsonPalette, {8, 7});
    source.color()->setB(99.0f);

    // Machines and version come only from a file.
    QJsonObject written = source.toJson();
    written.insert("compatibleMachines", QJsonArray {1, 8});
    written.insert(
        "toolVersion", QJsonObject {{"versionMajor", 2}, {"versionMinor", 1}, {"versionPatch", 0}});

    rv::tools::RvTool read;
    ASSERT_TRUE(read.fromJson(written));
    // Compares whole objects, so a key that is dropped, renamed or altered on either side fails
    // even if no getter below covers it. A new field is really tested only once it is given a
    // value other than its default above.
    EXPECT_EQ(read.toJson(), written);
    EXPECT_EQ(read.uniqueID(), source.uniqueID());
    EXPECT_EQ(read.compatibleMachines(), QList<int>({1, 8}));
    EXPECT_TRUE(read.toolVersion() == rv::tools::RvVersionNumber(2, 1, 0));
    EXPECT_EQ(read.getAllPaletteMacroLocations(), source.getAllPaletteMacroLocations());
    EXPECT_EQ(read.storedRefillAction(), "G4 P1");
    EXPECT_FALSE(read.isEdited());
}

TEST(RvToolJson, CustomZIsWrittenOnlyForActionsWithTheirOwnZ)
{
    rv::tools::RvTool tool;
    // Only the prime action has its own Z here, so primeZ is the one custom height written; the
    // other three keys must be missing altogether, not zero.
    tool.setPrimeActionSource(rv::tools::MacroZSource::Own);
    const QJsonObject json = tool.toJson();
    EXPECT_TRUE(json.contains("primeZ"));
    EXPECT_FALSE(json.contains("refillZ"));
    EXPECT_FALSE(json.contains("preRefillZ"));
    EXPECT_FALSE(json.contains("postRefillZ"));

    // An absent custom Z keeps what the tool held.
    rv::tools::RvTool read;
    // The first load stores 7.5 and the second, without the key, must leave it. This departs from
    // optional keys such as description, which return to their default when absent.
    ASSERT_TRUE(read.fromJson(withKeys(requiredKeys(), {{"refillZ", 7.5}})));
    ASSERT_TRUE(read.fromJson(requiredKeys()));
    EXPECT_EQ(read.refillCustomZ(), 7.5f);
}

TEST(RvToolJson, ApproachZoneAndItsMigrationFromTheOlderHeight)
{
    // For a pen the older height counts from the pen-down depth, so the depth is subtracted: 3.0 -
    // 0.2 = 2.8, while a brush keeps its 3.0. Positive results under 0.25, and negative ones from
    // the older key (0.1 - 1.0 = -0.9), rise to 0.25. An older height of zero means no zone and
    // stays 0. A negative new key becomes 0, except the Various marker, which passes unchanged.
    const struct
    {
        const char *name;
        QJsonObject keys;
        float approach;
        // Without its own key the slow zone is 0.3, but migrating a pen's older height limits it
        // to the draw depth: depth 0.2 gives 0.2, depth 1.0 leaves 0.3. A stored value such as 0.7
        // is kept, and -2 becomes 0.
        float slow;
    } cases[] = {
        {"old height above a pen", {{"approachHeight", 3.0}, {"drawDepth", 1.0}, {"type", 0}}, 2.0f, 0.3f},
        {"old height, shallow pen", {{"approachHeight", 3.0}, {"drawDepth", 0.2}, {"type", 0}}, 2.8f, 0.2f},
        {"old height below the minimum", {{"approachHeight", 0.1}, {"drawDepth", 1.0}}, 0.25f, 0.3f},
        {"old height of a brush", {{"approachHeight", 3.0}, {"drawDepth", 1.0}, {"type", 4}}, 3.0f, 0.3f},
        {"old height with its slow zone", {{"approachHeight", 3.0}, {"slowPastContact", 0.7}}, 2.0f, 0.7f},
        {"old height of zero", {{"approachHeight", 0}, {"drawDepth", 0.2}}, 0.0f, 0.3f},
        {"new key wins", {{"approachAbovePaper", 1.5}, {"approachHeight", 9.0}}, 1.5f, 0.3f},
        {"new key below the minimum", {{"approachAbovePaper", 0.1}}, 0.25f, 0.3f},
        {"new key negative", {{"approachAbovePaper", -5}, {"slowPastContact", -2}}, 0.0f, 0.0f},
        {"new key not a number", {{"approachAbovePaper", "2"}}, 0.0f, 0.3f},
        {"Various marker", {{"approachAbovePaper", -999999}}, -999999.0f, 0.3f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rv::tools::RvTool tool;
        ASSERT_TRUE(tool.fromJson(withKeys(requiredKeys(), c.keys)));
        EXPECT_FLOAT_EQ(tool.approachAbovePaper(), c.approach);
        EXPECT_FLOAT_EQ(tool.slowPastContact(), c.slow);
    }

    // A pressure-depth machine bounds the derived slow zone by its escape margin.
    rv::tools::RvTool tool;
    rv::tools::PressureDepthGeometry geometry;
    geometry.pressureDepthModel = true;
    geometry.escapeMargin = 0.2f;
    tool.setPressureDepthGeometry(geometry);
    ASSERT_TRUE(tool.fromJson(withKeys(requiredKeys(), {{"approachHeight", 3.0}, {"drawDepth", 1.0}})));
    // The draw depth of 1.0 would allow the usual 0.3, so the margin of 0.2 is what decides here.
    EXPECT_FLOAT_EQ(tool.slowPastContact(), 0.2f);
}

TEST(RvToolJson, WritesTheOlderApproachHeightBesideTheNewKey)
{
    // The reverse of the migration above: a pen adds its draw depth, 2.0 + 1.0 = 3.0, and a brush
    // writes 2.0 as it is. With no approach zone the result is 0 rather than the bare depth, and a
    // Various depth also gives 0, because the marker must not enter the sum.
    const struct
    {
        const char *name;
        int type;
        float drawDepth;
        float approach;
        double written;
    } cases[] = {
        {"pen: from the pen-down depth", rv::tools::RvTool::Ballpoint, 1.0f, 2.0f, 3.0},
        {"brush: from the paper", rv::tools::RvTool::Paintbrush, 1.0f, 2.0f, 2.0},
        {"no approach zone", rv::tools::RvTool::Ballpoint, 1.0f, 0.0f, 0.0},
        {"Various depth", rv::tools::RvTool::Ballpoint, rv::tools::kVariousValue, 2.0f, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rv::tools::RvTool tool;
        tool.setType(rv::tools::RvTool::ToolType(c.type));
        tool.setDrawDepth(c.drawDepth);
        tool.setApproachAbovePaper(c.approach);
        EXPECT_EQ(tool.toJson().value("approachHeight").toDouble(), c.written);
    }
}

TEST(RvToolJson, ValuesOfTheWrongTypeFallBackQuietly)
{
    // None of these values makes the load fail. Fractions and numbers beyond the int range, such
    // as 2.5 and 3e9 for the accelerations, give 0, and text in place of a number or an array
    // gives the empty default. The type is not checked against a range, so 42 comes through.
    const QJsonObject json = withKeys(requiredKeys(),
        {
            {"preRefillInterval", -4},
            {"postRefillInterval", -4},
            {"primeActionCount", 2.5},
            {"refillActionCount", 4294967297.0},
            {"type", 42},
            {"xAccel", 2.5},
            {"yAccel", 3e9},
            {"enableMacros", "yes"},
            {"startAction", 5},
            {"penUpHeight", "high"},
            {"compatibleMachines", "all"},
            {"toolVersion", "1.2.3"},
            {"paletteXLocation", 12},
        });
    rv::tools::RvTool tool;
    SignalRecorder recorder;
    // Watching starts before the load, so the list compared at the end holds what fromJson itself
    // emits, less the ignored warning signals.
    recorder.watch(&tool);
    recorder.ignore(kToolWarningSignals);
    ASSERT_TRUE(tool.fromJson(json));
    EXPECT_EQ(tool.preRefillInterval(), 0);
    // Unlike the pre-refill interval, which is raised to 0, this one keeps its negative value.
    EXPECT_EQ(tool.postRefillInterval(), -4);
    EXPECT_EQ(tool.primeActionCount(), 0);
    EXPECT_EQ(tool.refillActionCount(), 1);
    EXPECT_EQ(tool.type(), 42);
    EXPECT_EQ(tool.xAccel(), 0);
    EXPECT_EQ(tool.yAccel(), 0);
    EXPECT_FALSE(tool.enableMacros());
    EXPECT_EQ(tool.storedStartAction(), "");
    EXPECT_EQ(tool.penUpHeight(), 0.0f);
    EXPECT_TRUE(tool.compatibleMachines().isEmpty());
    EXPECT_TRUE(tool.toolVersion() == rv::tools::RvVersionNumber());
    EXPECT_FALSE(tool.toJson().contains("paletteXLocation"));

    // Only the pre-refill interval goes through its setter; the edit mark it
    // sets is cleared again without a signal.
    EXPECT_EQ(recorder.names,
        QStringList({"isEditedChanged", "preRefillIntervalChanged", "paletteMacroLocationsChanged"}));
    EXPECT_FALSE(tool.isEdited());
}

TEST(RvToolJson, ColourValuesByJsonType)
{
    // Two kinds of failure: a value that is neither null nor an object refuses the tool, while an
    // object that cannot be parsed is reported and replaced by a default colour, and the load goes
    // on. Null takes the default too, without a message.
    const struct
    {
        const char *name;
        QJsonValue color;
        bool accepted;
        const char *warning;
    } cases[] = {
        {"null", QJsonValue::Null, true, nullptr},
        {"string", "red", false, "rivvel.tools: Invalid color data type in JSON"},
        {"number", 3, false, "rivvel.tools: Invalid color data type in JSON"},
        {"unknown space", QJsonObject {{"a", 1}, {"b", 2}, {"c", 3}, {"alpha", 4}, {"space", 3}}, true,
            "rivvel.tools: Failed to parse color data"},
        {"missing channel", QJsonObject {{"a", 1}, {"space", 0}}, true,
            "rivvel.tools: Failed to parse color data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = requiredKeys();
        json.insert("color", c.color);
        rv::tools::RvTool tool;
        // A channel other than 0, so that the zero expected later proves the old colour was not
        // kept. In the missing channel case it also shows that the readable "a" of 1 is not taken
        // over by itself.
        tool.color()->setA(50.0f);
        MessageCapture messages;
        EXPECT_EQ(tool.fromJson(json), c.accepted);
        EXPECT_EQ(messages.lines(), c.warning ? QStringList {c.warning} : QStringList {});
        // Reading stops after the plain fields when the colour is refused.
        EXPECT_EQ(tool.name(), "Fineliner");
        if (!c.accepted)
            continue;
        ASSERT_NE(tool.color(), nullptr);
        // Qt deletes a child with its parent, so a replacement colour needs the tool as parent to
        // share its lifetime.
        EXPECT_EQ(tool.color()->parent(), &tool);
        EXPECT_EQ(tool.color()->a(), 0.0f);
        EXPECT_EQ(tool.color()->alpha(), 0.0f);
        EXPECT_EQ(tool.color()->space(), rv::tools::RvColor::SRGB);
    }
}

// A colour edit of a loaded tool must reach the save at shutdown, also when
// the reader had to replace the colour.
TEST(RvToolJson, AReplacedColourStillMarksTheToolEdited)
{
    for (const QJsonValue &color : {QJsonValue(QJsonValue::Null),
             QJsonValue(QJsonObject {{"a", 1}, {"b", 2}, {"c", 3}, {"alpha", 4}, {"space", 9}})}) {
        QJsonObject json = requiredKeys();
        json.insert("color", color);
        rv::tools::RvTool tool;
        ASSERT_TRUE(tool.fromJson(json));
        // The tool must be unmarked at this point, otherwise the check after setA would pass
        // without the colour having reported anything.
        ASSERT_FALSE(tool.isEdited());
        tool.color()->setA(12.0f);
        EXPECT_TRUE(tool.isEdited());
    }
}

TEST(RvToolJson, PaletteLocationMembers)
{
    // Covers a complete entry, a key without braces, members of the wrong type, an entry that is
    // not an object, an unreadable id and a null id. Only the last two are reported; the array
    // entry is dropped silently.
    const QJsonObject locations {
        {kPaletteText,
            QJsonObject {{"preRefillLocations", QJsonArray {6}}, {"refillLocations", QJsonArray {1}},
                {"postRefillLocations", QJsonArray {5}}, {"primeLocations", QJsonArray {8, 7}}}},
        {"00000404-0000-0000-0000-000000000002", QJsonObject {}},
        {"{00000404-0000-0000-0000-000000000003}",
            QJsonObject {{"primeLocations", "1,2"}, {"refillLocations", QJsonArray {2.5, 3}}}},
        {"{00000404-0000-0000-0000-000000000004}", QJsonArray {1}},
        {"not-a-uuid", QJsonObject {}},
        {"{00000000-0000-0000-0000-000000000000}", QJsonObject {}},
    };
    rv::tools::RvTool tool;
    MessageCapture messages;
    ASSERT_TRUE(tool.fromJson(withKeys(requiredKeys(), {{"paletteMacroLocations", locations}})));
    // The order is fixed because QJsonObject iterates by sorted key, and "n" sorts before "{".
    EXPECT_EQ(messages.lines(),
        QStringList({"default: Invalid palette UUID in paletteMacroLocations: \"not-a-uuid\"",
            "default: Invalid palette UUID in paletteMacroLocations: "
            "\"{00000000-0000-0000-0000-000000000000}\""}));

    // Each value lists pre-refill, refill, post-refill and prime locations, in that order. An
    // empty object still creates an entry for its palette. In the third palette the text "1,2"
    // gives an empty list, while 2.5 turns into 0 and keeps its place, so [2.5, 3] reads as {0,
    // 3}.
    rv::tools::PaletteMacroLocationMap expected;
    expected.insert(kJsonPalette, {{6}, {1}, {5}, {8, 7}});
    expected.insert(QUuid::fromString(QStringLiteral("{00000404-0000-0000-0000-000000000002}")), {});
    expected.insert(
        QUuid::fromString(QStringLiteral("{00000404-0000-0000-0000-000000000003}")), {{}, {0, 3}, {}, {}});
    EXPECT_EQ(tool.getAllPaletteMacroLocations(), expected);

    // Written back with braces and all four lists.
    const QJsonObject written = tool.toJson().value("paletteMacroLocations").toObject();
    EXPECT_EQ(written.value("{00000404-0000-0000-0000-000000000002}").toObject(),
        (QJsonObject {{"preRefillLocations", QJsonArray {}}, {"refillLocations", QJsonArray {}},
            {"postRefillLocations", QJsonArray {}}, {"primeLocations", QJsonArray {}}}));
    EXPECT_EQ(written.value(kPaletteText), locations.value(kPaletteText));
}

// Computed on every use, so the folders follow the test mode switch and the
// user's data folder.
TEST(RvToolJson, ToolFilesLiveInTheNamelessDataFolder)
{
    // The switch is global to the process, so the mode found here is put back after the loop for
    // the tests that follow.
    const bool testMode = QStandardPaths::isTestModeEnabled();
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "test mode" : "user folders");
        QStandardPaths::setTestModeEnabled(mode);
        // Outside test mode the expected path comes from the environment, so XDG_DATA_HOME has to
        // be set for this test to run through.
        const QString dataHome
            = mode ? QDir::homePath() + "/.qttest/share" : qEnvironmentVariable("XDG_DATA_HOME");
        ASSERT_FALSE(dataHome.isEmpty());
        EXPECT_EQ(rv::tools::ToolPaths::appDataFolder(), dataHome + "/RivvelVantor");
        EXPECT_EQ(rv::tools::ToolPaths::toolFolder(), dataHome + "/RivvelVantor/ToolLibrary");
        EXPECT_EQ(rv::tools::ToolPaths::userPalettesFolder(), dataHome + "/RivvelVantor/UserPalettes");
        // Toolsets lie two folders deeper than the other data, so this path cannot be built from
        // appDataFolder().
        EXPECT_EQ(rv::tools::ToolPaths::toolsetFolder(),
            dataHome + "/Rivvel/Rivvel Vantor/RivvelVantor/ToolGroupings");

        rv::tools::RvTool tool;
        EXPECT_EQ(tool.fileName(), dataHome + "/RivvelVantor/ToolLibrary/" + tool.uniqueID() + ".json");
    }
    QStandardPaths::setTestModeEnabled(testMode);
}

TEST(RvToolJson, SavedFilesReadBackAndOnlyCustomToolsDeleteThem)
{
    // mkpath also succeeds when the folder is already there, so the test does not depend on an
    // earlier one having created it.
    ASSERT_TRUE(QDir().mkpath(rv::tools::ToolPaths::toolFolder()));
    rv::tools::RvTool tool;
    tool.setName("Saved");
    ASSERT_TRUE(tool.saveJsonToFile(tool.fileName()));
    rv::tools::RvTool read;
    ASSERT_TRUE(read.loadJsonFromFile(tool.fileName()));
    EXPECT_EQ(read.toJson(), tool.toJson());

    // The file name depends on the identity and not on this flag, so the same file is meant before
    // and after the change. A refused delete returns false and leaves the file in place.
    tool.setIsCustom(false);
    EXPECT_FALSE(tool.deleteFromDisk());
    EXPECT_TRUE(QFile::exists(tool.fileName()));

    tool.setIsCustom(true);
    EXPECT_TRUE(tool.deleteFromDisk());
    EXPECT_FALSE(QFile::exists(tool.fileName()));
    // A custom tool without a file counts as deleted.
    EXPECT_TRUE(tool.deleteFromDisk());
}

// The file name comes from the parsed identity, never from the stored text.
TEST(RvToolJson, AStoredIdentityCannotNameAnotherPath)
{
    rv::tools::RvTool tool;
    // The load still succeeds: text that is not an id gives the null id, and the file name is
    // built from that, so the "../" parts never reach the path.
    ASSERT_TRUE(tool.fromJson(withKeys(requiredKeys(), {{"uniqueID", "../../escape"}})));
    EXPECT_TRUE(tool.uuid().isNull());
    EXPECT_EQ(
        tool.fileName(), rv::tools::ToolPaths::toolFolder() + "/{00000000-0000-0000-0000-000000000000}.json");

    ASSERT_TRUE(
        tool.fromJson(withKeys(requiredKeys(), {{"uniqueID", "00000001-0000-0000-0000-00000000000A"}})));
    // The id is written out again in one form, with braces and in lower case, so different
    // spellings of the same id lead to the same file name.
    EXPECT_EQ(tool.uniqueID(), "{00000001-0000-0000-0000-00000000000a}");
}
