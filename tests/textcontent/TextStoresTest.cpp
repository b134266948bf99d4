/*
 * Pins down the two stores that hold serialized text: one keyed by document id, the other by a
 * pair of ids with a check saying what the entry was resolved from. Content goes in through set,
 * store or a restore call, and comes back as parsed content, as bytes, or as a revision hashed
 * from those bytes. The tests compare these views with each other and with hand-written bytes, so
 * a change in the stored format shows here. A refused restore must leave the store as it was, and
 * a lookup that finds a stale entry must not drop it.
 */
#include "text/ResolvedTextStore.h"
#include "text/TextContentSerializer.h"
#include "text/TextTemplateStore.h"

#include <gtest/gtest.h>

#include "TextContentTestSupport.h"

namespace rv::text {
namespace {

using test::bytesFromHex;

// Smallest content that serializes: a single paragraph with a single run, with no family, size or
// alignment set.
TextContent oneRun(std::string text, bool underline = false)
{
    TextContent content;
    content.paragraphs = {TextParagraph {{TextRun {std::move(text), {}, {}, underline}}, {}}};
    return content;
}

// An empty input gives the FNV offset basis itself. All three expected values lie above the signed
// 32-bit maximum, so the casts turn them into the negative numbers the signed revision holds.
TEST(TextRevision, IsThe32BitFnv1aOfTheBytes)
{
    EXPECT_EQ(textRevision(""), static_cast<std::int32_t>(0x811c9dc5u));
    EXPECT_EQ(textRevision("a"), static_cast<std::int32_t>(0xe40c292cu));
    EXPECT_EQ(textRevision("foobar"), static_cast<std::int32_t>(0xbf9cf968u));
}

TEST(TextTemplateStore, RevisionFollowsTheContent)
{
    TextTemplateStore store;
    store.set(4, oneRun("Dear {{name}}"));
    const auto first = store.revision(4);
    // Setting equal content again must not move the revision: it is a hash and not a counter, so
    // entries checked against it stay valid.
    store.set(4, oneRun("Dear {{name}}"));
    EXPECT_EQ(store.revision(4), first);
    EXPECT_EQ(store.blob(4), TextContentSerializer::serialize(oneRun("Dear {{name}}")));
    EXPECT_EQ(*store.find(4), oneRun("Dear {{name}}"));

    store.set(4, oneRun("Dear {{Name}}"));
    EXPECT_NE(store.revision(4), first);

    // An unknown id is reported in three ways: no revision, a null pointer and an empty blob.
    EXPECT_FALSE(store.revision(5).has_value());
    EXPECT_EQ(store.find(5), nullptr);
    EXPECT_TRUE(store.blob(5).empty());
}

TEST(TextTemplateStore, RestoreKeepsTheVeryBytesOrNothing)
{
    TextTemplateStore store;
    // Trailing byte: parses, and the stored blob is still the bytes given.
    const std::string tct1 = TextContentSerializer::serialize(oneRun("Hi")) + '\0';
    ASSERT_TRUE(store.restore(1, tct1));
    EXPECT_EQ(store.blob(1), tct1);
    // The hash runs over the bytes given, trailing zero included, and not over a fresh
    // serialization of the parsed content.
    EXPECT_EQ(store.revision(1), textRevision(tct1));
    EXPECT_EQ(*store.find(1), oneRun("Hi"));

    const std::string tct2 = TextContentSerializer::serialize(oneRun("Hi", true));
    ASSERT_TRUE(isTct2Blob(tct2));
    ASSERT_TRUE(store.restore(2, tct2));
    EXPECT_TRUE(isTct2Blob(store.blob(2)));
    EXPECT_TRUE(store.find(2)->paragraphs[0].runs[0].underline);

    // Id 1 is already filled, so a refused blob must leave the old entry whole; id 3 is new, so a
    // cut blob must not create it.
    EXPECT_FALSE(store.restore(1, "TCT3"));
    EXPECT_FALSE(store.restore(3, tct1.substr(0, 10)));
    EXPECT_EQ(store.blob(1), tct1);
    EXPECT_FALSE(store.contains(3));
}

TEST(TextTemplateStore, IdsRemoveAndPrune)
{
    TextTemplateStore store;
    for (int id : {7, 2, 5})
        store.set(id, oneRun(std::to_string(id)));
    EXPECT_EQ(store.docIds(), (std::vector<int> {2, 5, 7}));
    // The argument lists the ids to keep. 2 and 7 go, which gives the count of 2, and 9 is not
    // created just because it is listed.
    EXPECT_EQ(store.pruneTo({5, 9}), 2u);
    EXPECT_EQ(store.docIds(), (std::vector<int> {5}));
    EXPECT_TRUE(store.remove(5));
    EXPECT_FALSE(store.remove(5));

    for (int id : {1, 2, 3})
        store.set(id, oneRun("x"));
    // An empty keep list means remove everything, not leave everything alone.
    EXPECT_EQ(store.pruneTo({}), 3u);
    EXPECT_TRUE(store.docIds().empty());
}

TEST(ResolvedTextStore, LookupReportsWhyAnEntryIsStaleAndKeepsIt)
{
    ResolvedTextStore store;
    const ResolvedTextKey key {3, -1};
    const ResolvedTextCheck check {11, "row=1", 99};
    store.store(key, oneRun("Dear Ann"), check);

    struct Case
    {
        const char *name;
        ResolvedTextKey key;
        ResolvedTextCheck check;
        ResolvedTextStatus status;
    };
    // The "template" row differs in all three check fields and the "merge key" row in two, so they
    // prove the order of the tests and not just their outcome. The trailing space in "row=1 "
    // shows that merge keys are compared exactly, without trimming.
    const Case cases[] = {
        {"valid", key, check, ResolvedTextStatus::Valid},
        {"missing", {3, 0}, check, ResolvedTextStatus::Missing},
        // Revision is tested before the merge key, the merge key before the settings.
        {"template", key, {12, "other", 1}, ResolvedTextStatus::TemplateChanged},
        {"merge key", key, {11, "row=1 ", 1}, ResolvedTextStatus::MergeKeyChanged},
        {"settings", key, {11, "row=1", 98}, ResolvedTextStatus::SettingsChanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as Valid, so a lookup that forgot to write the status would fail the stale and
        // missing rows.
        ResolvedTextStatus status = ResolvedTextStatus::Valid;
        const TextContent *found = store.lookup(c.key, c.check, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(found != nullptr, c.status == ResolvedTextStatus::Valid);
    }
    // The stale lookups above returned null but must leave the entry in place: the original check
    // still finds it.
    EXPECT_TRUE(store.contains(key));
    EXPECT_FALSE(store.serializeEntry(key).empty());
    EXPECT_EQ(*store.lookup(key, check), oneRun("Dear Ann"));
}

TEST(ResolvedTextStore, KeysPruneAndUnderline)
{
    ResolvedTextStore store;
    for (ResolvedTextKey key : {ResolvedTextKey {2, 5}, ResolvedTextKey {1, 3}, ResolvedTextKey {2, -1}})
        store.store(key, oneRun("x"), {});
    // Keys sort by the first number, then by the second as a signed value, so {2, -1} comes before
    // {2, 5}.
    EXPECT_EQ(store.keys(), (std::vector<ResolvedTextKey> {{1, 3}, {2, -1}, {2, 5}}));
    EXPECT_FALSE(store.anyUnderline());
    // Storing under a key in use replaces the entry, so three entries remain and the prune below
    // removes exactly two.
    store.store({1, 3}, oneRun("x", true), {});
    EXPECT_TRUE(store.anyUnderline());

    EXPECT_EQ(store.pruneTo({{2, 5}}), 2u);
    EXPECT_EQ(store.keys(), (std::vector<ResolvedTextKey> {{2, 5}}));
    EXPECT_TRUE(store.remove({2, 5}));
    EXPECT_FALSE(store.remove({2, 5}));
    EXPECT_TRUE(store.serializeEntry({2, 5}).empty());
}

TEST(ResolvedTextStore, EntryBytesHaveALittleEndianHeadAndRoundTrip)
{
    ResolvedTextStore store;
    store.store({3, -1}, oneRun("Hi", true), {-2, "ab", 258});
    const std::string bytes = store.serializeEntry({3, -1});
    // One version byte, then 32-bit fields: 3 and -1 from the key, revision -2, settings 258 (02
    // 01 00 00), merge key length 2, then "ab". The settings value comes before the merge key,
    // unlike in the check's initializer.
    const std::string head
        = bytesFromHex("01 03 00 00 00 ff ff ff ff fe ff ff ff 02 01 00 00 02 00 00 00 61 62");
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(head.size()), TextContentSerializer::serialize(oneRun("Hi", true)));

    ResolvedTextStore restored;
    ASSERT_TRUE(restored.restoreEntry({3, -1}, bytes));
    ResolvedTextStatus status = ResolvedTextStatus::Missing;
    const TextContent *content = restored.lookup({3, -1}, {-2, "ab", 258}, &status);
    EXPECT_EQ(status, ResolvedTextStatus::Valid);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(*content, oneRun("Hi", true));
    EXPECT_EQ(restored.serializeEntry({3, -1}), bytes);
}

TEST(ResolvedTextStore, RefusesBadEntryBytesAndStoresNothing)
{
    ResolvedTextStore source;
    source.store({3, 2}, oneRun("Hi"), {1, "", 2});
    // The merge key is empty, so the head is exactly 1 + 5 * 4 = 21 bytes; the offsets and cuts
    // below depend on that.
    const std::string good = source.serializeEntry({3, 2});

    std::string badVersion = good;
    badVersion[0] = 2;
    std::string hugeKeyLength = good;
    // The length field starts at 1 + 4 * 4 = 17. With 0xffffffff there, adding the head size in 32
    // bits would wrap to 20 and seem to fit.
    hugeKeyLength.replace(17, 4, "\xff\xff\xff\xff");
    const struct
    {
        const char *name;
        ResolvedTextKey expected;
        std::string bytes;
    } cases[] = {
        {"other key", {3, -1}, good},
        {"shorter than the head", {3, 2}, good.substr(0, 20)},
        {"head only, no content", {3, 2}, good.substr(0, 21)},
        {"version 2", {3, 2}, badVersion},
        {"merge key longer than the bytes", {3, 2}, hugeKeyLength},
        {"content cut", {3, 2}, good.substr(0, good.size() - 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, so an empty key list proves that this very refusal stored
        // nothing.
        ResolvedTextStore store;
        EXPECT_FALSE(store.restoreEntry(c.expected, c.bytes));
        EXPECT_TRUE(store.keys().empty());
    }
}

}  // namespace
}  // namespace rv::text
