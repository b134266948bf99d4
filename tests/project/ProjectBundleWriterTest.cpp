// The project bundle writer: entries and their order, the format version
// rule, page objects, the single-document and flow-merge forms, the merge
// CSV, the text blobs, the support slice and the failures that leave the
// target untouched.
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include "BundleFixture.h"
#include "project/ProjectFormat.h"
#include "rvtest/MessageCapture.h"
#include "text/TextContent.h"

using rv::document::PageSnapshot;

namespace {

// Written to disk as the source of the pages and compared with the archive entry, which must hold
// the same bytes.
const QByteArray kProjectBundleWriterSvg
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"/>";

// The underline decides which format the text needs. Content with an underlined run raises the
// project to version 9, while the same text without it leaves the version alone, as the version
// test shows.
rv::text::TextContent contentWithRun(bool underline)
{
    rv::text::TextContent content;
    rv::text::TextRun run;
    run.text = "Hello";
    run.underline = underline;
    content.paragraphs.push_back(rv::text::TextParagraph {{run}, std::nullopt});
    return content;
}

using Bundle = BundleFixture;

// Saves the simplest project, one page with plain text in the stores, and checks that nothing is
// written that version 3 doesn't know.
TEST_F(Bundle, APlainSvgIsVersion3WithFilesFirstAndMetaLast)
{
    const QString source = write("a.svg", kProjectBundleWriterSvg);
    PageSnapshot &page = addPage("doc-1", source);
    // These values have exact float forms, so they come back from JSON as equal doubles.
    page.scale = 2.5f;
    page.xOffset = 3.0f;
    page.yOffset = 4.0f;
    page.rotation = 1;
    // Both stores are filled on purpose. Plain content doesn't raise the version, and at version 3
    // the stores must not lead to entries or to keys in the metadata.
    textTemplates.set(1, contentWithRun(false));
    resolvedTexts.store({1, -1}, contentWithRun(false), {});
    data.textTemplates = &textTemplates;
    data.resolvedTexts = &resolvedTexts;

    const WrittenBundle bundle = save();

    ASSERT_TRUE(bundle.ok) << bundle.errors.join('\n').toStdString();
    // The order is part of the check: the folder entry, then the page, then meta.json at the end.
    EXPECT_EQ(bundle.names, (QStringList {"files/", "files/0_a.svg", "meta.json"}))
        << "version 3 writes no text entries even when the stores hold some";
    EXPECT_EQ(bundle.entry("files/0_a.svg"), kProjectBundleWriterSvg);
    EXPECT_EQ(bundle.version, 3);
    // The keys must be absent and not merely empty. At version 4 some of them are written even
    // with default values, as PagesWithoutSourceAreSkippedAndEntriesKeepTheirIndex shows.
    for (const char *key : {"baseSeed", "flowDigestZipEntry", "documentSeeds", "activeDocument",
             "activeDocPage", "templateEntries", "resolvedEntries"})
        EXPECT_FALSE(bundle.meta.contains(key)) << key;
    EXPECT_EQ(bundle.meta.value("documentMode").toString(), "SingleFile");
    const QJsonObject object = bundle.meta.value("snapshots").toArray().at(0).toObject();
    EXPECT_EQ(object.value("originalFilePath").toString(), source);
    EXPECT_EQ(object.value("zipEntry").toString(), "files/0_a.svg");
    EXPECT_EQ(object.value("svgScale").toDouble(), 2.5);
    EXPECT_EQ(object.value("svgXOffset").toDouble(), 3.0);
    EXPECT_EQ(object.value("svgYOffset").toDouble(), 4.0);
    EXPECT_EQ(object.value("svgRotation").toInt(), 1);
    EXPECT_EQ(object.value("mergeRowNumber").toInt(), -1);
    for (const char *key : {"flowStartWord", "illustratorRescaleRequested", "illustratorScaling", "docId"})
        EXPECT_FALSE(object.contains(key)) << key;

    // Info-ZIP reads the same archive.
    QProcess unzip;
    // Needs the unzip program on the search path. If it can't be started, waitForFinished returns
    // false and the test fails here.
    unzip.start("unzip", {"-l", folder.filePath("out.rvsp")});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0);
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    // The blank in front and the line break behind tie the match to a whole name, so "files/"
    // isn't found inside "files/0_a.svg".
    const qsizetype files = listing.indexOf(" files/\n");
    const qsizetype svg = listing.indexOf(" files/0_a.svg\n");
    const qsizetype meta = listing.indexOf(" meta.json\n");
    // indexOf gives -1 for a missing name. As files must be at least 0 and the others must grow
    // from there, the chain also fails when any of the three is absent.
    EXPECT_TRUE(files >= 0 && files < svg && svg < meta) << listing.toStdString();
}

// Each case starts from a project that needs version 3 and makes one change, so the expected
// number belongs to that change alone.
TEST_F(Bundle, TheVersionIsTheLowestThatExpressesTheProject)
{
    struct Case
    {
        const char *name;
        std::function<void(Bundle &)> change;
        int version;
    };
    // Template schemas 1, 2 and 3 ask for versions 6, 7 and 8. A template whose document has no
    // page, here "gone", doesn't count, so even schema 3 leaves the project at 3.
    const Case cases[] = {
        {"base seed", [](Bundle &t) { t.data.baseSeed = 7; }, 4},
        {"flow start word", [](Bundle &t) { t.pages.front()->flowStartWord = 12; }, 4},
        {"flow document", [](Bundle &t) { t.data.documentMode = 3; }, 4},
        {"seeds",
            [](Bundle &t) {
                t.data.documentSeeds.append(QJsonObject {{"row", 1}, {"seed", 2}});
            },
            4},
        {"active document", [](Bundle &t) { t.data.activeDocument = 2; }, 4},
        {"text overflow 4",
            [](Bundle &t) {
                // The value is set in the settings and in the profiles alike, and for that reason
                // the loop below has to put both back.
                t.settings.setTextOverflow(4);
                t.profiles.applySettingsFromJson(QJsonObject {{"textOverflow", 4}});
            },
            4},
        {"rescale", [](Bundle &t) { t.pages.front()->illustratorRescaleRequested = true; }, 5},
        {"editor template", [](Bundle &t) { t.templates["doc-1"] = templateOfSchema(1); }, 6},
        {"turned box", [](Bundle &t) { t.templates["doc-1"] = templateOfSchema(2); }, 7},
        {"placed background", [](Bundle &t) { t.templates["doc-1"] = templateOfSchema(3); }, 8},
        {"template of a closed document", [](Bundle &t) { t.templates["gone"] = templateOfSchema(3); }, 3},
        {"underlined resolved run",
            [](Bundle &t) {
                t.resolvedTexts.store({1, 2}, contentWithRun(true), {});
                t.data.resolvedTexts = &t.resolvedTexts;
            },
            9},
        {"TCT2 template of a resolved key",
            [](Bundle &t) {
                // The resolved text is plain and only the template of the same file, 1, has the
                // underlined run. That is enough for version 9.
                t.textTemplates.set(1, contentWithRun(true));
                t.resolvedTexts.store({1, 2}, contentWithRun(false), {});
                t.data.textTemplates = &t.textTemplates;
                t.data.resolvedTexts = &t.resolvedTexts;
            },
            9},
        {"TCT2 flow digest", [](Bundle &t) { t.data.flowDigestPath = t.write("digest.bin", "TCT2rest"); }, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture object, so everything an earlier case may have changed is
        // cleared. data is emptied and SetUp() run again before the next change.
        pages.clear();
        templates.clear();
        textTemplates.clear();
        resolvedTexts.clear();
        data = {};
        SetUp();
        // Undoes the text overflow case. Without this, the cases after it would start from a
        // project that already needs version 4.
        settings.setTextOverflow(0);
        profiles.applySettingsFromJson(QJsonObject {{"textOverflow", 0}});
        // Must come before the change, because some cases reach for pages.front().
        addPage("doc-1", write("a.svg", kProjectBundleWriterSvg));
        c.change(*this);
        // Asks for the version without saving, so no archive is written in this test.
        rv::project::ProjectBundleWriter writer(&data);
        EXPECT_EQ(writer.requiredProjectFormatVersion(), c.version);
    }
}

// Checks the rule by itself, without a project. The highest feature decides: with everything set
// the answer is 9, and taking away tct2 leaves schema3 and so 8.
TEST(ProjectFormat, VersionRuleAndModeNames)
{
    EXPECT_EQ(rv::project::formatVersionForFeatures({}), 3);
    rv::project::ProjectFormatFeatures all;
    all.tct2 = all.schema3 = all.schema2 = all.editor = all.rescale = true;
    EXPECT_EQ(rv::project::formatVersionForFeatures(all), 9);
    all.tct2 = false;
    EXPECT_EQ(rv::project::formatVersionForFeatures(all), 8);
    EXPECT_EQ(rv::project::documentModeName(0), "SingleFile");
    EXPECT_EQ(rv::project::documentModeName(4), "FlowMerge");
    // 5 lies past the last mode and gives an empty name, not that of a neighbour.
    EXPECT_EQ(rv::project::documentModeName(5), "");
}

TEST_F(Bundle, PagesWithoutSourceAreSkippedAndEntriesKeepTheirIndex)
{
    addPage("doc-0", write("first.svg", kProjectBundleWriterSvg));
    addPage("doc-1", QString());
    pages.push_back(nullptr);
    PageSnapshot &third = addPage("doc-3", write("third.svg", kProjectBundleWriterSvg));
    third.mergeRowNumber = -1;
    // Raises the project to version 4, which makes the writer add flowStartWord, activeDocument
    // and an empty flowDigestZipEntry with their defaults.
    data.baseSeed = 5;

    const WrittenBundle bundle = save();

    ASSERT_TRUE(bundle.ok) << bundle.errors.join('\n').toStdString();
    EXPECT_EQ(bundle.names, (QStringList {"files/", "files/0_first.svg", "files/3_third.svg", "meta.json"}));
    const QJsonArray snapshots = bundle.meta.value("snapshots").toArray();
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots.at(1).toObject().value("zipEntry").toString(), "files/3_third.svg");
    EXPECT_EQ(snapshots.at(1).toObject().value("flowStartWord").toInt(), -1);
    EXPECT_EQ(bundle.meta.value("baseSeed").toInt(), 5);
    EXPECT_EQ(bundle.meta.value("flowDigestZipEntry").toString(), "");
    EXPECT_EQ(bundle.meta.value("activeDocument").toInt(), 1);
}

// The source file is never created at first. The save fails without a template and succeeds with
// one, and the page then has a docId in place of a zipEntry.
TEST_F(Bundle, APageWithoutItsOwnSourceNeedsALiveEditorTemplate)
{
    const QString gone = folder.filePath("gone.svg");
    addPage("doc-1", gone);
    const QString existing = folder.filePath("out.rvsp");
    // An older bundle stands at the target path, so the test can see whether a failed save damages
    // it.
    write("out.rvsp", "old bundle");

    WrittenBundle bundle = save();
    EXPECT_FALSE(bundle.ok);
    EXPECT_EQ(bundle.errors, QStringList {"SVG file does not exist: " + gone});
    EXPECT_EQ(rv::test::readFileBytes(existing), "old bundle");
    // The folder may hold nothing but the old bundle: a partly written file left beside it would
    // show up in this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {"out.rvsp"}) << "no temporary left";

    templates["doc-1"] = templateOfSchema(1);
    bundle = save();
    ASSERT_TRUE(bundle.ok) << bundle.errors.join('\n').toStdString();
    EXPECT_EQ(bundle.names, (QStringList {"files/", "editor/", "editor/doc-1.json", "meta.json"}));
    const QJsonObject object = bundle.meta.value("snapshots").toArray().at(0).toObject();
    // The key is left out and not written empty, which tells a reader that there is no original to
    // look for.
    EXPECT_FALSE(object.contains("zipEntry"));
    EXPECT_EQ(object.value("docId").toString(), "doc-1");
    EXPECT_EQ(bundle.meta.value("editorEntries").toArray(),
        (QJsonArray {QJsonObject {{"docId", "doc-1"}, {"entry", "editor/doc-1.json"}}}));

    // A document known to have no original is not read even when a file stands there.
    write("gone.svg", kProjectBundleWriterSvg);
    // The file now exists, yet it must not be packed: the entry in this set outweighs what lies on
    // disk.
    data.docIdsWithoutOriginal.insert("doc-1");
    bundle = save();
    ASSERT_TRUE(bundle.ok);
    EXPECT_FALSE(bundle.names.contains("files/0_gone.svg"));
}

// The id becomes part of the entry name editor/<id>.json, so an id that could change the path
// fails the whole save instead of dropping the template.
TEST_F(Bundle, UnsafeDocumentIdsFailTheSave)
{
    const QString ids[] = {QString(129, 'a'), "a/b", "a..b", ""};
    for (const QString &docId : ids) {
        SCOPED_TRACE(docId.toStdString());
        pages.clear();
        templates.clear();
        // Page and template are given the same id, so the template belongs to an open document and
        // isn't passed over.
        addPage(docId, write("a.svg", kProjectBundleWriterSvg));
        templates[docId] = templateOfSchema(1);
        const WrittenBundle bundle = save();
        EXPECT_FALSE(bundle.ok);
        EXPECT_EQ(bundle.errors, QStringList {"write: a template has an invalid document id: " + docId});
    }
    // 128 characters is the longest id accepted. The loader test refuses 129 as well, so both
    // sides keep the same limit.
    pages.clear();
    templates.clear();
    const QString longest(128, 'b');
    addPage(longest, write("a.svg", kProjectBundleWriterSvg));
    templates[longest] = templateOfSchema(1);
    EXPECT_TRUE(save().ok);
}

// The page is read from the extracted file, but the path recorded for it is the one the user's
// file once had.
TEST_F(Bundle, OriginalPathsOfAnOpenedBundleAreRecorded)
{
    const QString extracted = write("extracted/files/0_card.svg", kProjectBundleWriterSvg);
    // The key must be exactly the source path of the page, or the path of the extracted copy would
    // be recorded.
    data.originalPaths.insert(extracted, "/Users/someone/card.svg");
    addPage("doc-1", extracted);

    const WrittenBundle bundle = save();

    ASSERT_TRUE(bundle.ok);
    const QJsonObject object = bundle.meta.value("snapshots").toArray().at(0).toObject();
    EXPECT_EQ(object.value("originalFilePath").toString(), "/Users/someone/card.svg");
    // The entry name is made from the file on disk and not from the recorded original: position 0
    // in front of 0_card.svg gives 0_0_card.svg.
    EXPECT_EQ(object.value("zipEntry").toString(), "files/0_0_card.svg");
}

// In this form there is no list of pages. The single fields describe the one source, and the
// writer makes one snapshot at position 0 from them.
TEST_F(Bundle, FlowMergeWritesOnePageTheCsvBlobsAndNavigation)
{
    data.pages = nullptr;
    data.documentMode = 4;
    data.singleSourcePath = write("letter.txt", "Dear {name}");
    data.singleDocId = "doc-7";
    data.singleTextBody = "Dear Ann";
    data.singleTextDocumentFontSize = 12.0;
    data.csvPath = write("people.csv", "name\nAnn\nBob\n");
    data.rowStart = 1;
    data.rowEnd = 2;
    data.previewMerge = true;
    data.documentSeeds = QJsonArray {QJsonObject {{"row", 2}, {"seed", 99}}};
    data.activeDocument = 2;
    data.activeDocumentPage = 3;
    // Points to a file that doesn't exist. The digest is optional, so the save must succeed with
    // an empty entry name, whereas a missing CSV is an error.
    data.flowDigestPath = folder.filePath("missing-digest.bin");
    textTemplates.set(1, contentWithRun(false));
    resolvedTexts.store({1, -1}, contentWithRun(false), {});
    // The same file with two rows, -1 and 2, which become two entries, resolved/1_-1.bin and
    // resolved/1_2.bin.
    resolvedTexts.store({1, 2}, contentWithRun(false), {});
    data.textTemplates = &textTemplates;
    data.resolvedTexts = &resolvedTexts;

    const WrittenBundle bundle = save();

    ASSERT_TRUE(bundle.ok) << bundle.errors.join('\n').toStdString();
    // The seeds and the flow mode need version 4, and the plain texts ask for nothing higher.
    EXPECT_EQ(bundle.version, 4);
    // Blobs follow the page and the CSV, and meta.json, which lists them, still comes last.
    EXPECT_EQ(bundle.names,
        (QStringList {"files/", "files/0_letter.txt", "merge/", "merge/people.csv", "templates/1.bin",
            "resolved/1_-1.bin", "resolved/1_2.bin", "meta.json"}));
    EXPECT_EQ(bundle.entry("templates/1.bin"), QByteArray::fromStdString(textTemplates.blob(1)));
    EXPECT_EQ(
        bundle.entry("resolved/1_2.bin"), QByteArray::fromStdString(resolvedTexts.serializeEntry({1, 2})));
    EXPECT_EQ(bundle.meta.value("documentMode").toString(), "FlowMerge");
    EXPECT_EQ(bundle.meta.value("flowDigestZipEntry").toString(), "") << "a missing digest is no failure";
    EXPECT_EQ(bundle.meta.value("documentSeeds").toArray(), data.documentSeeds);
    EXPECT_EQ(bundle.meta.value("activeDocument").toInt(), 2);
    EXPECT_EQ(bundle.meta.value("activeDocPage").toInt(), 3);
    EXPECT_EQ(bundle.meta.value("templateEntries").toArray(), QJsonArray {1});
    EXPECT_EQ(bundle.meta.value("resolvedEntries").toArray(),
        (QJsonArray {QJsonObject {{"file", 1}, {"row", -1}}, QJsonObject {{"file", 1}, {"row", 2}}}));
    // Holds the path on disk and the entry name side by side, so a reader can find the CSV in
    // either place.
    EXPECT_EQ(bundle.meta.value("merge").toObject(),
        (QJsonObject {{"csvOriginalPath", data.csvPath}, {"csvZipEntry", "merge/people.csv"}, {"rowStart", 1},
            {"rowEnd", 2}, {"previewMerge", true}}));
    const QJsonObject page = bundle.meta.value("snapshots").toArray().at(0).toObject();
    // No page object supplies these values, so scale 1 and -1 for the row and the start word are
    // written as defaults.
    EXPECT_EQ(page.value("svgScale").toDouble(), 1.0);
    EXPECT_EQ(page.value("mergeRowNumber").toInt(), -1);
    EXPECT_EQ(page.value("flowStartWord").toInt(), -1);
    EXPECT_EQ(page.value("textBodyString").toString(), "Dear Ann");
    EXPECT_EQ(page.value("textDocumentFontSize").toDouble(), 12.0);

    // The name in the archive is fixed and doesn't follow the name of the source file, digest.bin.
    data.flowDigestPath = write("digest.bin", "FLOW");
    EXPECT_EQ(save().meta.value("flowDigestZipEntry").toString(), "flow_digest.bin");
}

// Without a CSV path, the merge mode alone writes neither the section nor the folder entry. Once a
// path is set, the file has to exist or the save fails.
TEST_F(Bundle, MergeCsvIsWrittenOnlyWhenSetAndMustExist)
{
    data.documentMode = 2;
    addPage("doc-1", write("a.svg", kProjectBundleWriterSvg));
    WrittenBundle bundle = save();
    ASSERT_TRUE(bundle.ok);
    EXPECT_FALSE(bundle.meta.contains("merge"));
    EXPECT_FALSE(bundle.names.contains("merge/"));

    data.csvPath = folder.filePath("deleted.csv");
    bundle = save();
    EXPECT_FALSE(bundle.ok);
    EXPECT_EQ(bundle.errors, QStringList {"CSV file does not exist: " + data.csvPath});
}

// Saves the same project twice to tell what stays from what is made anew for each save.
TEST_F(Bundle, MetaIdentityPaletteFreeAndMachineOnlyAboveZero)
{
    addPage("doc-1", write("a.svg", kProjectBundleWriterSvg));
    data.machineSelection = 3;
    // A negative id stands for no machine, so the key must be missing from the metadata, although
    // the selection next to it is written.
    data.machineId = -1;
    const WrittenBundle first = save();
    ASSERT_TRUE(first.ok);
    const QJsonObject meta = first.meta.value("meta").toObject();
    EXPECT_EQ(meta.value("appVersion").toString(), "1.2.3");
    EXPECT_EQ(meta.value("machineSelection").toInt(), 3);
    EXPECT_FALSE(meta.contains("machineId"));
    // The time is in UTC, with seconds and a closing Z and without fractions.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(meta.value("creationDate").toString())
                    .hasMatch())
        << meta.value("creationDate").toString().toStdString();
    const QString uuid = meta.value("uuid").toString();
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    // QUuid puts braces around its text by default, and the file format has it without them.
    EXPECT_FALSE(uuid.contains('{'));
    EXPECT_TRUE(first.meta.contains("settings"));
    EXPECT_FALSE(first.meta.contains("palette"));

    data.machineId = 5;
    const WrittenBundle second = save();
    EXPECT_EQ(second.meta.value("meta").toObject().value("machineId").toInt(), 5);
    // Each save gets its own uuid, even when the project is the same.
    EXPECT_NE(second.meta.value("meta").toObject().value("uuid"), meta.value("uuid"));
}

// The support files are an extra to the project, so a bad one among them must not cost the user
// the save.
TEST_F(Bundle, SupportSliceIsWrittenBeforeMetaAndBadEntriesAreOnlyLogged)
{
    addPage("doc-1", write("a.svg", kProjectBundleWriterSvg));
    // The item with the empty name is dropped without failing. The folder entry support/ isn't
    // given here and is added by the writer.
    data.supportSlice = {{"support/manifest.json", "{}"}, {"", "skipped"}, {"support/session.log", "log"}};
    WrittenBundle bundle = save();
    ASSERT_TRUE(bundle.ok);
    EXPECT_EQ(bundle.names,
        (QStringList {"files/", "files/0_a.svg", "support/", "support/manifest.json", "support/session.log",
            "meta.json"}));

    // libzip refuses a second entry of the same name: logged, and the save goes on.
    data.supportSlice = {{"support/session.log", "a"}, {"support/session.log", "b"}};
    // Created just before the second save, as the message is expected from the repeated name.
    rv::test::MessageCapture capture;
    bundle = save();
    ASSERT_TRUE(bundle.ok);
    // meta.json still closes the archive, so the refused entry didn't cut the writing short.
    EXPECT_EQ(bundle.names.last(), "meta.json");
    EXPECT_TRUE(capture.contains("support: could not embed"));
}

// Settings can't be written without the profile manager, so the writer stops before it starts on
// the archive.
TEST_F(Bundle, WithoutAProfileManagerNothingIsWritten)
{
    addPage("doc-1", write("a.svg", kProjectBundleWriterSvg));
    data.profileManager = nullptr;
    // Handed over closed. That it is still closed at the end shows that the check comes before the
    // target is opened, so an existing file wouldn't have been emptied.
    QBuffer device;
    rv::project::ProjectBundleWriter writer(&data);
    EXPECT_FALSE(writer.writeProjectBundle(&device));
    EXPECT_EQ(
        writer.errors(), QStringList {"saveProject: m_profileManager is null; cannot serialize settings"});
    EXPECT_FALSE(device.isOpen());
}

}  // namespace
