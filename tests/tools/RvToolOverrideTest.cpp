/*
 * Covers a set of optional replacement values for one tool: reading them from JSON, writing them
 * back and applying them to a tool. An override carries its own UUID and that of its target, and
 * reading fails without both. A value that was never set is neither written nor applied, so most
 * tests compare the JSON or the tool before and after.
 */
#include <QJsonObject>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include "tools/RvTool.h"
#include "tools/RvToolOverride.h"

namespace {

// The two differ so that a mix-up of the override's own identity and its target would show.
const QString kTarget = QStringLiteral("{00000001-0000-0000-0000-000000000001}");
const QString kOwn = QStringLiteral("{00000002-0000-0000-0000-000000000002}");

// Builds the smallest object that fromJson() accepts and adds the given values; a key that is
// already there is replaced.
QJsonObject overrideOf(const QJsonObject &values)
{
    QJsonObject json {{"uuid", kOwn}, {"targetToolUuid", kTarget}};
    for (auto it = values.begin(); it != values.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

}  // namespace

TEST(RvToolOverride, ANewOverrideWritesOnlyItsIdentities)
{
    const rv::tools::RvToolOverride override;
    const QJsonObject json = override.toJson();
    // QJsonObject returns its keys sorted, so the order here does not depend on how they were
    // written.
    EXPECT_EQ(json.keys(), QStringList({"targetToolUuid", "uuid"}));
    EXPECT_EQ(json.value("targetToolUuid").toString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(json.value("uuid").toString(), override.uuid.toString(QUuid::WithBraces));
    EXPECT_FALSE(override.uuid.isNull());
    EXPECT_FALSE(override.hasOverrides());
}

TEST(RvToolOverride, ReadsWritesAndAppliesEachKindOfValue)
{
    const QJsonObject json = overrideOf({
        {"isCustomOverride", false},
        {"nameOverride", "Pinned pen"},
        {"typeOverride", 7},
        {"positionOverride", 3},
        {"penUpHeightOverride", 12},
        {"xyFeedrateOverride", 1234.5},
        {"paintingModeOverride", "Tempera"},
    });
    rv::tools::RvToolOverride override;
    ASSERT_TRUE(override.fromJson(json));
    EXPECT_EQ(override.getTargetToolUuidString(), kTarget);
    EXPECT_TRUE(override.hasOverrides());
    // Whatever was read is written back and nothing else, including the false, which counts as a
    // set value and not as an absent one.
    EXPECT_EQ(override.toJson(), json);

    rv::tools::RvTool tool;
    override.applyToTool(&tool);
    EXPECT_FALSE(tool.isCustom());
    EXPECT_EQ(tool.name(), "Pinned pen");
    EXPECT_EQ(tool.type(), 7);
    EXPECT_EQ(tool.position(), 3);
    EXPECT_EQ(tool.penUpHeight(), 12.0f);
    EXPECT_EQ(tool.xyFeedrate(), 1234.5);
    EXPECT_EQ(tool.paintingMode(), "Tempera");
    EXPECT_TRUE(tool.isEdited());
    // Nothing else moves.
    EXPECT_EQ(tool.drawDepth(), 1.0f);

    // A null tool is accepted and nothing happens.
    override.applyToTool(nullptr);
}

TEST(RvToolOverride, AValueOfTheWrongTypeIsSetToItsEmptyForm)
{
    rv::tools::RvToolOverride override;
    ASSERT_TRUE(override.fromJson(overrideOf({{"widthOverride", "wide"}, {"hasOffsetOverride", 1}})));
    // The wrong type does not drop the value: the text becomes 0.0, and the number 1 becomes
    // false, not true. Both count as set, so the tool's width really is changed to 0 below.
    EXPECT_EQ(override.widthOverride, QVariant(0.0));
    EXPECT_EQ(override.hasOffsetOverride, QVariant(false));

    rv::tools::RvTool tool;
    override.applyToTool(&tool);
    EXPECT_EQ(tool.toolWidth(), 0.0f);
}

TEST(RvToolOverride, SettersRunInTableOrderWithTheirOwnEditMark)
{
    rv::tools::RvToolOverride override;
    // The edit mark is applied first and clears the flag; the width setter that follows sets it
    // again. The tool therefore ends up edited, and would not if the mark were applied last.
    override.isEditedOverride = false;
    override.widthOverride = 2.0;
    rv::tools::RvTool tool;
    tool.setIsEdited(true);
    override.applyToTool(&tool);
    EXPECT_TRUE(tool.isEdited());
    EXPECT_EQ(tool.toolWidth(), 2.0f);
}

TEST(RvToolOverride, TheColourIsKeptButNeverApplied)
{
    const QJsonObject color {{"a", 1}, {"b", 2}, {"c", 3}, {"alpha", 4}, {"space", 2}};
    rv::tools::RvToolOverride override;
    override.colorOverride = color;
    // The colour counts as an override and survives writing and reading, although applying it
    // leaves the tool's JSON and its edit mark as they were.
    EXPECT_TRUE(override.hasOverrides());
    EXPECT_EQ(override.toJson().value("colorOverride").toObject(), color);

    rv::tools::RvToolOverride read;
    ASSERT_TRUE(read.fromJson(override.toJson()));
    EXPECT_EQ(read.colorOverride.toJsonObject(), color);

    rv::tools::RvTool tool;
    const QJsonObject before = tool.toJson();
    read.applyToTool(&tool);
    EXPECT_EQ(tool.toJson(), before);
    EXPECT_FALSE(tool.isEdited());
}

TEST(RvToolOverride, ReadingNeedsBothIdentities)
{
    rv::tools::RvToolOverride override;
    // Set beforehand to show that a failed read leaves the override untouched: both identities are
    // looked for before anything is stored.
    override.nameOverride = QStringLiteral("kept");
    const QUuid own = override.uuid;
    for (const char *missing : {"uuid", "targetToolUuid"}) {
        QJsonObject json = overrideOf({{"nameOverride", "new"}});
        json.remove(missing);
        EXPECT_FALSE(override.fromJson(json)) << missing;
    }
    EXPECT_EQ(override.uuid, own);
    EXPECT_EQ(override.nameOverride, QVariant(QStringLiteral("kept")));

    // Braces are optional; other text is the null UUID. Absent values stay.
    QJsonObject json {{"uuid", "not a uuid"}, {"targetToolUuid", "00000001-0000-0000-0000-000000000001"}};
    // Only the presence of the keys decides: unreadable text still counts as a successful read.
    ASSERT_TRUE(override.fromJson(json));
    EXPECT_TRUE(override.uuid.isNull());
    EXPECT_EQ(override.getTargetToolUuidString(), kTarget);
    EXPECT_EQ(override.nameOverride, QVariant(QStringLiteral("kept")));
}

TEST(RvToolOverride, MetaObjectHasOneInvokableAndBothBases)
{
    rv::tools::RvToolOverride override;
    QObject *object = &override;
    EXPECT_EQ(object->qt_metacast("rv::tools::RvToolOverride"), static_cast<void *>(&override));
    // The second base can lie at another address within the object, so the pointer is cast to that
    // base before it becomes a void pointer.
    EXPECT_EQ(object->qt_metacast("RvSerializable"),
        static_cast<void *>(static_cast<rv::tools::RvSerializable *>(&override)));

    const QMetaObject &meta = rv::tools::RvToolOverride::staticMetaObject;
    // The offset is the number of inherited properties, so equality means that the class declares
    // none itself. The method count below works the same way and leaves exactly one.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 1);
    EXPECT_EQ(meta.method(meta.methodOffset()).methodSignature(), "getTargetToolUuidString()");
}
