/*
 * Checks what goes into a support bundle, from the files in a support folder to the finished ZIP
 * archive. Each test fills a temporary folder with a trace and logs, then has the slice collected,
 * which is a list of archive paths with their contents, always led by a manifest built from the
 * environment map. Size limits and redaction are checked on that slice, in its general form and in
 * the narrower one for a project. The archive tests write the slice to disk and read it back, or
 * make the write fail. The last test covers the folder proposed for saving.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/RvSupportStore.h"
#include "app/SupportBundle.h"
#include "document/ZipArchiveReader.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::RvSupportStore;

// 3000 lines of exactly 100 bytes each.
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    // Six digits, 93 letters and a newline make 100 bytes, so line n starts at byte 100 * n. The
    // offsets worked out in the tests below rest on this width, which holds for counts up to a
    // million.
    for (int i = 0; i < count; ++i)
        bytes += QByteArray::number(i).rightJustified(6, '0') + QByteArray(93, 'x') + '\n';
    return bytes;
}

QStringList paths(const QList<rv::app::SupportSliceEntry> &slice)
{
    QStringList result;
    for (const rv::app::SupportSliceEntry &entry : slice)
        result.append(entry.archivePath);
    return result;
}

TEST(SupportSlice, ManifestHoldsOnlyAllowedKeysRedacted)
{
    QTemporaryDir dir;
    // Values sit at the top level, in a list and in a nested map, because redaction has to reach
    // all three. userName is the one key that is not allowed.
    const QVariantMap environment {
        {QStringLiteral("appVersion"), QStringLiteral("Rivvel Vantor Software - 4.1.91")},
        {QStringLiteral("machine"), QStringLiteral("/Users/jane/plotter")},
        {QStringLiteral("display"), QVariantList {QStringLiteral("Connected to: HomeNet"), 2}},
        {QStringLiteral("hardwareModel"),
            QVariantMap {{QStringLiteral("host"), QStringLiteral("/home/jane")}}},
        {QStringLiteral("featureLevel"), QStringLiteral("PUBLIC")},
        {QStringLiteral("userName"), QStringLiteral("jane")},
    };
    const QList<rv::app::SupportSliceEntry> slice = rv::app::collectSupportSlice(dir.path(), environment);
    ASSERT_EQ(paths(slice), QStringList {QStringLiteral("support/manifest.json")});
    const QByteArray text = slice[0].contents;
    // The raw text is compared, not just the parsed object, which fixes the indentation and the
    // alphabetical order of the keys as well.
    EXPECT_TRUE(
        text.startsWith("{\n    \"appVersion\": \"Rivvel Vantor Software - 4.1.91\",\n    \"captured\": "))
        << text.toStdString();
    const QJsonObject manifest = QJsonDocument::fromJson(text).object();
    // Five of the six keys given survive; captured, droppedEnvKeys and supportInfoVersion are
    // added by the collector.
    EXPECT_EQ(manifest.keys(),
        QStringList({"appVersion", "captured", "display", "droppedEnvKeys", "featureLevel", "hardwareModel",
            "machine", "supportInfoVersion"}));
    EXPECT_EQ(manifest[QStringLiteral("machine")].toString(), QStringLiteral("~/plotter"));
    // What follows "Connected to:" is hidden, while the number beside it passes through unchanged.
    EXPECT_EQ(manifest[QStringLiteral("display")].toArray(),
        QJsonArray({QStringLiteral("Connected to: <redacted>"), 2}));
    EXPECT_EQ(manifest[QStringLiteral("hardwareModel")].toObject(),
        QJsonObject({{QStringLiteral("host"), QStringLiteral("~")}}));
    // A dropped key leaves only this count behind, not its name or its value.
    EXPECT_EQ(manifest[QStringLiteral("droppedEnvKeys")].toInt(), 1);
    EXPECT_EQ(manifest[QStringLiteral("supportInfoVersion")].toInt(), 1);
    EXPECT_FALSE(text.contains("jane"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"))
                    .match(manifest[QStringLiteral("captured")].toString())
                    .hasMatch());
}

TEST(SupportSlice, KeepsTheTailsOfTraceAndLogs)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray trace = numberedLines(3000);
    const QByteArray log = numberedLines(3000);
    const QByteArray previous = numberedLines(2000);
    rv::test::writeFileBytes(RvSupportStore::tracePath(root), trace);
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), log);
    rv::test::writeFileBytes(RvSupportStore::previousSessionLogPath(root), previous);

    const QList<rv::app::SupportSliceEntry> slice = rv::app::collectSupportSlice(root, {});
    ASSERT_EQ(paths(slice),
        QStringList({"support/manifest.json", "support/trace.jsonl", "support/session.log",
            "support/session.prev.log"}));
    // The last 262,144 of 300,000 bytes start at 37,856, inside line 378 (bytes
    // 37,800-37,899); the first whole line is 379.
    EXPECT_EQ(slice[1].contents, trace.mid(37'900));
    EXPECT_TRUE(slice[1].contents.startsWith("000379x"));
    EXPECT_EQ(slice[2].contents, log.right(262'144));
    EXPECT_EQ(slice[3].contents, previous.right(131'072));
}

TEST(SupportSlice, ShortFilesAreTakenWholeAndEmptyOrMissingOnesLeftOut)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Exactly at the limit: nothing is cut, not even a partial first line.
    const QByteArray trace = QByteArray("partial") + numberedLines(2621) + QByteArray(37, 'y');
    // 7 + 262,100 + 37 bytes. One byte more and the first line would be cut off.
    ASSERT_EQ(trace.size(), 262'144);
    rv::test::writeFileBytes(RvSupportStore::tracePath(root), trace);
    // The session log exists but is empty, and the previous one is never written; neither may
    // leave an entry in the slice.
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), QByteArray());
    const QList<rv::app::SupportSliceEntry> slice = rv::app::collectSupportSlice(root, {});
    ASSERT_EQ(paths(slice), QStringList({"support/manifest.json", "support/trace.jsonl"}));
    EXPECT_EQ(slice[1].contents, trace);
}

// Logs are redacted as they are packed, whatever rules wrote them; a project's
// slice names no other file the session or the one before opened.
TEST(SupportSlice, LogsAreRedactedAndAProjectsNameOnlyItsOwnFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The lines cover a file of the project, two paths with spaces on one line, a file URL next to
    // a quoted path, a web address with a time of day, and a path below a home folder.
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root),
        "Document opened: /tmp/p/card.svg\n"
        "Document opened: /srv/My Files/taxes.svg output: /srv/My Files/taxes.gcode\n"
        "Loaded file:///srv/private/b.svg, then \"/mnt/x/c d.svg\"\n"
        "GET http://10.0.0.5/command?plain=1 at 12:30:45\n"
        "Project saved: /home/jane/proj/x.rvsp\n");
    rv::test::writeFileBytes(
        RvSupportStore::previousSessionLogPath(root), "Document opened: /home/jane/old/secret.svg\n");

    const QList<rv::app::SupportSliceEntry> bundle = rv::app::collectSupportSlice(root, {});
    ASSERT_EQ(paths(bundle),
        QStringList({"support/manifest.json", "support/session.log", "support/session.prev.log"}));
    // The general slice shortens the home folder to ~ but keeps the names of files.
    EXPECT_TRUE(bundle[1].contents.endsWith("Project saved: ~/proj/x.rvsp\n"))
        << bundle[1].contents.toStdString();
    EXPECT_EQ(bundle[2].contents, "Document opened: ~/old/secret.svg\n");

    // The project's files are passed with their full paths, although the log will show one of them
    // with ~ in place of the home folder.
    const QList<rv::app::SupportSliceEntry> project = rv::app::collectProjectSupportSlice(
        root, {}, {QStringLiteral("/tmp/p/card.svg"), QStringLiteral("/home/jane/proj/x.rvsp")});
    ASSERT_EQ(paths(project), paths(bundle));
    // A path with spaces must be replaced whole, up to the next label or the closing quote, or
    // "Files/taxes.svg" would stay readable. The web address has a path of its own but names no
    // local file, so it stays, as does the time.
    EXPECT_EQ(project[1].contents,
        "Document opened: /tmp/p/card.svg\n"
        "Document opened: <other file> output: <other file>\n"
        "Loaded file://<other file>, then \"<other file>\"\n"
        "GET http://10.0.0.5/command?plain=1 at 12:30:45\n"
        "Project saved: ~/proj/x.rvsp\n");
    EXPECT_EQ(project[2].contents, "Document opened: <other file>\n");
}

TEST(SupportBundle, ZipHoldsTheFolderEntryAndTheSliceInOrder)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("support"));
    rv::test::writeFileBytes(RvSupportStore::tracePath(root), "{\"t\":1}\n");
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), "now\n");
    rv::test::writeFileBytes(RvSupportStore::previousSessionLogPath(root), "before\n");
    const QString bundle = dir.filePath(QStringLiteral("bundle.zip"));
    // A file that already has the chosen name must be replaced, not added to or refused.
    rv::test::writeFileBytes(bundle, "an older file");
    ASSERT_TRUE(
        rv::app::writeSupportBundle(root, {{QStringLiteral("os"), QStringLiteral("Debian")}}, bundle));

    QFile file(bundle);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    rv::document::ZipArchiveReader reader(&file);
    ASSERT_TRUE(reader.open());
    // The folder entry comes first. The "support/" prefix is part of the archive paths and does
    // not come from the name of the root: the slices above carry it too, though their roots are
    // plain temporary folders.
    EXPECT_EQ(reader.fileNames(),
        QStringList({"support/", "support/manifest.json", "support/trace.jsonl", "support/session.log",
            "support/session.prev.log"}));
    EXPECT_EQ(reader.extract(QStringLiteral("support/session.prev.log")), QByteArray("before\n"));
    EXPECT_EQ(QJsonDocument::fromJson(reader.extract(QStringLiteral("support/manifest.json")))
                  .object()[QStringLiteral("os")]
                  .toString(),
        QStringLiteral("Debian"));

    // A missing target folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(rv::app::writeSupportBundle(root, {}, dir.filePath(QStringLiteral("missing/bundle.zip"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/bundle.zip"))));
}

TEST(SupportBundle, FailedWriteLeavesTheEarlierFileIntact)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("support"));
    // Random bytes don't deflate: the archive is far larger than the limit below.
    QList<quint32> words(50'000);
    // The fixed seed gives the same bytes on every run. 50,000 words of 4 bytes are 200,000 bytes,
    // below the log's limit of 262,144, so the tail cut does not shorten them.
    QRandomGenerator(7).fillRange(words.data(), words.size());
    const QByteArray noise(reinterpret_cast<const char *>(words.constData()), words.size() * 4);
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), noise);
    const QString bundle = dir.filePath(QStringLiteral("bundle.zip"));
    rv::test::writeFileBytes(bundle, "the good earlier bundle");
    {
        // The block keeps the limit to this one write, so the checks after it run without it.
        rv::test::FileSizeLimit limit(4096);
        EXPECT_FALSE(rv::app::writeSupportBundle(root, {}, bundle));
    }
    EXPECT_EQ(rv::test::readFileBytes(bundle), QByteArray("the good earlier bundle"));
    // Only files are listed, so the support folder does not count. A partly written archive left
    // next to the old one would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("bundle.zip")});
}

// A proposed folder must exist: a dialog opened on a missing one lists another.
TEST(SupportBundle, ProposedFolderIsTheFirstThatExists)
{
    QTemporaryDir base;
    const QByteArray savedHome = qgetenv("HOME");
    struct Case
    {
        const char *name;
        QString home;
        bool withDownloads;
        QString expected;
    };
    // Each row takes away one more choice: first Downloads exists, then only the home folder, then
    // neither, which leaves the working folder.
    const Case cases[] = {
        {"the download folder", base.filePath("a"), true, base.filePath("a/Downloads")},
        {"home without one", base.filePath("b"), false, base.filePath("b")},
        {"the working folder without a home", base.filePath("missing"), false, QDir::currentPath()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last row's folder is deliberately not created. For the first, mkpath makes the home
        // folder and Downloads in one go.
        if (c.home != base.filePath("missing"))
            ASSERT_TRUE(QDir().mkpath(c.withDownloads ? c.home + "/Downloads" : c.home));
        // HOME has to be looked up at each call; a remembered value would give the first row's
        // folder again in the second.
        qputenv("HOME", c.home.toUtf8());
        EXPECT_EQ(rv::app::supportBundleFolder(), c.expected);
    }
    // Other tests in this process read the same environment, so the real home folder is put back.
    qputenv("HOME", savedHome);
}

}  // namespace
