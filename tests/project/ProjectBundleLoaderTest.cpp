// The bundle loader over hand-made archives: unreadable files, the metadata
// limit, the version gate, snapshots and their fallbacks, editor entries,
// extracted file names, the merge CSV, digest and text blobs with their
// limits, and damaged entries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "HandMadeBundle.h"
#include "project/ProjectBundleLoader.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"
#include "template/TemplateJson.h"

namespace {

using handmade::Entries;

// Page content for the archives, which several tests compare byte for byte with the extracted
// file. It must stay longer than 10 bytes, because DamagedSnapshotsAreRefused declares its entry
// as 10 bytes long to get data that runs past the declared size.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"/>";
// Goes through the real serializer, so the bytes follow the current template schema without a
// literal to keep in step.
QByteArray templateJson()
{
    rv::tmpl::TemplateModel model;
    model.page.widthMm = 100.0;
    model.page.heightMm = 150.0;
    return QByteArray::fromStdString(rv::tmpl::templateModelToJson(model));
}
// Built once at start-up. The editor entry tests compare the loader's stored template with these
// exact bytes, so a loader that parsed and rewrote the template would show up.
const QByteArray kTemplate = templateJson();
// Expected once per load however many entries were skipped. It also appears as the first half of
// an error when a snapshot depends on a skipped template.
const QString kSkipped = "A template saved in this project could not be read and was skipped.";

// Keys in extra replace the defaults, since insert overwrites an existing key: passing
// documentMode "FlowMerge" takes the place of "SingleFile". A "meta" passed in extra would replace
// the whole meta object, the version included.
QJsonObject root9(const QJsonObject &extra = {})
{
    QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "SingleFile"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        root.insert(it.key(), it.value());
    return root;
}

// An empty docId leaves the key out altogether, while an empty original path is still written as
// an empty string. The loader therefore sees a missing key in the first case and a blank value in
// the second.
QJsonObject snapshot(const QString &zipEntry, const QString &docId = {}, const QString &original = {})
{
    QJsonObject object {{"zipEntry", zipEntry}, {"originalFilePath", original}};
    if (!docId.isEmpty())
        object.insert("docId", docId);
    return object;
}

// Asks Qt for its own wording at run time, so the expected text doesn't depend on how the Qt in
// use phrases the error.
QString parseErrorOf(const QByteArray &json)
{
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    return error.errorString();
}

// Fixture that writes an archive to a temporary folder and keeps the loader that read it. Each
// load() replaces the loader, so results such as errors, warnings and snapshots belong to the
// latest call, and anything needed from an earlier one must be copied first.
class Loader : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // folder to write to.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Loads the archive bytes; the loader stays for the results.
    bool load(const QByteArray &archive)
    {
        // The counter goes up before use, giving b1.rvsp, b2.rvsp and so on. A test that loads in
        // a loop thus never writes over the archive of an earlier round.
        const QString path = folder.filePath(QString("b%1.rvsp").arg(++count));
        rv::test::writeFileBytes(path, archive);
        file = std::make_unique<QFile>(path);
        loader = std::make_unique<rv::project::ProjectBundleLoader>(file.get());
        return loader->load();
    }
    // Takes the entries by value, so adding meta.json doesn't touch the caller's list and a test
    // can pass the same list to several loads. Metadata goes in as the last entry.
    bool load(const QJsonObject &root, Entries entries = {})
    {
        entries.append({"meta.json", handmade::json(root)});
        return load(handmade::zip(entries));
    }
    // Joined with line breaks, so an expected text with "\n" in it stands for two separate errors
    // in that order, and an empty text means that none was reported.
    QString errors() const { return loader->errors.join('\n'); }

    QTemporaryDir folder;
    int count = 0;
    std::unique_ptr<QFile> file;
    // Declared after file and folder because members are destroyed in reverse order: the loader
    // goes first, while the QFile it was given and the folder around it still exist.
    std::unique_ptr<rv::project::ProjectBundleLoader> loader;
};

// Every case ends with the general metadata error. A more exact one comes before it when the ZIP
// can't be opened or the JSON can't be parsed; a missing entry, an array root and an empty object
// give the general one alone.
TEST_F(Loader, UnreadableMetadataNamesTheReason)
{
    struct Case
    {
        const char *name;
        QByteArray archive;
        QString errors;
    };
    // The second argument of the broken JSON case must be the same text as the archive's
    // meta.json, because Qt's message is taken from parsing it again.
    const Case cases[] = {
        {"not a ZIP", "plain text, no archive",
            "Could not open ZIP for reading: Failed to initialize ZIP reader - file may not be a valid ZIP "
            "archive\nCould not read project metadata"},
        {"empty file", "",
            "Could not open ZIP for reading: No data to read from source\nCould not read project metadata"},
        {"no meta.json", handmade::zip({{"files/", {}}}), "Could not read project metadata"},
        {"array root", handmade::zip({{"meta.json", "[1, 2]"}}), "Could not read project metadata"},
        {"empty object", handmade::zip({{"meta.json", "{}"}}), "Could not read project metadata"},
        {"broken JSON", handmade::zip({{"meta.json", "{\"meta\": "}}),
            "JSON parse error in meta.json: " + parseErrorOf("{\"meta\": ")
                + "\nCould not read project metadata"},
    };
    for (const Case &c : cases) {
        // Puts the case name into any failure message, as the checks below share the same lines
        // for all rows.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.archive));
        EXPECT_EQ(errors(), c.errors);
    }
}

// The limit is inclusive: a meta.json of exactly that size loads, one byte more is refused.
TEST_F(Loader, MetadataIsReadUpToItsLimit)
{
    // Returns valid JSON of exactly the given size. The closing brace is cut off, a "pad" string
    // is opened and filled, and two bytes are held back for the closing quote and brace. With n
    // bytes in front of the filler, the sum is n + (size - n - 2) + 2 = size.
    const auto padded = [](qsizetype size) {
        QByteArray bytes = handmade::json(root9());
        bytes.chop(2);  // "}\n"
        bytes += ", \"pad\": \"";
        bytes += QByteArray(size - bytes.size() - 2, 'x');
        return bytes + "\"}";
    };
    const qsizetype limit = rv::project::ProjectBundleLoader::kMaxJsonEntryBytes;

    EXPECT_TRUE(load(handmade::zip({{"meta.json", padded(limit)}}))) << errors().toStdString();

    EXPECT_FALSE(load(handmade::zip({{"meta.json", padded(limit + 1)}})));
    // One byte over the limit still comes out as 50 whole megabytes, so both numbers in the
    // message are the same.
    EXPECT_EQ(errors(), "File meta.json is too large (50 MB, max 50 MB)\nCould not read project metadata");
}

// Covers versions that are absent, unusable or too new. formatVersion stays 0 when no usable
// number was found, but holds 10 for a newer file, so a caller can tell the two apart.
TEST_F(Loader, TheVersionGateRefusesWhatItCannotRead)
{
    struct Case
    {
        const char *name;
        QJsonObject meta;
        QString error;
        int formatVersion;
    };
    // An empty meta object counts as a missing one. The text "9" and the fraction 9.5 both read as
    // 0 rather than being converted or rounded. For newer files the app version is trimmed, " 5.2
    // " to "5.2", and a blank one falls back to the message that names both version numbers.
    const Case cases[] = {
        {"no meta", {},
            "Project metadata is empty or corrupted. The 'meta' section is missing from meta.json.", 0},
        {"no version", {{"appVersion", "1.0"}},
            "Project file is missing format version. This may be a corrupted or incompatible file.", 0},
        {"zero", {{"formatVersion", 0}}, "Invalid format version (0). The project file may be corrupted.", 0},
        {"text", {{"formatVersion", "9"}}, "Invalid format version (0). The project file may be corrupted.",
            0},
        {"fraction", {{"formatVersion", 9.5}},
            "Invalid format version (0). The project file may be corrupted.", 0},
        {"newer with app version", {{"formatVersion", 10}, {"appVersion", " 5.2 "}},
            "This project requires Rivvel Vantor 5.2 or later.", 10},
        {"newer, blank app version", {{"formatVersion", 10}, {"appVersion", "  "}},
            "Project file version 10 is newer than supported version 9. Please update Rivvel Vantor to open "
            "this project.",
            10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject root = root9();
        // Replaces the whole meta object of root9, so the valid version 9 in it can't hide what
        // the case leaves out.
        root.insert("meta", c.meta);
        EXPECT_FALSE(load(root));
        EXPECT_EQ(errors(), c.error);
        EXPECT_EQ(loader->formatVersion, c.formatVersion);
    }
    // The supported version itself passes with an empty message, even though an app version is
    // given.
    EXPECT_TRUE(rv::project::ProjectBundleLoader::checkVersionCompatibility(9, "5.2", 9).isEmpty());
}

// After loading, both the member and the meta object say 9 whatever the file said, while other
// meta keys such as uuid are kept.
TEST_F(Loader, OlderFormatsAreMigratedAndLegacyOnesLogged)
{
    // -1 is accepted as an old version although 0 is refused by the gate above. A stricter check
    // for positive numbers would make this round fail.
    for (const int version : {-1, 1, 2, 3, 8, 9}) {
        SCOPED_TRACE(version);
        rv::test::MessageCapture messages;
        ASSERT_TRUE(load(QJsonObject {{"meta", QJsonObject {{"formatVersion", version}, {"uuid", "u"}}}}))
            << errors().toStdString();
        EXPECT_EQ(loader->formatVersion, 9);
        EXPECT_EQ(loader->meta, (QJsonObject {{"formatVersion", 9}, {"uuid", "u"}}));
        const bool logged = messages.contains(QStringLiteral("Migrating .rvsp from v%1 to v9").arg(version));
        // The message is expected for -1, 1 and 2 only. Versions 3 and 8 are brought to 9 without
        // it, and 9 has nothing to migrate.
        EXPECT_EQ(logged, version <= 2);
    }
}

// Creates its loaders by hand instead of using the fixture's load(), because the signals must be
// connected before loading starts.
TEST_F(Loader, ReportsProgressAndOneErrorSignal)
{
    QStringList steps;
    const QByteArray archive = handmade::zip({{"meta.json", handmade::json(root9())}});
    rv::test::writeFileBytes(folder.filePath("p.rvsp"), archive);
    QFile bundle(folder.filePath("p.rvsp"));
    rv::project::ProjectBundleLoader reader(&bundle);
    // The connection is direct, as sender and test share a thread, so steps is complete as soon as
    // load() returns.
    QObject::connect(&reader, &rv::project::ProjectBundleLoader::loadProgress,
        [&](int percent, const QString &status) { steps << QString("%1 %2").arg(percent).arg(status); });
    ASSERT_TRUE(reader.load());
    // The whole list is compared, which fixes the order as well as the texts. The steps for tools
    // and files are reported although this project has neither.
    EXPECT_EQ(steps,
        (QStringList {"0 Opening project file...", "10 Reading metadata...", "30 Loading settings...",
            "50 Loading tools...", "60 Extracting files...", "100 Complete"}));

    // This file is never created, so opening it fails. The spy makes sure that the failure is
    // signalled once and not again on the way out.
    QFile missing(folder.filePath("missing.rvsp"));
    rv::project::ProjectBundleLoader failing(&missing);
    QSignalSpy errorsSent(&failing, &rv::project::ProjectBundleLoader::loadError);
    EXPECT_FALSE(failing.load());
    ASSERT_EQ(errorsSent.size(), 1);
    EXPECT_EQ(errorsSent.at(0).at(0).toString(), "Could not open project file for reading");
}

// Gives several fields a value of the wrong type or range and checks that each falls back on its
// own default while the load succeeds.
TEST_F(Loader, ReadsTheDocumentFieldsByTheirRules)
{
    // 2.5 is no whole number, so activeFileIndex becomes 0. 4294967296 is one more than 32 bits
    // can hold, so baseSeed becomes 0. The text "2" is no number, so activeDocPage becomes 1.
    // toolGrouping isn't an object and ends up empty.
    const QJsonObject root = root9({
        {"documentMode", "FlowMerge"},
        {"activeFileIndex", 2.5},
        {"baseSeed", 4294967296.0},
        {"activeDocument", 3},
        {"activeDocPage", "2"},
        {"documentSeeds", QJsonArray {QJsonObject {{"row", 1}, {"seed", 5}}}},
        {"templateEntries", QJsonArray {4, "x"}},
        {"resolvedEntries", QJsonArray {QJsonObject {{"file", 4}}}},
        {"settings", QJsonObject {{"svgScale", 2}}},
        {"toolGrouping", "not an object"},
    });
    // templates/0.bin has to be there because the entry "x" in templateEntries isn't dropped but
    // read as 0. The name resolved/4_-1.bin comes from file 4 and the -1 used for the missing row.
    ASSERT_TRUE(
        load(root, {{"templates/4.bin", "T4"}, {"templates/0.bin", "T0"}, {"resolved/4_-1.bin", "R"}}));

    // Mode names map to numbers, with FlowMerge as 4.
    EXPECT_EQ(loader->documentMode, 4);
    EXPECT_EQ(loader->activeFileIndex, 0);
    EXPECT_EQ(loader->baseSeed, 0) << "outside the 32-bit range";
    EXPECT_EQ(loader->activeDocument, 3);
    EXPECT_EQ(loader->activeDocPage, 1);
    EXPECT_EQ(loader->documentSeeds.size(), 1);
    EXPECT_EQ(loader->templateEntries, (QList<int> {4, 0}));
    EXPECT_EQ(loader->templateBlobs.value(4), "T4");
    EXPECT_EQ(loader->templateBlobs.value(0), "T0");
    EXPECT_EQ(loader->resolvedBlobs.value({4, -1}), "R") << "a missing row reads as -1";
    EXPECT_EQ(loader->settings, (QJsonObject {{"svgScale", 2}}));
    EXPECT_TRUE(loader->toolGrouping.isEmpty());
    // No "merge" key means no merge value at all. MergeDigestAndBlobs shows the other case, a key
    // of the wrong type, which gives a value with defaults.
    EXPECT_FALSE(loader->merge.has_value());

    // Names are matched with their case: "filebatch" isn't taken for FileBatch and falls back to
    // 0, the same as an empty name and as SingleFile.
    for (const char *mode : {"filebatch", "SingleFile", ""}) {
        ASSERT_TRUE(load(root9({{"documentMode", mode}})));
        EXPECT_EQ(loader->documentMode, 0) << mode;
    }
}

// Works on its own copy of the root, so one set of snapshots can be loaded under several modes.
QJsonObject withMode(QJsonObject root, const char *mode)
{
    root.insert("documentMode", mode);
    return root;
}

// Two pages are in the archive and the third isn't. A batch keeps an empty place for it; other
// modes refuse the whole project.
TEST_F(Loader, AMissingSnapshotIsAPlaceholderOnlyInABatch)
{
    const QJsonObject snapshots {{"snapshots",
        QJsonArray {
            snapshot("files/0_a.svg"), snapshot("files/1_b.svg"), snapshot("files/2_gone.svg", "doc-2")}}};
    const Entries files {{"files/", {}}, {"files/0_a.svg", kSvg}, {"files/1_b.svg", kSvg}};

    ASSERT_TRUE(load(withMode(root9(snapshots), "FileBatch"), files)) << errors().toStdString();
    ASSERT_EQ(loader->snapshots.size(), 3);
    EXPECT_TRUE(loader->snapshots.at(2).isPlaceholder);
    EXPECT_FALSE(loader->snapshots.at(0).isPlaceholder);
    // Holds positions in snapshots, not in extractedSources. The placeholder has no file and adds
    // no URL, which leaves three snapshots but two sources, so the two lists can't be walked with
    // one index.
    EXPECT_EQ(loader->placeholderIndices, (QList<int> {2}));
    EXPECT_EQ(loader->extractedSources.size(), 2);
    // The number in front of the entry name becomes a folder: files/0_a.svg is extracted to
    // 0/a.svg.
    EXPECT_EQ(loader->snapshots.at(0).sourcePath, loader->extractionFolderPath() + "/0/a.svg");
    EXPECT_EQ(loader->extractedSources.at(1), QUrl::fromLocalFile(loader->snapshots.at(1).sourcePath));
    EXPECT_EQ(rv::test::readFileBytes(loader->snapshots.at(1).sourcePath), kSvg);

    // "filebatch" is here because a wrongly spelled mode reads as SingleFile, so it must refuse
    // the missing page too.
    for (const char *mode : {"SingleFile", "filebatch"}) {
        EXPECT_FALSE(load(withMode(root9(snapshots), mode), files)) << mode;
        EXPECT_EQ(errors(), "Snapshot file not found in archive: files/2_gone.svg");
    }
}

// Neither snapshot has a file in the archive: the first names an entry that isn't there, the
// second names none. In SingleFile mode this would normally fail, and it is the readable template
// of doc-1 that lets both load.
TEST_F(Loader, ASnapshotWithATemplateIsRebuiltFromIt)
{
    const QJsonObject root = root9({
        {"editorEntries",
            QJsonArray {QJsonObject {{"docId", "doc-1"}, {"entry", "editor/doc-1.json"}},
                QJsonObject {{"docId", "doc-2"}, {"entry", "editor/doc-2.json"}}}},
        {"snapshots",
            QJsonArray {snapshot("files/0_card.svg", "doc-1", "/home/me/card.svg"),
                snapshot("", "doc-1", "/home/me/other.svg")}},
    });
    // doc-2 has a template that can't be parsed, but no snapshot refers to it. That costs a
    // warning and not the load.
    const Entries entries {
        {"editor/", {}}, {"editor/doc-1.json", kTemplate}, {"editor/doc-2.json", "{broken"}};

    ASSERT_TRUE(load(root, entries)) << errors().toStdString();
    ASSERT_EQ(loader->snapshots.size(), 2);
    EXPECT_FALSE(loader->snapshots.at(0).hasOriginal);
    EXPECT_FALSE(loader->snapshots.at(1).hasOriginal);
    // With nothing extracted, the recorded original path serves as the source, whether or not a
    // file exists there on this computer.
    EXPECT_EQ(loader->snapshots.at(0).sourcePath, "/home/me/card.svg");
    EXPECT_EQ(loader->extractedSources,
        (QList<QUrl> {QUrl::fromLocalFile("/home/me/card.svg"), QUrl::fromLocalFile("/home/me/other.svg")}));
    EXPECT_EQ(loader->editorTemplates.keys(), (QStringList {"doc-1"}));
    EXPECT_EQ(loader->editorTemplates.value("doc-1"), kTemplate);
    EXPECT_EQ(loader->warnings, (QStringList {kSkipped}));
}

// The template is valid JSON but has a schema version the loader refuses, so the page has neither
// a file nor a template to be rebuilt from.
TEST_F(Loader, ASnapshotOfASkippedTemplateSaysSo)
{
    const QJsonObject root = root9({
        {"editorEntries", QJsonArray {QJsonObject {{"docId", "doc-2"}, {"entry", "editor/doc-2.json"}}}},
        {"snapshots", QJsonArray {snapshot("files/0_gone.svg", "doc-2")}},
    });
    EXPECT_FALSE(load(root, {{"editor/doc-2.json", "{\"schemaVersion\": 99}"}}));
    // The reason and the missing file form one error: they are joined by a space, where errors()
    // would put a line break between two.
    EXPECT_EQ(errors(), kSkipped + " Snapshot file not found in archive: files/0_gone.svg");
}

// Eight bad entries, seven from the table and one that isn't an object, must produce a single
// warning for the user and a log line with the details for those checked below.
TEST_F(Loader, InvalidEditorEntriesAreSkippedWithOneWarning)
{
    const QString long129(129, 'a');
    // The ids fail for two dots, a space, being empty and being 129 characters long. Two entries
    // fail because the name must be exactly editor/, the id and .json, with case counting. The
    // last one is well formed but missing from the archive, so it must stay last.
    const std::pair<QString, QString> invalid[] = {
        {"a..b", "editor/a..b.json"},
        {"a b", "editor/a b.json"},
        {"", "editor/.json"},
        {long129, "editor/" + long129 + ".json"},
        {"doc-1", "editor/doc-1.JSON"},
        {"doc-1", "editor/other.json"},
        {"absent", "editor/absent.json"},
    };
    QJsonArray entries;
    Entries files;
    // Puts a readable template under every name, so that a refused entry was refused for its name
    // and not because its file was missing.
    for (const auto &[docId, entry] : invalid) {
        entries.append(QJsonObject {{"docId", docId}, {"entry", entry}});
        files.append({entry, kTemplate});
    }
    // Takes out the file of "absent", the last row, which makes it the one entry with a valid name
    // and no file.
    files.removeLast();
    entries.append("not an object");
    rv::test::MessageCapture messages;

    ASSERT_TRUE(load(root9({{"editorEntries", entries}}), files)) << errors().toStdString();

    EXPECT_TRUE(loader->editorTemplates.isEmpty());
    EXPECT_EQ(loader->warnings, (QStringList {kSkipped}));
    EXPECT_TRUE(messages.contains("Skipping template entry: invalid entry editor/a..b.json for a..b"));
    EXPECT_TRUE(messages.contains("Skipping template entry: invalid entry editor/doc-1.JSON for doc-1"));
    EXPECT_TRUE(messages.contains("Skipping template entry: editor/absent.json is missing from the archive"));
}

// The folder number is the position in the snapshots array and not the number in the entry name.
// The string at position 0 is skipped but keeps its place, so the first file lands in folder 1.
TEST_F(Loader, ExtractedFilesKeepTheirNamesInNumberedFolders)
{
    // Looks like a path in the folder of an earlier extraction: in the temporary directory, with a
    // six-character ending. Names from there may carry a number that an earlier save put in front.
    const QString oldExtraction = QDir::tempPath() + "/Rivvel Vantor-Ab12Cd/7_a.svg";
    // One archive entry is used by three snapshots. With the plain original it becomes 7_a.svg.
    // With the old extraction path the second number goes as well, leaving a.svg. The folder
    // ending in "short" isn't taken for an extraction, so the 7_ stays. files/5_ has nothing after
    // its number and keeps the name 5_.
    const QJsonObject root = root9({
        {"documentMode", "FileBatch"},
        {"snapshots",
            QJsonArray {"a string", snapshot("files/3_7_a.svg", {}, "/art/7_a.svg"),
                snapshot("files/3_7_a.svg", {}, oldExtraction), snapshot("files/5_", {}, ""),
                snapshot("files/3_7_a.svg", {}, "/art/Rivvel Vantor-short/7_a.svg")}},
    });
    ASSERT_TRUE(load(root, {{"files/3_7_a.svg", kSvg}, {"files/5_", kSvg}})) << errors().toStdString();

    const QString base = loader->extractionFolderPath();
    EXPECT_TRUE(QFileInfo(base).fileName().startsWith("Rivvel Vantor-"));
    QStringList paths;
    // Cuts off the extraction folder and the slash after it, because the folder's random ending
    // differs from run to run.
    for (const rv::project::BundleSnapshotEntry &entry : loader->snapshots)
        paths << entry.sourcePath.mid(base.size() + 1);
    EXPECT_EQ(paths, (QStringList {"1/7_a.svg", "2/a.svg", "3/5_", "4/7_a.svg"}));
    EXPECT_EQ(loader->originalPathBySource.value(base + "/1/7_a.svg"), "/art/7_a.svg");
    // A path into an old extraction folder is of no use as an original, so the bare file name is
    // recorded instead. The same happens below for an empty original path.
    EXPECT_EQ(loader->originalPathBySource.value(base + "/2/a.svg"), "a.svg");
    EXPECT_EQ(loader->originalPathBySource.value(base + "/3/5_"), "5_");
    for (const rv::project::BundleSnapshotEntry &entry : loader->snapshots)
        EXPECT_EQ(rv::test::readFileBytes(entry.sourcePath), kSvg);
}

// A key of the wrong type is treated like a missing one: mergeRowNumber given as the text "2"
// reads as -1, just as the absent flowStartWord does.
TEST_F(Loader, SnapshotsReadTheirValuesWithDefaults)
{
    QJsonObject object = snapshot("files/0_a.svg", "doc-1");
    object.insert("svgScale", 1.5);
    object.insert("svgRotation", 3);
    object.insert("mergeRowNumber", "2");
    object.insert("textBodyString", "Grüße");
    object.insert("illustratorRescaleRequested", true);
    ASSERT_TRUE(load(root9({{"snapshots", QJsonArray {object}}}), {{"files/0_a.svg", kSvg}}));
    const rv::project::BundleSnapshotEntry &entry = loader->snapshots.at(0);
    // 1.5 has an exact float value, so a plain comparison is enough.
    EXPECT_EQ(entry.svgScale, 1.5f);
    EXPECT_EQ(entry.svgXOffset, 0.0f);
    EXPECT_EQ(entry.svgRotation, 3);
    EXPECT_EQ(entry.mergeRowNumber, -1);
    // The body is kept as UTF-8 bytes, and the umlauts would expose any other encoding.
    EXPECT_EQ(entry.textBodyString, QString("Grüße").toUtf8());
    EXPECT_EQ(entry.flowStartWord, -1);
    EXPECT_TRUE(entry.illustratorRescaleRequested);
    EXPECT_EQ(entry.docId, "doc-1");
    EXPECT_TRUE(entry.hasOriginal);
}

// A page that is in the archive but can't be read refuses the project. It isn't treated like a
// missing page.
TEST_F(Loader, DamagedSnapshotsAreRefused)
{
    const QJsonObject root = root9({{"snapshots", QJsonArray {snapshot("files/0_a.svg")}}});
    const QByteArray good = handmade::zip({{"files/0_a.svg", kSvg}, {"meta.json", handmade::json(root)}});
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
        QString error;
    };
    // 524288001 is 500 * 1048576 + 1, one byte past the page limit, and shows as 500 MB.
    // 0x80000000 is 2048 MB and no longer fits a signed 32-bit number, so it would turn negative
    // and slip under the limit if the size were narrowed.
    const Case cases[] = {
        {"bad checksum", [](QByteArray &a) { handmade::breakChecksum(a, "files/0_a.svg"); },
            "Could not read snapshot file from archive: files/0_a.svg"},
        {"longer than declared", [](QByteArray &a) { handmade::declareSize(a, "files/0_a.svg", 10); },
            "Could not read snapshot file from archive: files/0_a.svg"},
        {"declared past the limit",
            [](QByteArray &a) { handmade::declareSize(a, "files/0_a.svg", 524'288'001); },
            "SVG files/0_a.svg is too large (500 MB, max 500 MB)"},
        {"declared 2 GiB", [](QByteArray &a) { handmade::declareSize(a, "files/0_a.svg", 0x80000000u); },
            "SVG files/0_a.svg is too large (2048 MB, max 500 MB)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Damages a copy and leaves good as it was for the next case.
        QByteArray archive = good;
        c.damage(archive);
        EXPECT_FALSE(load(archive));
        EXPECT_EQ(errors(), c.error);
    }
    // The undamaged archive loads, so the refusals above come from the damage and not from the way
    // the archive was built.
    EXPECT_TRUE(load(good));
}

// What the directory declares is added up before anything is inflated: past
// the limit nothing is extracted, and so small a file declaring up to the
// limit is refused for its ratio. Pages past their own limit are refused
// unread and don't count.
TEST_F(Loader, ABundleDeclaringMoreThanAProjectMayHoldIsRefusedUnread)
{
    const quint32 snapshotLimit = quint32(rv::project::ProjectBundleLoader::kMaxSnapshotBytes);
    const qint64 limit = rv::project::ProjectBundleLoader::kMaxUnpackedBytes;
    QJsonArray snapshots;
    for (int page = 0; page < 3; ++page)
        snapshots.append(QJsonObject {{"zipEntry", QString("files/%1_page.svg").arg(page)}});
    // The size of meta.json counts towards the total too. It has to be known to the byte here, or
    // the first two cases wouldn't sit exactly on either side of the limit.
    const qint64 metaBytes
        = handmade::json(QJsonObject {{"meta", QJsonObject {{"formatVersion", 9}}}, {"snapshots", snapshots}})
              .size();
    // Two pages at their own limit and a third that fills the bundle's.
    const quint32 rest = quint32(limit - 2 * qint64(snapshotLimit) - metaBytes);
    const QString refused = "The project file would unpack to %1 MB, more than the 1024 MB a project may "
                            "hold; it was not opened.";
    struct Case
    {
        const char *name;
        QList<quint32> declared;
        QString error;
    };
    // The first case passes the check of the total and is stopped by the ratio. One byte more
    // fails the total but still rounds to 1024 MB. Eight pages of 480000000 bytes make 3840000000,
    // or 3662 MB. In the last case the 2 GiB page is left out of the sum, so its own limit is what
    // gets reported.
    const Case cases[] = {
        // So small a file unpacking to that much is refused for its ratio.
        {"at the limit", {snapshotLimit, snapshotLimit, rest},
            QString("The project file of %1 KB would unpack to 1024 MB, more than 100 times its size; it was "
                    "not opened.")
                .arg(handmade::zipBomb({snapshotLimit, snapshotLimit, rest}).size() / 1024)},
        {"one byte past", {snapshotLimit, snapshotLimit, rest + 1}, refused.arg(1024)},
        {"eight pages of 480 MB", QList<quint32>(8, 480'000'000u), refused.arg(3662)},
        {"a page past its own limit", {0x80000000u, 60'000'000u},
            "SVG files/0_page.svg is too large (2048 MB, max 500 MB)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(handmade::zipBomb(c.declared)));
        EXPECT_EQ(errors(), c.error);
        // The dot entries are filtered out, as they would otherwise make an empty folder look
        // filled.
        EXPECT_EQ(QDir(loader->extractionFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList {});
    }
}

// A page that truly unpacks to a hundred times the file's size or more is
// refused before anything is extracted; below the floor any ratio is taken.
TEST_F(Loader, ABundleUnpackingToAHundredTimesItsSizeIsRefusedUnread)
{
    struct Case
    {
        const char *name;
        qsizetype pageBytes;
        bool refused;
    };
    // 100 << 20 is 104857600 bytes and 60 << 20 is 62914560. The second lies below the size from
    // which the ratio is checked at all.
    const Case cases[] = {
        {"100 MB of one character", 100 << 20, true},
        {"60 MB of one character, within the floor", 60 << 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A long run of blanks compresses to very little, which gives a high ratio with data that
        // really unpacks, unlike the merely declared sizes above.
        const QByteArray page = "<svg>" + QByteArray(c.pageBytes, ' ') + "</svg>";
        const QByteArray archive = handmade::zip({{"files/0_page.svg", page},
            {"meta.json",
                handmade::json(root9({{"snapshots", QJsonArray {snapshot("files/0_page.svg")}}}))}});
        // Makes sure the case tests what it says: 100 MB from less than 1 MB is a ratio above 100.
        // If the archive came out larger, the refusal wouldn't be due.
        ASSERT_LT(archive.size(), 1 << 20);
        EXPECT_EQ(load(archive), !c.refused) << errors().toStdString();
        const QStringList extracted
            = QDir(loader->extractionFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (c.refused) {
            EXPECT_EQ(errors(),
                QString("The project file of %1 KB would unpack to 100 MB, more than 100 times its size; it "
                        "was not opened.")
                    .arg(archive.size() / 1024));
            EXPECT_EQ(extracted, QStringList {});
        } else {
            // The accepted page is extracted to the numbered folder of its position, 0.
            EXPECT_EQ(extracted, QStringList {"0"});
        }
    }
}

// Template entry 2 and resolved entry 2 / 0 are listed but not in the archive. Missing text blobs
// are logged and left out of the maps, and the load succeeds.
TEST_F(Loader, MergeDigestAndBlobs)
{
    const QJsonObject root = root9({
        {"merge",
            QJsonObject {{"csvOriginalPath", "/data/list.csv"}, {"csvZipEntry", "merge/list.csv"},
                {"rowStart", 2}, {"rowEnd", 9}, {"previewMerge", true}}},
        {"flowDigestZipEntry", "flow_digest.bin"},
        {"templateEntries", QJsonArray {1, 2}},
        {"resolvedEntries",
            QJsonArray {QJsonObject {{"file", 1}, {"row", 3}}, QJsonObject {{"file", 2}, {"row", 0}}}},
    });
    rv::test::MessageCapture messages;
    ASSERT_TRUE(load(root,
        {{"merge/list.csv", "name\nAda\n"}, {"flow_digest.bin", "TCT2digest"}, {"templates/1.bin", "T1"},
            {"resolved/1_3.bin", "R13"}}));

    ASSERT_TRUE(loader->merge.has_value());
    EXPECT_EQ(loader->merge->csvOriginalPath, "/data/list.csv");
    EXPECT_EQ(loader->merge->rowStart, 2);
    EXPECT_EQ(loader->merge->rowEnd, 9);
    EXPECT_TRUE(loader->merge->previewMerge);
    // The CSV goes straight into the extraction folder, without the merge/ of its entry name and
    // without a numbered folder like the pages have.
    EXPECT_EQ(loader->merge->extractedCsvPath, loader->extractionFolderPath() + "/list.csv");
    EXPECT_EQ(rv::test::readFileBytes(loader->merge->extractedCsvPath), "name\nAda\n");
    EXPECT_EQ(loader->flowDigestPath, loader->extractionFolderPath() + "/flow_digest.bin");
    EXPECT_EQ(rv::test::readFileBytes(loader->flowDigestPath), "TCT2digest");
    EXPECT_EQ(loader->templateBlobs, (QMap<int, QByteArray> {{1, "T1"}}));
    EXPECT_EQ(loader->resolvedBlobs, (QMap<QPair<int, int>, QByteArray> {{{1, 3}, "R13"}}));
    EXPECT_TRUE(
        messages.contains("Manifest lists template entry 2 but templates/2.bin is missing from the archive"));
    EXPECT_TRUE(messages.contains(
        "Manifest lists resolved entry 2 / 0 but resolved/2_0.bin is missing; will re-resolve on next need"));

    // A "merge" of the wrong type still gives a merge value, with empty paths and zero rows and
    // nothing extracted.
    ASSERT_TRUE(load(root9({{"merge", 5}})));
    ASSERT_TRUE(loader->merge.has_value());
    EXPECT_TRUE(loader->merge->csvZipEntry.isEmpty());
    EXPECT_EQ(loader->merge->rowEnd, 0);
    EXPECT_TRUE(loader->merge->extractedCsvPath.isEmpty());
}

// The merge CSV, the digest and the text blobs are optional: one that declares too much is logged
// and left out, while the same in a page would refuse the project.
TEST_F(Loader, OversizedOptionalEntriesAreSkipped)
{
    const QJsonObject root = root9({
        {"merge", QJsonObject {{"csvZipEntry", "merge/list.csv"}}},
        {"flowDigestZipEntry", "flow_digest.bin"},
        {"templateEntries", QJsonArray {1}},
        {"resolvedEntries", QJsonArray {QJsonObject {{"file", 1}, {"row", -1}}}},
    });
    // Data that doesn't shrink makes the file large enough for what it declares.
    QByteArray filler(3 << 20, Qt::Uninitialized);
    // A fixed seed gives the same bytes in every run. Four entries of about 50 MB declare some 200
    // MB, and with 3 MB of filler the archive may unpack to about 300 MB, so the ratio check lets
    // it pass and the limits of the single entries are reached.
    std::mt19937 random(7);
    std::generate(filler.begin(), filler.end(), [&random] { return char(random()); });
    QByteArray archive
        = handmade::zip({{"merge/list.csv", "a\n1\n"}, {"flow_digest.bin", "D"}, {"templates/1.bin", "T"},
            {"resolved/1_-1.bin", "R"}, {"filler.bin", filler}, {"meta.json", handmade::json(root)}});
    // One byte past the limit for a single entry, so the test also fails if that limit is applied
    // less strictly.
    const quint32 past = quint32(rv::project::ProjectBundleLoader::kMaxJsonEntryBytes + 1);
    for (const char *name : {"merge/list.csv", "flow_digest.bin", "templates/1.bin", "resolved/1_-1.bin"})
        handmade::declareSize(archive, name, past);
    rv::test::MessageCapture messages;

    ASSERT_TRUE(load(archive)) << errors().toStdString();

    EXPECT_TRUE(loader->merge->extractedCsvPath.isEmpty());
    EXPECT_TRUE(loader->flowDigestPath.isEmpty());
    EXPECT_TRUE(loader->templateBlobs.isEmpty());
    EXPECT_TRUE(loader->resolvedBlobs.isEmpty());
    for (const char *name : {"merge/list.csv", "flow_digest.bin", "templates/1.bin", "resolved/1_-1.bin"})
        EXPECT_TRUE(messages.contains(QString("Skipping %1 - declared %2 bytes").arg(name).arg(past)))
            << name;
    EXPECT_EQ(QDir(loader->extractionFolderPath()).entryList(QDir::Files), QStringList {});

    // Uses the same root with only one of the listed entries present, so the missing CSV and
    // digest don't fail the load either.
    QByteArray broken = handmade::zip({{"templates/1.bin", "T"}, {"meta.json", handmade::json(root)}});
    handmade::breakChecksum(broken, "templates/1.bin");
    ASSERT_TRUE(load(broken));
    EXPECT_TRUE(loader->templateBlobs.isEmpty()) << "a damaged blob is not kept empty";
}

// Called after a load whose metadata lists no snapshots, so the files come from this call alone.
// They go directly into the extraction folder, without numbered folders.
TEST_F(Loader, ExtractSnapshotFilesTakesBareNamesOnly)
{
    ASSERT_TRUE(load(root9(), {{"files/a.svg", kSvg}, {"files/b.svg", ""}}));
    // A bad name doesn't end the run: b.svg comes last and is still tried. It exists but has no
    // content, which is reported as a read error, in contrast to none.svg, which isn't in the
    // archive.
    const QList<QUrl> urls = loader->extractSnapshotFiles(
        QJsonArray {"a.svg", "../x.svg", "sub/a.svg", "..", "", "none.svg", "b.svg"});
    EXPECT_EQ(urls, (QList<QUrl> {QUrl::fromLocalFile(loader->extractionFolderPath() + "/a.svg")}));
    EXPECT_EQ(loader->errors,
        (QStringList {"Invalid filename in archive (possible path traversal): ../x.svg",
            "Invalid filename in archive (possible path traversal): sub/a.svg",
            "Invalid filename in archive (possible path traversal): ..",
            "Invalid filename in archive (possible path traversal): ",
            "Could not find file in archive: files/none.svg", "Could not read file from archive: b.svg"}));
}

// The loader owns the extraction folder and removes it when destroyed, unless
// takeExtractionFolder() has handed it over.
TEST_F(Loader, TheExtractionFolderGoesWithTheLoaderUnlessTakenOver)
{
    const QJsonObject root
        = root9({{"snapshots", QJsonArray {snapshot("files/0_a.svg"), snapshot("files/1_b.svg")}}});
    // The second page is missing in SingleFile mode, so loading fails after the first page has
    // already been written to disk.
    EXPECT_FALSE(load(root, {{"files/0_a.svg", kSvg}}));
    // Copied now, since the loader can't be asked once it has been reset.
    const QString failed = loader->extractionFolderPath();
    EXPECT_TRUE(QFile::exists(failed + "/0/a.svg"));
    loader.reset();
    EXPECT_FALSE(QFileInfo::exists(failed)) << "nothing read is kept after a failed load";

    ASSERT_TRUE(load(root, {{"files/0_a.svg", kSvg}, {"files/1_b.svg", kSvg}}));
    // From here on the folder lives as long as kept, so the files are still there after the loader
    // is gone.
    std::unique_ptr<QTemporaryDir> kept = loader->takeExtractionFolder();
    loader.reset();
    EXPECT_TRUE(QFile::exists(kept->path() + "/1/b.svg"));
}

}  // namespace
