/*
 * Pins down the behaviour of a palette of numbered wells: its defaults, location edits, JSON
 * loading and saving, copying, renaming and SVG preview. Results are compared exactly, down to
 * signal counts, signal order and saved bytes, so even a small change in what callers observe
 * shows up here. The helpers build JSON text, put it in a temporary folder and read well positions
 * back. Tests make their own palette objects and folders, so none relies on a file or palette left
 * by another.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppContext.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"

using rv::test::MessageCapture;

namespace {

// The ":/" prefix makes this a Qt resource, which cannot be written. The tests below rely on its
// content: eight wells and the name "8 Pan".
const QString kEightPan = QStringLiteral(":/default_tools/palettes/4x4palette.json");

// Both arguments are spliced in as raw JSON. The extra text lands right after the value 80, so it
// must be empty or start with a comma; locations are the array elements without their brackets.
// The two-argument arg() substitutes in one pass, so a "%2" inside the extra text would stay as it
// is.
QString paletteFile(const QString &locations, const QString &extra = {})
{
    return QStringLiteral(R"({"name": "Loaded", "uuid": "{11111111-2222-3333-4444-555555555555}",
                              "svgFile": "images/p.svg", "realWidthMM": 80 %1,
                              "palette": {"locations": [%2]}})")
        .arg(extra, locations);
}

// The returned path is good only while the directory object lives, because QTemporaryDir deletes
// its folder on destruction.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    rv::test::writeFileBytes(path, text.toUtf8());
    return path;
}

// Pairs are in index order and hold the floats unrounded, so comparing two vectors checks order,
// count and exact positions at once.
std::vector<std::pair<float, float>> positionsOf(const rv::tools::RvPaletteWrapper &palette)
{
    std::vector<std::pair<float, float>> wells;
    for (int i = 0; i < palette.locationCount(); ++i)
        wells.emplace_back(palette.getLocationX(i), palette.getLocationY(i));
    return wells;
}

}  // namespace

// Two instances are needed to see that each one gets a uuid of its own, not a shared constant.
TEST(RvPaletteWrapper, StartsAsAnUntitledProjectLocalPalette)
{
    const rv::tools::RvPaletteWrapper first;
    const rv::tools::RvPaletteWrapper second;
    EXPECT_EQ(first.name(), "Untitled Palette");
    EXPECT_EQ(first.locationCount(), 0);
    EXPECT_FALSE(first.uuid().isNull());
    EXPECT_NE(first.uuid(), second.uuid());
    EXPECT_EQ(first.getXOffset(), -65.0f);
    EXPECT_TRUE(first.isProjectLocal());
    EXPECT_FALSE(first.isReadOnly());
}

// Numbers run from 1 to the count, indexes from 0 to count - 1: with eight wells, number 8 is
// index 7. A conversion out of range gives -1 in both directions.
TEST(RvPaletteWrapper, NumbersWellsFromOne)
{
    rv::tools::RvPaletteWrapper palette;
    ASSERT_TRUE(palette.loadFromDisk(kEightPan));
    EXPECT_TRUE(palette.isReadOnly());
    EXPECT_FALSE(palette.isProjectLocal());
    ASSERT_EQ(palette.locationCount(), 8);
    for (int number : {1, 8})
        EXPECT_TRUE(palette.isValidLocationNumber(number));
    for (int number : {0, -1, 9})
        EXPECT_FALSE(palette.isValidLocationNumber(number));
    EXPECT_EQ(palette.locationNumberToIndex(8), 7);
    EXPECT_EQ(palette.locationNumberToIndex(9), -1);
    EXPECT_EQ(palette.indexToLocationNumber(7), 8);
    EXPECT_EQ(palette.indexToLocationNumber(8), -1);
    // An index out of range reads as position 0, which a caller cannot tell from a real well at 0;
    // the null colour is the clearer sign.
    EXPECT_EQ(palette.getLocationX(8), 0.0f);
    EXPECT_EQ(palette.getLocationY(-1), 0.0f);
    EXPECT_EQ(palette.getLocationColor(8), nullptr);
}

// Two rows of three wells, 10 apart: x advances first, and the extent is measured between well
// centres, so the width is (3 - 1) * 10 = 20 and the height (2 - 1) * 10 = 10.
TEST(RvPaletteWrapper, GridIsRowByRowWithItsSignals)
{
    rv::tools::RvPaletteWrapper palette;
    QSignalSpy changed(&palette, &rv::tools::RvPaletteWrapper::locationsChanged);
    palette.initializeGrid(2, 3, 10);
    const std::vector<std::pair<float, float>> expected {
        {0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}};
    EXPECT_EQ(positionsOf(palette), expected);
    EXPECT_EQ(palette.width(), 20.0f);
    EXPECT_EQ(palette.height(), 10.0f);
    // Six wells give eight signals and the empty grid below gives two, which fits one signal per
    // well plus two for the call. A listener that does heavy work on this signal pays for it that
    // many times.
    EXPECT_EQ(changed.count(), 8);

    changed.clear();
    // Zero rows is a valid request: the six earlier wells go and the extent returns to zero.
    palette.initializeGrid(0, 5, 10);
    EXPECT_EQ(palette.locationCount(), 0);
    EXPECT_EQ(palette.width(), 0.0f);
    EXPECT_EQ(changed.count(), 2);
}

// Removing (0, 0) leaves (5, 1) and (8, 2), so the extent becomes 8 - 5 = 3 by 2 - 1 = 1. The
// extent therefore follows the remaining wells and is not anchored at the origin.
TEST(RvPaletteWrapper, RemovingAWellRenumbersAndShrinksTheExtent)
{
    rv::tools::RvPaletteWrapper palette;
    palette.addLocation(0, 0);
    palette.addLocation(5, 1);
    palette.addLocation(8, 2);
    // One shared list records three signals, which shows their relative order; separate spies
    // would give only counts. The connections come after the wells are added, so those additions
    // leave no entries.
    std::vector<std::string> order;
    QObject::connect(
        &palette, &rv::tools::RvPaletteWrapper::boundingBoxChanged, [&] { order.push_back("box"); });
    QObject::connect(
        &palette, &rv::tools::RvPaletteWrapper::locationsChanged, [&] { order.push_back("locations"); });
    QObject::connect(&palette, &rv::tools::RvPaletteWrapper::locationUpdated,
        [&](int i) { order.push_back("updated " + std::to_string(i)); });
    palette.removeLocation(0);
    palette.removeLocation(5);  // out of range: nothing
    EXPECT_EQ(palette.getLocationX(0), 5.0f);
    EXPECT_EQ(palette.width(), 3.0f);
    EXPECT_EQ(palette.height(), 1.0f);
    // Index 1 is the former third well. Moving it onto (5, 1) puts both wells on one point, and
    // the box signal comes before the update of the well.
    palette.setLocationPosition(1, 5, 1);  // the extent collapses to zero
    // A null colour is ignored without a signal: the expected list ends with the move's "updated
    // 1".
    palette.setLocationColor(0, nullptr);
    EXPECT_EQ(order, (std::vector<std::string> {"box", "locations", "box", "updated 1"}));
}

// A well holds its own colour object, and callers get a plain pointer to it. Colours passed in or
// copied from another palette are duplicated by value, so two wells never end up sharing one here.
TEST(RvPaletteWrapper, WellsOwnTheirColours)
{
    rv::app::AppContext::registerQmlTypes();  // the application's ownership marking
    rv::tools::RvPaletteWrapper palette;
    palette.addLocation(1, 2);
    rv::tools::RvColor *own = palette.getLocationColor(0);
    ASSERT_TRUE(own);
    // A new well already has a colour, equal to a default-constructed one, so the pointer can be
    // used without a null check as long as the index is valid.
    EXPECT_EQ(own->toJson(), rv::tools::RvColor().toJson());
    // Handed to QML without a parent, it must not become the engine's to collect.
    EXPECT_EQ(QQmlEngine::objectOwnership(own), QQmlEngine::CppOwnership);

    // This colour lives on the stack. If the palette kept its address or took ownership, the well
    // would be left with a dangling pointer or a stack object would be deleted.
    rv::tools::RvColor orange(QStringLiteral("#FF8800"));
    QSignalSpy updated(&palette, &rv::tools::RvPaletteWrapper::locationUpdated);
    palette.setLocationColor(0, &orange);
    // The pointer is fetched again instead of reusing the first one, since setting a colour may
    // put another object into the well.
    rv::tools::RvColor *replaced = palette.getLocationColor(0);
    EXPECT_NE(replaced, &orange);
    EXPECT_EQ(replaced->toJson(), orange.toJson());
    EXPECT_EQ(updated.count(), 1);

    rv::tools::RvPaletteWrapper copy;
    copy.copyFrom(&palette);
    ASSERT_EQ(copy.locationCount(), 1);
    EXPECT_NE(copy.getLocationColor(0), replaced);
    EXPECT_EQ(copy.getLocationColor(0)->toJson(), orange.toJson());
    EXPECT_EQ(QQmlEngine::objectOwnership(copy.getLocationColor(0)), QQmlEngine::CppOwnership);
}

// The comparison is byte for byte: keys sorted, four spaces of indent and a newline at the end.
// The float 0.1f is stored as a double and so prints as 0.10000000149011612, while 14 has an exact
// value and prints without a fraction.
TEST(RvPaletteWrapper, SavesIndentedSortedJsonWithWidenedFloats)
{
    QTemporaryDir dir;
    rv::tools::RvPaletteWrapper palette;
    palette.setName("P");
    // A fixed uuid is needed because a new palette gets a different one each time, which would
    // make the expected text unpredictable.
    palette.setUuid(QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    palette.setRealWidthMM(80);
    palette.addLocation(0.1f, 14);
    const QString path = dir.filePath("p.json");
    ASSERT_TRUE(palette.saveToDisk(path));
    // The raw string has to stay at the left margin, since its indentation is part of the expected
    // bytes. There is no "realHeightMM" key, because the height was never set.
    const QByteArray expected = R"({
    "name": "P",
    "palette": {
        "fallbackMacro": "",
        "locations": [
            {
                "color": {
                    "a": 0,
                    "alpha": 0,
                    "b": 0,
                    "c": 0,
                    "space": 0
                },
                "fallbackMacro": "",
                "x": 0.10000000149011612,
                "y": 14
            }
        ],
        "paletteVersion": {
            "versionMajor": 0,
            "versionMinor": 0,
            "versionPatch": 0
        }
    },
    "paletteWrapperVersion": {
        "versionMajor": 0,
        "versionMinor": 0,
        "versionPatch": 0
    },
    "realWidthMM": 80,
    "svgFile": "",
    "uuid": "{11111111-2222-3333-4444-555555555555}"
}
)";
    EXPECT_EQ(rv::test::readFileBytes(path), expected);
    EXPECT_EQ(palette.toJsonString().toUtf8(), expected);

    // Reading the widened 0.10000000149011612 back into a float gives 0.1f again, so a second save
    // produces the same text.
    rv::tools::RvPaletteWrapper reloaded;
    ASSERT_TRUE(reloaded.loadFromDisk(path));
    EXPECT_EQ(reloaded.toJsonString(), palette.toJsonString());
}

TEST(RvPaletteWrapper, LoadsAPaletteFile)
{
    QTemporaryDir dir;
    // The extra fragment starts with its own comma. The second well has neither colour nor macro,
    // which shows that only the position is required.
    const QString path = writeTemp(dir, "p.json",
        paletteFile(R"({"x": 1, "y": 2, "fallbackMacro": "G4 P1", "color": "red"}, {"x": 3, "y": 9.5})",
            R"(, "paletteWrapperVersion": {"versionMajor": 2, "versionMinor": 1, "versionPatch": 0})"));
    rv::tools::RvPaletteWrapper palette;
    QSignalSpy names(&palette, &rv::tools::RvPaletteWrapper::nameChanged);
    QSignalSpy local(&palette, &rv::tools::RvPaletteWrapper::isProjectLocalChanged);
    ASSERT_TRUE(palette.loadFromDisk(path));
    EXPECT_EQ(palette.name(), "Loaded");
    // QUuid accepts the text with or without braces, so this equals the braced form in the file.
    EXPECT_EQ(palette.uuid(), QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    EXPECT_EQ(palette.svgFile(), "images/p.svg");
    EXPECT_EQ(palette.realWidthMM(), 80.0f);
    EXPECT_EQ(palette.realHeightMM(), 0.0f);
    EXPECT_EQ(palette.locationCount(), 2);
    // The y values are 2 and 9.5, hence 9.5 - 2 = 7.5.
    EXPECT_EQ(palette.height(), 7.5f);
    EXPECT_EQ(palette.palette().locations[0].fallbackMacro, "G4 P1");
    EXPECT_EQ(
        palette.getLocationColor(0)->toJson(), rv::tools::RvColor().toJson());  // a string colour is ignored
    EXPECT_TRUE(palette.paletteWrapperVersion() == rv::tools::RvVersionNumber(2, 1, 0));
    EXPECT_EQ(palette.sourcePath(), path);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(local.count(), 1);

    // Saved again: no height key, the well's macro kept.
    const QString copyPath = dir.filePath("copy.json");
    // With false as second argument the save acts as an export: the palette stays tied to the file
    // it was loaded from.
    ASSERT_TRUE(palette.saveToDisk(copyPath, false));
    EXPECT_EQ(palette.sourcePath(), path);
    const QJsonObject saved = QJsonDocument::fromJson(rv::test::readFileBytes(copyPath)).object();
    EXPECT_FALSE(saved.contains("realHeightMM"));
    EXPECT_EQ(saved["palette"]["locations"][0]["fallbackMacro"].toString(), "G4 P1");
}

// One bad well rejects the whole list. An object colour with a wrong channel or space counts as
// bad, unlike a colour given as a string, which is ignored and lets the load succeed.
TEST(RvPaletteWrapper, MalformedWellFailsTheLoadButKeepsTheOuterFields)
{
    struct Case
    {
        const char *name;
        const char *locations;
    };
    const Case cases[] = {
        {"well without y", R"({"x": 1, "y": 2}, {"x": 1})"},
        {"colour space 3", R"({"x": 1, "y": 2, "color": {"a": 1, "b": 2, "c": 3, "alpha": 4, "space": 3}})"},
        {"colour with a string channel",
            R"({"x": 1, "y": 2, "color": {"a": "1", "b": 2, "c": 3, "alpha": 4, "space": 0}})"},
        {"element not an object", R"({"x": 1, "y": 2}, 7)"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is written again for each case, while the palette is new each time,
        // so no state carries over between cases.
        const QString path = writeTemp(dir, "bad.json", paletteFile(QString::fromUtf8(c.locations)));
        rv::tools::RvPaletteWrapper palette;
        palette.addLocation(4, 4);
        EXPECT_FALSE(palette.loadFromDisk(path));
        // The outer fields are already taken when the wells fail, so a false result does not mean
        // an unchanged palette.
        EXPECT_EQ(palette.name(), "Loaded");
        // Neither the well at (4, 4) from before the load nor a valid first element of the list
        // survives.
        EXPECT_EQ(palette.locationCount(), 0);
        EXPECT_TRUE(palette.isProjectLocal());
    }
}

// A uuid that cannot be parsed is no reason to refuse the text, but it replaces the generated one
// with null.
TEST(RvPaletteWrapper, InvalidUuidTextReadsAsNull)
{
    rv::tools::RvPaletteWrapper palette;
    EXPECT_TRUE(palette.fromJsonString(R"({"uuid": "not-a-uuid"})"));
    EXPECT_TRUE(palette.uuid().isNull());
}

// Text and file loading differ. Text needs only a JSON object, and absent wells leave the present
// ones alone without a signal; a file must have a palette block and is refused before its name is
// taken.
TEST(RvPaletteWrapper, TextWithoutPaletteBlockRenamesButFileDoesNotLoad)
{
    QTemporaryDir dir;
    const QString text = R"({"name": "Renamed"})";
    rv::tools::RvPaletteWrapper palette;
    palette.addLocation(1, 1);
    QSignalSpy changed(&palette, &rv::tools::RvPaletteWrapper::locationsChanged);
    EXPECT_TRUE(palette.fromJsonString(text));
    EXPECT_EQ(palette.name(), "Renamed");
    EXPECT_EQ(palette.locationCount(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(palette.sourcePath().isEmpty());
    EXPECT_FALSE(palette.fromJsonString("[1]"));

    const QString path = writeTemp(dir, "name-only.json", R"({"name": "Other"})");
    // The capture has to exist before the load, whose warning it collects.
    MessageCapture messages;
    EXPECT_FALSE(palette.loadFromDisk(path));
    EXPECT_EQ(palette.name(), "Renamed");
    EXPECT_TRUE(messages.contains("rivvel.tools: Not a palette file (no palette block): \"" + path + "\""));
}

// Everything that describes the palette is copied, wells with their macros included, but the
// target keeps the uuid it was created with.
TEST(RvPaletteWrapper, CopyTakesContentButNotIdentity)
{
    rv::tools::RvPaletteWrapper source;
    source.setName("Source");
    source.setSvgFile("images/s.svg");
    source.setXOffset(3);
    // This text has no name, image or offset, and the values set above survive it, as the copy
    // shows later.
    ASSERT_TRUE(
        source.fromJsonString(R"({"palette": {"locations": [{"x": 2, "y": 3, "fallbackMacro": "M0"}]}})"));
    source.setRealHeightMM(100);  // after the text, which resets a missing size to 0
    rv::tools::RvPaletteWrapper target;
    const QUuid uuid = target.uuid();
    QSignalSpy changed(&target, &rv::tools::RvPaletteWrapper::locationsChanged);
    QSignalSpy dimensions(&target, &rv::tools::RvPaletteWrapper::dimensionsChanged);
    target.copyFrom(&source);
    // A null source changes nothing and emits nothing: both counts below stay at 1 after the two
    // calls.
    target.copyFrom(nullptr);
    EXPECT_EQ(target.name(), "Source");
    EXPECT_EQ(target.svgFile(), "images/s.svg");
    EXPECT_EQ(target.getXOffset(), 3.0f);
    EXPECT_EQ(target.realHeightMM(), 100.0f);
    EXPECT_EQ(target.uuid(), uuid);
    EXPECT_EQ(target.palette().locations.at(0).fallbackMacro, "M0");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dimensions.count(), 1);
}

// Renaming succeeds only with a file to write to, a name that is not blank and a palette that is
// not read-only. The name is trimmed before it is stored, so "  Sunset  " becomes "Sunset" both in
// memory and on disk.
TEST(RvPaletteWrapper, RenameAndSaveWritesBackToItsFile)
{
    QTemporaryDir dir;
    rv::tools::RvPaletteWrapper palette;
    EXPECT_FALSE(palette.renameAndSave("Name"));  // no file yet
    const QString path = dir.filePath("p.json");
    ASSERT_TRUE(palette.saveToDisk(path));
    EXPECT_FALSE(palette.renameAndSave("   "));
    EXPECT_TRUE(palette.renameAndSave("  Sunset  "));
    EXPECT_EQ(palette.name(), "Sunset");
    EXPECT_EQ(QJsonDocument::fromJson(rv::test::readFileBytes(path))["name"].toString(), "Sunset");

    // A folder in place of the file makes the save fail: the old name returns.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    QSignalSpy names(&palette, &rv::tools::RvPaletteWrapper::nameChanged);
    EXPECT_FALSE(palette.renameAndSave("Dusk"));
    EXPECT_EQ(palette.name(), "Sunset");
    // One signal for the change to "Dusk" and one for the return to "Sunset", so listeners end up
    // with the right name.
    EXPECT_EQ(names.count(), 2);

    rv::tools::RvPaletteWrapper builtIn;
    ASSERT_TRUE(builtIn.loadFromDisk(kEightPan));
    EXPECT_FALSE(builtIn.renameAndSave("Mine"));
    EXPECT_EQ(builtIn.name(), "8 Pan");
}

TEST(RvPaletteWrapper, PreviewOfEightPanMatchesTheFixture)
{
    rv::tools::RvPaletteWrapper palette;
    ASSERT_TRUE(palette.loadFromDisk(kEightPan));
    const QStringList expected
        = QString::fromUtf8(rv::test::readFileBytes(RV_TEST_DATA("8pan_preview.svg"))).split('\n');
    const QStringList actual = palette.generateSvgString().split('\n');
    // Sizes must match before the loop, which indexes both lists with the same i. Comparing line
    // by line names the first differing line instead of printing two whole documents.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// A single well has no extent to scale by, yet it is drawn in the middle of a 60 mm picture, at 60
// / 2 = 30, whatever its own coordinates (7.25, -3) are. An empty palette gives an empty string.
TEST(RvPaletteWrapper, PreviewOfOneWellAndEscapedTitle)
{
    rv::tools::RvPaletteWrapper palette;
    EXPECT_EQ(palette.generateSvgString(), "");
    palette.setName("Salt & <Pepper>");
    palette.addLocation(7.25f, -3);
    const QString svg = palette.generateSvgString();
    EXPECT_TRUE(svg.contains(R"(width="60mm")"));
    EXPECT_TRUE(svg.contains(R"(<circle id="circle0" cx="30" cy="30" r="10")"));
    EXPECT_TRUE(svg.contains("<dc:title>Palette Preview - Salt &amp; &lt;Pepper&gt;</dc:title>"));
    // The reader parses as it advances, so it must run to the end to find every error. An error
    // also makes atEnd() true, so the loop stops on malformed text.
    QXmlStreamReader reader(svg);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

// Nothing to draw and a folder that does not exist are both reported by a false result and a
// message; the missing folder is not created.
TEST(RvPaletteWrapper, SavingThePreviewReportsFailures)
{
    QTemporaryDir dir;
    rv::tools::RvPaletteWrapper palette;
    MessageCapture messages;
    EXPECT_FALSE(palette.generateAndSaveSvg(dir.filePath("empty.svg")));
    EXPECT_TRUE(messages.contains("[generateAndSaveSvg] SVG string is empty, aborting save"));

    palette.addLocation(0, 0);
    EXPECT_FALSE(palette.generateAndSaveSvg(dir.filePath("missing/p.svg")));
    EXPECT_TRUE(messages.contains("[generateAndSaveSvg] Couldn't save \"" + dir.filePath("missing/p.svg")));
    const QString path = dir.filePath("p.svg");
    ASSERT_TRUE(palette.generateAndSaveSvg(path));
    EXPECT_EQ(QString::fromUtf8(rv::test::readFileBytes(path)), palette.generateSvgString());
    // Exporting a preview does not make the SVG the palette's own file, so a later rename will not
    // write JSON over it.
    EXPECT_TRUE(palette.sourcePath().isEmpty());
}
