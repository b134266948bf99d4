/*
 * Exercises the map that gives colours readable names, from the built-in data set and from names
 * the user adds. A colour is normalised to a six-character key and matched to the nearest known
 * colour, and the name found is claimed so that another colour asking for it gets a numbered
 * variant. User names are written to a file that a new map reads when it is constructed, so the
 * file has to be prepared before the map exists. The remaining tests cover the static helpers and
 * the form of the data set itself.
 */
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"
#include "tools/ColorMap.h"

using rv::test::MessageCapture;

namespace {

class ColorMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test mode has to be on before the path is asked for, or the removal below would hit the
        // user's real data folder.
        QStandardPaths::setTestModeEnabled(true);
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(folder).removeRecursively();
    }

    QString userNamesPath() const { return QDir(folder).filePath("customColors.dat"); }

    QString folder;
};

// "customColors.dat" holding one name, worked out from the QDataStream
// format: a big-endian count, then length-prefixed UTF-16BE strings.
QByteArray oneNameFile()
{
    // 0000000C is a length in bytes: 12 bytes are six UTF-16 characters. The key is stored
    // normalised, upper case and without the number sign.
    return QByteArray::fromHex("00000001"
                               "0000000C"
                               "004600460038003800300030"  // "FF8800"
                               "0000000C"
                               "00530075006e007300650074");  // "Sunset"
}

}  // namespace

TEST_F(ColorMapTest, NamesColoursUniquelyWithinTheRun)
{
    rv::tools::ColorMap map;
    struct Step
    {
        const char *key;
        const char *name;
    };
    // The steps share one map, so their order matters: a name belongs to the first colour that
    // asks. #0087BD gets "Blue2" again on its second turn, three spellings of red reach the same
    // key because the leading alpha pair is dropped, and #FF8C00 finds "Dark orange" already
    // taken. Keys of 0, 3 or 7 digits give an empty name.
    const Step steps[] = {
        {"#0000FF", "Blue"},
        {"#0087BD", "Blue2"},
        {"#0247FE", "Blue3"},
        {"#0087BD", "Blue2"},
        {"ff0000", "Red"},
        {"#FF0000", "Red"},
        {"FFFF0000", "Red"},
        {"#FF8800", "Dark orange"},
        {"#FF8C00", "Dark orange2"},
        {"#00FFFF", "Cyan"},
        {"#A52A2A", "Red-brown"},
        {"#CC9966", "Brown Yellow"},
        {"", ""},
        {"#FFF", ""},
        {"#FF0000A", ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(map.getColorName(QString::fromUtf8(step.key)), QString::fromUtf8(step.name));
    }
}

TEST_F(ColorMapTest, ReadsTheDataSetAsWritten)
{
    const rv::tools::ColorMap map;
    const QVariantMap hexMap = map.hexMap();
    EXPECT_EQ(hexMap.value("B0BF1A").toString(), "Acid green");
    EXPECT_EQ(hexMap.value("cc9966").toString(), "Brown Yellow");  // case kept
    // The map exposes keys as the data set spells them, so lookups in it are case sensitive, while
    // getColorName finds the same colour from "#CC9966".
    EXPECT_FALSE(hexMap.contains("CC9966"));
    EXPECT_EQ(hexMap.value("0247FE").toString(), "Blue");  // qualifier cut
    EXPECT_EQ(hexMap.value("4B0082").toString(), "Indigo");
    EXPECT_EQ(hexMap.value("663854").toString(), QString::fromUtf8("Halay\u00e0 \u00fabe"));
    EXPECT_EQ(hexMap.value("A52A2A").toString(), "Red-brown");
}

TEST_F(ColorMapTest, ClosestColourClaimsNothing)
{
    const rv::tools::ColorMap map;
    EXPECT_EQ(map.getClosestColor("#FEFEFE"), "White");
    EXPECT_EQ(map.getClosestColor("#010101"), "Black");
    // Both oranges get the plain name, where getColorName would number the second one.
    EXPECT_EQ(map.getClosestColor("#FF8800"), "Dark orange");
    EXPECT_EQ(map.getClosestColor("#FF8C00"), "Dark orange");
    EXPECT_EQ(map.getClosestColor("#FFF"), "");
}

// The darkest colours, whose lightness comes from the Lab formula's linear
// segment, still find their neighbours.
TEST_F(ColorMapTest, DarkColoursFindTheirNearestNames)
{
    const rv::tools::ColorMap map;
    // #141414 has a relative luminance of about 0.007, below the 0.0089 under which L* is linear,
    // so its L* is about 903.3 * 0.007 = 6.3.
    const std::pair<const char *, const char *> cases[] = {
        {"#141414", "Black"},
        {"#150012", "Black"},
        {"#180B36", "Midnight blue"},
        {"#1F0B3C", "Midnight blue"},
        {"#2A0024", "Halay\u00e0 \u00fabe"},
        {"#31002A", "Halay\u00e0 \u00fabe"},
    };
    for (const auto &[colour, name] : cases)
        EXPECT_EQ(map.getClosestColor(colour), QString::fromUtf8(name)) << colour;
}

TEST_F(ColorMapTest, UserNamesAreSavedAndFoundByANewMap)
{
    {
        rv::tools::ColorMap map;
        QSignalSpy changed(&map, &rv::tools::ColorMap::hexMapChanged);
        EXPECT_EQ(map.getColorName("#FF8800"), "Dark orange");
        map.addCustomName("#ff8800", "Sunset");
        EXPECT_EQ(changed.count(), 1);
        // The colour was already named once, so the new name must also replace the answer
        // remembered from that call.
        EXPECT_EQ(map.getColorName("#FF8800"), "Sunset");
    }
    EXPECT_EQ(rv::test::readFileBytes(userNamesPath()), oneNameFile());
    rv::tools::ColorMap reloaded;
    EXPECT_EQ(reloaded.getColorName("FF8800"), "Sunset");
    // FE8800 is a single step of red away from the saved FF8800, closer than the built-in "Dark
    // orange".
    EXPECT_EQ(reloaded.getClosestColor("FE8800"), "Sunset");  // user names join the nearest search
}

TEST_F(ColorMapTest, KeyThatNormalisesToNothingChangesNothing)
{
    rv::tools::ColorMap map;
    QSignalSpy changed(&map, &rv::tools::ColorMap::hexMapChanged);
    MessageCapture messages;
    // Two digits don't make a key, so the call ends early: no signal, no message and no file.
    map.addCustomName("#12", "Nothing");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(messages.lines().isEmpty());
    EXPECT_FALSE(QFile::exists(userNamesPath()));
}

TEST_F(ColorMapTest, UserNameThatIsTakenGetsAVariant)
{
    rv::tools::ColorMap map;
    EXPECT_EQ(map.getColorName("#0000FF"), "Blue");
    map.addCustomName("#123456", "Blue");
    // "Blue" is already claimed by #0000FF, so even a user's choice is numbered. User names and
    // built-in names share one set of claims, which is why #0087BD then moves on to "Blue3".
    EXPECT_EQ(map.getColorName("#123456"), "Blue2");
    EXPECT_EQ(map.getColorName("#0087BD"), "Blue3");
}

TEST_F(ColorMapTest, ClearingTheCachesKeepsTheClaims)
{
    rv::tools::ColorMap map;
    EXPECT_EQ(map.getColorName("#0000FF"), "Blue");
    EXPECT_EQ(map.getColorName("#0087BD"), "Blue2");
    map.clearNameCaches();
    // Asked in reverse order on purpose: had the claims been cleared too, #0087BD would now come
    // first and take plain "Blue".
    EXPECT_EQ(map.getColorName("#0087BD"), "Blue2");
    EXPECT_EQ(map.getColorName("#0000FF"), "Blue");
}

TEST_F(ColorMapTest, DamagedUserNamesFileGivesNoUserNames)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool loads;
    };
    // The first row announces three entries but carries one, since mid(4) drops the original
    // count. A partly read file must yield no names at all, whereas zero entries is a valid file
    // that loads.
    const Case cases[] = {
        {"fewer entries than announced", QByteArray::fromHex("00000003") + oneNameFile().mid(4), false},
        {"null count", QByteArray::fromHex("FFFFFFFF"), false},
        {"zero entries", QByteArray::fromHex("00000000"), true},
        {"one entry", oneNameFile(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rv::test::writeFileBytes(userNamesPath(), c.bytes);
        // The capture has to exist before the map, because loading and its messages happen in the
        // constructor.
        MessageCapture messages;
        rv::tools::ColorMap map;
        EXPECT_EQ(messages.contains("Error reading custom color data from file:"), !c.loads);
        EXPECT_EQ(messages.contains("Successfully loaded custom color data from:"), c.loads);
        EXPECT_EQ(map.getClosestColor("#FF8800"), c.bytes == oneNameFile() ? "Sunset" : "Dark orange");
    }
}

TEST_F(ColorMapTest, FailedSaveKeepsTheOldFileAndTheNameInMemory)
{
    rv::test::writeFileBytes(userNamesPath(), oneNameFile());
    // Built while the file is still readable; only the later save meets the folder.
    rv::tools::ColorMap map;
    // A folder where the rename has to land makes the commit fail.
    const QString blocked = userNamesPath();
    ASSERT_TRUE(QFile::rename(blocked, blocked + ".keep"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    MessageCapture messages;
    EXPECT_FALSE(map.addCustomName("#00FF00", "Leaf"));
    EXPECT_TRUE(messages.contains("Couldn't save \"" + blocked + "\""));
    EXPECT_FALSE(messages.contains("Successfully saved"));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // A failed save is reported through the return value, but the name stays usable for the life
    // of this map.
    EXPECT_EQ(map.getColorName("#00FF00"), "Leaf");
}

TEST(ColorMapNames, NextNameVariant)
{
    // A trailing number is counted up with its zero padding kept, so 007 gives 008. Eleven nines
    // don't fit into 32 bits, so they are treated as plain text and get a "2" appended; 2147483647
    // does fit, and counting it up must not overflow.
    const std::pair<const char *, const char *> cases[] = {
        {"Blue 9", "Blue 10"},
        {"Red 007", "Red 008"},
        {"42", "43"},
        {"", "2"},
        {"Pink", "Pink2"},
        {"Blue2", "Blue3"},
        {"X99999999999", "X999999999992"},
        {"Y2147483647", "Y2147483648"},
    };
    for (const auto &[name, next] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rv::tools::ColorMap::nextNameVariant(QString::fromUtf8(name)), QString::fromUtf8(next));
    }
}

TEST(ColorMapNames, NormalizeHex)
{
    EXPECT_EQ(rv::tools::ColorMap::normalizeHex("#ff8800"), "FF8800");
    // Spaces are removed first; the eight digits left are read with alpha in front, so the "80" is
    // dropped.
    EXPECT_EQ(rv::tools::ColorMap::normalizeHex("80 ff 88 00"), "FF8800");
    EXPECT_EQ(rv::tools::ColorMap::normalizeHex("zzzzzz"), "ZZZZZZ");  // not tested for hex digits
    EXPECT_EQ(rv::tools::ColorMap::normalizeHex("#fff"), "");
}

TEST(ColorDataSet, IsUtf8CrlfWithEightQuotedFieldsPerRow)
{
    const QString text = QString::fromUtf8(rv::test::readFileBytes(":/datasets/colordata.csv"));
    ASSERT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    // Since the text ends with a line break, the split leaves an empty last element that is not a
    // row.
    lines.removeLast();
    ASSERT_GT(lines.size(), 2);
    // The last quoted field holds commas of its own, so the header has eight fields although it
    // names ten columns.
    const QString header = R"csv("Name","Hex (24 bit)","Red (8 bit)","Green (8 bit)","Blue (8 bit)",)csv"
                           R"csv("Hue (degrees)","HSL.S (%)","HSL.L (%), HSV.S (%), HSV.V (%)")csv";
    EXPECT_EQ(lines.first(), header);
    EXPECT_TRUE(lines.at(1).startsWith(R"csv("Acid green","#B0BF1A",)csv"));
    EXPECT_TRUE(lines.last().startsWith(R"csv("Zomp","#39A78E",)csv"));
    const QRegularExpression row(
        R"csv(^"[^",]+","#[0-9A-Fa-f]{6}","\d+","\d+","\d+","[^",]*","[^",]*","[^",]*"$)csv");
    for (const QString &line : lines.mid(1)) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(row.match(line).hasMatch());
        // The character classes in the pattern also match a line feed, so a bare one inside a
        // field has to be looked for separately.
        EXPECT_FALSE(line.contains('\n'));
    }
}
