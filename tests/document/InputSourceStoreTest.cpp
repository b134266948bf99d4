/*
 * Exercises a store that keeps one folder per document key under a root, holding the original
 * input files and one effective SVG, with a cached SHA-1 digest of the latter. Each test starts
 * from a cleared root inside a temporary session folder. Several tests write to the store's files
 * directly, because only a difference between disk and cache shows which of the two a digest came
 * from. The others check what is refused, what survives a failed write and what a clean-up
 * removes.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SessionFolderHelpers.h"
#include "document/InputSourceStore.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

using rv::document::InputSourceStore;

namespace {

using rv::test::readFileBytes;
using rv::test::touchFile;

// The raw digest of 20 bytes, not its hex text, as effectiveHash() returns it.
QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

class InputSourceStoreTest : public testing::Test
{
protected:
    void SetUp() override { store.clearAll(); }

    QTemporaryDir session;
    // The order of these members matters: root is built from session and store from root. On
    // destruction the store goes before the temporary folder is removed.
    QString root = session.path() + QStringLiteral("/sources");
    InputSourceStore store {root};
};

TEST_F(InputSourceStoreTest, KeysThatCouldLeaveTheRootAreRefusedEverywhere)
{
    const struct
    {
        const char *key;
        // Dots are refused only when they are the whole name, so "..a" and "a.b" pass. Both kinds
        // of slash are refused on every platform.
        bool usable;
    } cases[] = {{"", false}, {".", false}, {"..", false}, {"a/b", false}, {"a\\b", false}, {"/", false},
        {"..a", true}, {"a.b", true}, {"4f1c2a9e-0b7d-4c55-9a43-1d2e3f405162", true}};
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(InputSourceStore::isUsableKey(key), c.usable);
        // Every call must agree with isUsableKey(). A usable key gets its SVG here, which is why
        // the three reads below succeed for it.
        EXPECT_EQ(store.setEffective(key, "<svg/>"), c.usable);
        EXPECT_EQ(store.hasEffective(key), c.usable);
        EXPECT_EQ(store.readEffective(key).has_value(), c.usable);
        EXPECT_EQ(store.effectiveHash(key).isEmpty(), !c.usable);
        EXPECT_EQ(store.storeOriginal(key, QStringLiteral("/x/d.svg"), "d").isEmpty(), !c.usable);
        // Called for refused keys too: followed literally, ".." would point from the root to the
        // session folder itself.
        store.clearEffective(key);
        store.removeDocument(key);
        EXPECT_FALSE(store.hasEffective(key));
    }
    // Nothing reached past the root.
    EXPECT_EQ(QDir(session.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({"sources"}));
}

TEST_F(InputSourceStoreTest, OriginalsAreStoredOncePerContentAndUnderTheirFileName)
{
    const QString stored
        = store.storeOriginal(QStringLiteral("doc"), QStringLiteral("/home/u/Art.svg"), "one");
    // Only the last part of the source path is kept; the folders before it play no role.
    EXPECT_EQ(stored, root + QStringLiteral("/doc/original/Art.svg"));
    EXPECT_EQ(readFileBytes(stored), QByteArray("one"));

    // Same bytes: the file is not written again.
    const QDateTime written = QDateTime::currentDateTimeUtc().addDays(-1);
    // Dated back by a day, so a rewrite of the same bytes would show as a fresh modification time.
    ASSERT_TRUE(rv::test::setModified(stored, written));
    EXPECT_EQ(
        store.storeOriginal(QStringLiteral("doc"), QStringLiteral("/elsewhere/Art.svg"), "one"), stored);
    // Compared in whole seconds, since a file system may store times less finely than the clock
    // gives them.
    EXPECT_EQ(QFileInfo(stored).lastModified().toUTC().toSecsSinceEpoch(), written.toSecsSinceEpoch());

    // Other bytes under the same name replace the file, while another name below adds a second
    // one: Art.svg and Other.svg make the two files counted.
    EXPECT_EQ(store.storeOriginal(QStringLiteral("doc"), QStringLiteral("/home/u/Art.svg"), "two!"), stored);
    EXPECT_EQ(readFileBytes(stored), QByteArray("two!"));
    EXPECT_FALSE(
        store.storeOriginal(QStringLiteral("doc"), QStringLiteral("/home/u/Other.svg"), "3").isEmpty());
    EXPECT_EQ(QDir(store.originalFolder(QStringLiteral("doc"))).entryList(QDir::Files).size(), 2);

    rv::test::MessageCapture messages;
    // A path that ends in a slash has no file name to store under.
    EXPECT_TRUE(store.storeOriginal(QStringLiteral("doc"), QStringLiteral("/home/u/folder/"), "x").isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("InputSourceStore::storeOriginal: unusable key")));
}

// The old original stays when the new one cannot be written (a full disk
// here), and the caller learns it from the empty path.
TEST_F(InputSourceStoreTest, FailedWritesKeepTheOldFileAndSaySo)
{
    const QString stored = store.storeOriginal(QStringLiteral("doc"), QStringLiteral("a.svg"), "good");
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(store.setEffective(QStringLiteral("doc"), "<svg/>"));
    // 4096 bytes exceed the limit of 1024 set below, while the two short contents stored above
    // were written without any limit.
    const QByteArray big(4096, 'x');

    rv::test::MessageCapture messages;
    {
        // Lives in its own block, so the limit is lifted before the files are checked.
        const rv::test::FileSizeLimit fullDisk(1024);
        EXPECT_TRUE(store.storeOriginal(QStringLiteral("doc"), QStringLiteral("a.svg"), big).isEmpty());
        EXPECT_FALSE(store.setEffective(QStringLiteral("doc"), big));
    }
    EXPECT_TRUE(messages.contains(QStringLiteral("InputSourceStore::storeOriginal: failed to write")));
    EXPECT_TRUE(messages.contains(QStringLiteral("InputSourceStore::setEffective: failed to write")));
    EXPECT_EQ(readFileBytes(stored), QByteArray("good"));
    // An empty optional would fail this comparison too, so it also shows that the file can still
    // be read.
    EXPECT_EQ(store.readEffective(QStringLiteral("doc")), QByteArray("<svg/>"));
    EXPECT_EQ(store.effectiveHash(QStringLiteral("doc")), sha1("<svg/>")) << "the digest is unchanged";
    EXPECT_EQ(QDir(store.originalFolder(QStringLiteral("doc"))).entryList(QDir::Files | QDir::Hidden),
        QStringList({"a.svg"}))
        << "no temporary file is left";
}

TEST_F(InputSourceStoreTest, EffectiveDigestIsSha1AndCachedBySetEffective)
{
    const QString key = QStringLiteral("doc");
    // Without an effective file the digest is empty, not the digest of empty content.
    EXPECT_TRUE(store.effectiveHash(key).isEmpty());
    ASSERT_TRUE(store.setEffective(key, "<svg>1</svg>"));
    EXPECT_EQ(readFileBytes(store.effectivePath(key)), QByteArray("<svg>1</svg>"));
    EXPECT_EQ(store.effectiveHash(key), sha1("<svg>1</svg>"));
    EXPECT_EQ(store.effectiveHash(key).size(), 20);

    // The cached digest is given without reading the file again.
    rv::test::writeFileBytes(store.effectivePath(key), "changed behind the store's back");
    EXPECT_EQ(store.effectiveHash(key), sha1("<svg>1</svg>"));

    // Has to drop the cached digest along with the file, or the old digest would still be returned
    // two lines on.
    store.clearEffective(key);
    EXPECT_FALSE(store.hasEffective(key));
    EXPECT_TRUE(store.effectiveHash(key).isEmpty());

    // Without a cached digest the file is read once.
    rv::test::writeFileBytes(store.effectivePath(key), "<svg>2</svg>");
    EXPECT_EQ(store.effectiveHash(key), sha1("<svg>2</svg>"));
    EXPECT_EQ(store.readEffective(key), QByteArray("<svg>2</svg>"));

    store.removeDocument(key);
    EXPECT_FALSE(QFileInfo::exists(store.documentFolder(key)));
    EXPECT_TRUE(store.effectiveHash(key).isEmpty());
}

TEST_F(InputSourceStoreTest, ClearAllExceptKeepsOnlyARealFolderAndItsDigest)
{
    ASSERT_TRUE(store.setEffective(QStringLiteral("keep"), "k"));
    ASSERT_TRUE(store.setEffective(QStringLiteral("drop"), "d"));
    // Loose files in the root, hidden ones included, belong to no document and must go with the
    // dropped folders.
    ASSERT_TRUE(touchFile(root + QStringLiteral("/flow_digest.bin")));
    ASSERT_TRUE(touchFile(root + QStringLiteral("/.hidden")));
    // Digests that only the cache knows show whether it was kept.
    rv::test::writeFileBytes(store.effectivePath(QStringLiteral("keep")), "k2");

    store.clearAllExcept(QStringLiteral("keep"));
    EXPECT_EQ(
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"keep"}));
    EXPECT_EQ(store.effectiveHash(QStringLiteral("keep")), sha1("k")) << "the kept digest stays cached";

    // A link of the kept name is removed, and its target is left alone.
    QTemporaryDir outside;
    ASSERT_TRUE(touchFile(outside.path() + QStringLiteral("/effective.svg")));
    // Removes the real "keep" folder, so that the link can take its name.
    store.clearAll();
    // The link leads out of the root. Keeping it would leave foreign files in use as a document,
    // and deleting through it would destroy them.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/keep")));
    store.clearAllExcept(QStringLiteral("keep"));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/keep")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/effective.svg")));

    // An unusable key clears everything; a missing root is made again.
    ASSERT_TRUE(store.setEffective(QStringLiteral("a"), "a"));
    // A key that can't name a folder protects nothing, so this works like clearAll().
    store.clearAllExcept(QStringLiteral(".."));
    EXPECT_TRUE(QDir(root).isEmpty());
    ASSERT_TRUE(QDir(root).removeRecursively());
    // The key is usable but its folder is gone with the root; the call still has to leave an
    // existing root behind.
    store.clearAllExcept(QStringLiteral("a"));
    EXPECT_TRUE(QFileInfo(root).isDir());
}

}  // namespace
