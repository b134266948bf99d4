/*
 * Checks the default file operations of the serializable base through a minimal record, and the
 * JSON form of the version number. Saving writes the object from toJson() as indented text.
 * Loading parses the file and hands the object to fromJson(), so a false from there makes the load
 * fail as well.
 */
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "rvtest/TestFiles.h"
#include "tools/RvVersionNumber.h"

namespace {

// The smallest user of the default file operations.
class Record : public rv::tools::RvSerializable
{
public:
    QJsonObject toJson() const override { return payload; }
    bool fromJson(const QJsonObject &json) override
    {
        // Checked before the assignment, so a refused object leaves the payload as it was. It also
        // refuses an empty object, which the array case further down relies on.
        if (!json.contains("name"))
            return false;
        payload = json;
        return true;
    }
    QJsonObject payload;
};

}  // namespace

TEST(RvSerializable, SavesIndentedJsonOverALongerFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("record.json");
    // The old content is far longer than the new, so any bytes left over from it would show in the
    // comparison.
    rv::test::writeFileBytes(path, QByteArray(500, 'x'));
    Record record;
    record.payload = {{"name", "pen"}, {"a", 1}};
    ASSERT_TRUE(record.saveJsonToFile(path));
    // QJsonObject keeps its keys sorted, so "a" comes before "name" although it was added second.
    // The text is indented by four spaces and ends with a line break.
    EXPECT_EQ(rv::test::readFileBytes(path), QByteArray("{\n    \"a\": 1,\n    \"name\": \"pen\"\n}\n"));

    Record loaded;
    EXPECT_TRUE(loaded.loadJsonFromFile(path));
    EXPECT_EQ(loaded.payload, record.payload);
}

TEST(RvSerializable, FailedSavesReportFalseAndKeepWhatIsThere)
{
    QTemporaryDir dir;
    Record record;
    record.payload = {{"name", "pen"}};
    // A missing parent folder is a failure and must not be created as a side effect.
    EXPECT_FALSE(record.saveJsonToFile(dir.filePath("missing/record.json")));
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());

    // A folder standing at the target path can't be replaced by the rename.
    const QString blocked = dir.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    EXPECT_FALSE(record.saveJsonToFile(blocked));
    EXPECT_TRUE(QDir(blocked + "/inside").exists());
    // The failed attempts must not leave a temporary file behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(RvSerializable, LoadRejectsMissingEmptyAndInvalidFiles)
{
    QTemporaryDir dir;
    Record record;
    EXPECT_FALSE(record.loadJsonFromFile(dir.filePath("none.json")));
    // An empty file isn't valid JSON and must not pass as an empty object.
    rv::test::writeFileBytes(dir.filePath("empty.json"), "");
    EXPECT_FALSE(record.loadJsonFromFile(dir.filePath("empty.json")));
    rv::test::writeFileBytes(dir.filePath("bad.json"), "{\"name\": ");
    EXPECT_FALSE(record.loadJsonFromFile(dir.filePath("bad.json")));
    // An array top level reaches fromJson as an empty object.
    rv::test::writeFileBytes(dir.filePath("array.json"), "[1, 2]");
    EXPECT_FALSE(record.loadJsonFromFile(dir.filePath("array.json")));
}

TEST(RvVersionNumber, WritesThreeIntegers)
{
    const rv::tools::RvVersionNumber version(1, 2, 0);
    const QJsonObject expected {{"versionMajor", 1}, {"versionMinor", 2}, {"versionPatch", 0}};
    EXPECT_EQ(version.toJson(), expected);
}

TEST(RvVersionNumber, ReadsWholeNumbersAndKeepsLow32Bits)
{
    struct Case
    {
        const char *name;
        QJsonObject json;
        bool accepted;
        rv::tools::RvVersionNumber expected;
    };
    // A missing key refuses the object, while a key of the wrong type or with a fraction reads as
    // 0. Whole numbers keep their low 32 bits: 4294967296 + 5 becomes 5, and -1 becomes
    // 4294967295.
    const Case cases[] = {
        {"missing patch", {{"versionMajor", 2}, {"versionMinor", 1}}, false, {7, 7, 7}},
        {"string patch", {{"versionMajor", 2}, {"versionMinor", 1}, {"versionPatch", "3"}}, true, {2, 1, 0}},
        {"fraction and null", {{"versionMajor", 1.5}, {"versionMinor", QJsonValue()}, {"versionPatch", true}},
            true, {0, 0, 0}},
        {"largest", {{"versionMajor", 4294967295.0}, {"versionMinor", 0}, {"versionPatch", 0}}, true,
            {4294967295u, 0, 0}},
        {"wraps", {{"versionMajor", 4294967296.0 + 5}, {"versionMinor", -1}, {"versionPatch", 0}}, true,
            {5, 4294967295u, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The start value differs from the accepted results, and the refused case expects it back:
        // a failed read must not change any of the three numbers.
        rv::tools::RvVersionNumber version(7, 7, 7);
        EXPECT_EQ(version.fromJson(c.json), c.accepted);
        EXPECT_TRUE(version == c.expected);
    }
}

TEST(RvVersionNumber, LargestValueRoundTrips)
{
    // 4294967295 doesn't fit a signed 32-bit integer, and QJsonValue::toInt() would give 0 for it,
    // so reading has to go through a wider type.
    const rv::tools::RvVersionNumber written(4294967295u, 0, 0);
    rv::tools::RvVersionNumber read;
    ASSERT_TRUE(read.fromJson(written.toJson()));
    EXPECT_TRUE(read == written);
}
