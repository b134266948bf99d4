// The format migrations: the legacy rewrites of formats 1 and 2, the version
// steps, and what passes through untouched.
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "project/ProjectMigrations.h"

namespace {

// A missing or non-object meta gives an empty object here, so a failed migration shows up as a
// wrong value and not as a crash.
QJsonObject metaOf(const QJsonObject &root)
{
    return root.value("meta").toObject();
}

TEST(ProjectMigrations, Version1GivesEachFileTheSharedPlacement)
{
    // Format 1 lists bare paths and keeps one placement in settings for all of them. The migration
    // has to copy that placement into a snapshot for each file.
    const QJsonObject root {
        {"meta", QJsonObject {{"formatVersion", 1}, {"machineSelection", 4}}},
        {"files", QJsonArray {"/art/a.svg", "/art/b.svg"}},
        {"settings", QJsonObject {{"svgScale", 2}, {"svgXoffset", 5}}},
        {"machineSelection", 9},
        {"palette", QJsonObject {{"name", "kept"}}},
    };

    const QJsonObject migrated = rv::project::migrateProjectToV9(root, 1);

    EXPECT_FALSE(migrated.contains("files"));
    const QJsonArray snapshots = migrated.value("snapshots").toArray();
    ASSERT_EQ(snapshots.size(), 2);
    // Comparing the whole object also catches extra or missing keys. The old key svgXoffset
    // becomes svgXOffset with its 5, and the absent y offset becomes 0. zipEntry is "files/" plus
    // the path as it stands, hence the double slash.
    const QJsonObject expected {
        {"originalFilePath", "/art/a.svg"},
        {"zipEntry", "files//art/a.svg"},
        {"svgScale", 2},
        {"svgXOffset", 5},
        {"svgYOffset", 0},
        {"svgRotation", 0},
        {"mergeRowNumber", -1},
        {"randSeed", 0},
        {"seedValidationToken", 0},
        {"textBodyString", ""},
        {"textDocumentFontSize", 0},
        {"flowStartWord", -1},
    };
    EXPECT_EQ(snapshots.at(0).toObject(), expected);
    EXPECT_EQ(snapshots.at(1).toObject().value("originalFilePath").toString(), "/art/b.svg");
    EXPECT_EQ(migrated.value("documentMode").toString(), "FileBatch");
    // The default of -1 tells a missing key from a stored 0, which a plain toInt() would not.
    EXPECT_EQ(migrated.value("activeFileIndex").toInt(-1), 0);
    EXPECT_EQ(migrated.value("baseSeed").toInt(-1), 0);
    EXPECT_EQ(migrated.value("settings").toObject(), root.value("settings").toObject());
    EXPECT_EQ(metaOf(migrated).value("formatVersion").toInt(), 9);
    // The root holds 9 and meta holds 4: the root's value moves into meta, and the root key is
    // then removed.
    EXPECT_EQ(metaOf(migrated).value("machineSelection").toInt(), 9) << "the root's selection wins";
    EXPECT_FALSE(migrated.contains("machineSelection"));
    EXPECT_EQ(migrated.value("palette").toObject().value("name").toString(), "kept");
    EXPECT_EQ(root.value("files").toArray().size(), 2) << "the argument is left as it was";
}

TEST(ProjectMigrations, LegacyDocumentFieldsFollowTheSnapshots)
{
    struct Case
    {
        const char *name;
        QJsonObject root;
        int version;
        const char *mode;
    };
    // The mode follows the number of snapshots: none or one gives SingleFile, more give FileBatch.
    // In the merge case the stored mode is replaced and the active index 3 goes back to 0, but the
    // base seed 42 stays. Versions 0 and -1 take the path of format 2.
    const Case cases[] = {
        {"one file", {{"files", QJsonArray {"a.svg"}}}, 1, "SingleFile"},
        {"no files", {}, 1, "SingleFile"},
        {"three snapshots of a merge",
            {{"documentMode", "MergeBatch"}, {"activeFileIndex", 3}, {"baseSeed", 42},
                {"snapshots", QJsonArray {QJsonObject {{"randSeed", 7}}, QJsonObject {}, QJsonObject {}}}},
            2, "FileBatch"},
        {"version 0 as 2", {{"snapshots", QJsonArray {QJsonObject {}}}}, 0, "SingleFile"},
        {"version -1 as 2", {{"snapshots", QJsonArray {}}}, -1, "SingleFile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject migrated = rv::project::migrateProjectToV9(c.root, c.version);
        EXPECT_EQ(migrated.value("documentMode").toString(), c.mode);
        EXPECT_EQ(migrated.value("activeFileIndex").toInt(-1), 0);
        EXPECT_EQ(migrated.value("baseSeed").toInt(-1), c.root.value("baseSeed").toInt(0));
        EXPECT_TRUE(migrated.value("snapshots").isArray());
        EXPECT_EQ(metaOf(migrated).value("formatVersion").toInt(), 9);
    }

    // Index 2 is the merge case, so the order of the table matters here. Filling in defaults must
    // not overwrite what a snapshot has: randSeed stays 7, while the absent flowStartWord becomes
    // -1 and the empty path leaves zipEntry as just "files/".
    const QJsonObject merged = rv::project::migrateProjectToV9(cases[2].root, 2);
    const QJsonObject first = merged.value("snapshots").toArray().at(0).toObject();
    EXPECT_EQ(first.value("randSeed").toInt(), 7);
    EXPECT_EQ(first.value("flowStartWord").toInt(), -1);
    EXPECT_EQ(first.value("originalFilePath").toString(), "");
    EXPECT_EQ(first.value("zipEntry").toString(), "files/");
}

TEST(ProjectMigrations, LaterVersionsOnlyRaiseTheNumber)
{
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 5}, {"uuid", "u"}}}, {"future", 1},
        {"snapshots", QJsonArray {QJsonObject {{"zipEntry", "files/0_a.svg"}}}}};
    // The key "future" and the incomplete snapshot must come through as they are: from format 5
    // on, no defaults are filled in.
    QJsonObject expected = root;
    expected.insert("meta", QJsonObject {{"formatVersion", 9}, {"uuid", "u"}});
    EXPECT_EQ(rv::project::migrateProjectToV9(root, 5), expected);
    EXPECT_EQ(rv::project::migrateProjectToV9(QJsonObject {}, 5),
        (QJsonObject {{"meta", QJsonObject {{"formatVersion", 9}}}}));
    EXPECT_EQ(
        rv::project::migrateProjectToV6(root, 5).value("meta").toObject().value("formatVersion").toInt(), 6);
    // The version argument decides, not the number in meta: root still says 5, yet with 9 or 12 it
    // is returned unchanged and is not stamped with 9.
    for (const int version : {9, 12})
        EXPECT_EQ(rv::project::migrateProjectToV9(root, version), root) << version;
}

}  // namespace
