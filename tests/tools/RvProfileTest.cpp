/*
 * Checks the profile record by itself: reading it from a JSON object or a file, writing it and
 * duplicating it. A record that couldn't be read is returned with isValid off, while a failed
 * write returns false. The file tests work in the fixture's folder; the others need no files.
 */
#include <QJsonArray>

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "tools/profiles/RvProfile.h"

namespace {

using RvProfileFileTest = rv::test::ProfileTest;

TEST(RvProfile, ReadsTheProfileObject)
{
    // One row of the table. The UUID and machine types are compared only when the record is
    // expected to be valid.
    struct Case
    {
        const char *what;
        QJsonObject object;
        bool valid;
        QString uuid;
        QList<int> machineTypes;
    };
    const QString id = "6f1c2a1e-0d7b-4c55-9a43-7c1e0f2b9d10";
    // Numbers that aren't whole read as 0. Version 2.5 is therefore accepted as 0, where cutting
    // it to 2 would have it refused, and the machine types 1.5 and "2" turn into 0 but keep their
    // places. A malformed UUID gives the null UUID without making the record invalid.
    const Case cases[] = {
        {"no version reads as 0", {{"uuid", id}}, true, id, {}},
        {"version 1", {{"formatVersion", 1}, {"uuid", id}}, true, id, {}},
        {"newer version", {{"formatVersion", 2}, {"uuid", id}}, false, {}, {}},
        {"fractional version reads as 0", {{"formatVersion", 2.5}, {"uuid", id}}, true, id, {}},
        {"braces and upper case", {{"uuid", "{" + id.toUpper() + "}"}}, true, id, {}},
        {"malformed UUID", {{"uuid", "not-a-uuid"}}, true, QUuid().toString(QUuid::WithoutBraces), {}},
        {"machine types in order, non-integers as 0",
            {{"uuid", id}, {"machineTypes", QJsonArray {8, 1.5, "2", 3}}}, true, id, {8, 0, 0, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const rv::tools::RvProfile profile = rv::tools::RvProfile::fromJson(c.object);
        EXPECT_EQ(profile.isValid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(profile.uuidText(), c.uuid);
        EXPECT_EQ(profile.machineTypes, c.machineTypes);
        // None of the objects has a name or a default flag, so these show the values used when the
        // keys are missing.
        EXPECT_FALSE(profile.isDefault);
        EXPECT_TRUE(profile.name.isEmpty());
    }
}

TEST_F(RvProfileFileTest, WritesAndReadsBack)
{
    rv::tools::RvProfile profile("Fine pens", {2, 1});
    // The first value is 0.01f widened to double. It has to come back from the text digit for
    // digit for the settings to compare equal.
    profile.settings = {{"precision", 0.009999999776482582}, {"noRapids", false}};
    const QString path = folder() + "/" + profile.uuidText() + ".json";
    // Saving doesn't create the folder, so it has to exist first.
    QDir().mkpath(folder());
    ASSERT_TRUE(profile.saveToFile(path));

    const QJsonObject written = readJson(path);
    EXPECT_EQ(written["formatVersion"], 1);
    // The UUID is written without braces and in lower case, the same text that forms the file
    // name.
    EXPECT_EQ(written["uuid"], profile.uuidText());
    EXPECT_EQ(written["uuid"].toString(), written["uuid"].toString().toLower());
    EXPECT_EQ(written["isDefault"], false);

    const rv::tools::RvProfile read = rv::tools::RvProfile::loadFromFile(path);
    EXPECT_TRUE(read.isValid);
    EXPECT_EQ(read.uuid, profile.uuid);
    EXPECT_EQ(read.name, "Fine pens");
    EXPECT_EQ(read.machineTypes, (QList<int> {2, 1}));
    EXPECT_EQ(read.settings, profile.settings);
}

TEST_F(RvProfileFileTest, UnreadableFilesGiveInvalidRecords)
{
    EXPECT_FALSE(rv::tools::RvProfile::loadFromFile(folder() + "/missing.json").isValid);
    EXPECT_FALSE(rv::tools::RvProfile::loadFromFile(writeFile("broken.json", "{\"name\": ")).isValid);
    // Well-formed JSON, but an array at the top level is no profile.
    EXPECT_FALSE(rv::tools::RvProfile::loadFromFile(writeFile("array.json", "[1, 2]")).isValid);
}

// The target is a folder, so the new content can't replace it: the write
// fails and says so.
TEST_F(RvProfileFileTest, FailedWriteReportsFailure)
{
    const rv::tools::RvProfile profile("Blocked", {1});
    const QString path = folder() + "/" + profile.uuidText() + ".json";
    QDir().mkpath(path);
    EXPECT_FALSE(profile.saveToFile(path));
    // Missing parent folders make the write fail; they aren't created on the way.
    EXPECT_FALSE(profile.saveToFile(folder() + "/no/such/folder/x.json"));
}

TEST(RvProfile, DuplicateIsANewUserProfile)
{
    rv::tools::RvProfile source = rv::tools::RvProfile::fromJson({{"uuid", QUuid::createUuid().toString()},
        {"name", "A"}, {"machineTypes", QJsonArray {4}}, {"settings", QJsonObject {{"quality", 2}}}});
    // Switched on so that the copy can be seen to drop it.
    source.isDefault = true;
    const rv::tools::RvProfile copy = source.duplicate("B");
    EXPECT_EQ(copy.name, "B");
    // The copy needs a UUID of its own, because loading keeps just one profile for each UUID.
    EXPECT_NE(copy.uuid, source.uuid);
    EXPECT_FALSE(copy.uuid.isNull());
    EXPECT_FALSE(copy.isDefault);
    EXPECT_TRUE(copy.isValid);
    EXPECT_EQ(copy.machineTypes, source.machineTypes);
    EXPECT_EQ(copy.settings, source.settings);
}

}  // namespace
