// Effective sources, applied templates and the template editor's host side.
#include <QFile>
#include <QSignalSpy>

#include "GenerationFixture.h"
#include "OpenTestSupport.h"
#include "document/ControllerConcerns.h"
#include "document/DocumentReload.h"
#include "document/DocumentTemplates.h"
#include "document/PrivateTempFiles.h"
#include "document/TemplateEditorHost.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::document::ControllerConcerns;
using rv::document::svgConverter;
using rv::document::TemplateOpenInfo;

namespace {

class TemplatesTest : public GenerationFixture
{
protected:
    // Returns the full path, so the result can go straight into loadDocument or a settings value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }
};

TEST_F(TemplatesTest, PlacementOfTheActivePageOnThePaper)
{
    ASSERT_TRUE(converter.loadDocument(write("card.svg", svgDrawing(50, 40))));
    settings.setPaperY(300.0f);
    settings.setSvgScale(2.0f);
    settings.setSvgXoffset(10.0f);
    settings.setSvgYoffset(20.0f);
    struct Case
    {
        int rotation;
        std::array<double, 6> expected;
    };
    // Paper height 300, offset 20 and scale 2 put the lower edge at 300 - 20 = 280. Unrotated, the
    // height of 40 becomes 80, so the top lies at 200 and the left edge at the offset 10. After a
    // quarter turn the sides swap: x = 10 + 40 * 2 = 90 and y = 280 - 50 * 2 = 180 are where the
    // drawing's origin lands, and its far corner (50, 40) lands at (10, 280).
    const Case cases[] = {{0, {2, 0, 0, 2, 10, 200}}, {1, {0, 2, -2, 0, 90, 180}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rotation);
        settings.setSvgRotation(c.rotation);
        const std::optional<rv::tmpl::Affine> m = converter.templateEditorHost().placementForActive();
        ASSERT_TRUE(m);
        const std::array<double, 6> got {m->a, m->b, m->c, m->d, m->e, m->f};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4) << i;  // the loaded size is a float
    }
    // A converter without an active page has nothing to place and returns an empty optional.
    svgConverter bare(&live);
    EXPECT_FALSE(bare.templateEditorHost().placementForActive());
}

TEST_F(TemplatesTest, NamesSpanAndCsvGeneration)
{
    // This converter has neither settings nor a document, so the fallbacks show: a fixed file
    // name, the default font and -1 for both paper sides.
    svgConverter bare(&live);
    EXPECT_EQ(bare.templateSvgFileName(), "template.svg");
    const rv::tmpl::Span span = bare.templateEditorHost().defaultSpan();
    EXPECT_EQ(span.fontFamily, "Hershey Sans 1-stroke");
    EXPECT_EQ(span.fontSizePt, 12.0);
    EXPECT_EQ(bare.templateEditorHost().paperSize(), (std::pair {-1.0, -1.0}));

    // Only the last suffix is cut off, so the dot inside the name survives.
    ASSERT_TRUE(converter.loadDocument(write("birthday.card.svg", svgDrawing())));
    EXPECT_EQ(converter.templateSvgFileName(), "birthday.card-template.svg");

    const QString csv = write("rows.csv", "name\nAda\n");
    settings.setTextCsvFilePath(csv);
    // Asking twice must not raise the number; it counts changes of the file, not queries.
    EXPECT_EQ(converter.templateEditorHost().csvContentGeneration(), 1u);
    EXPECT_EQ(converter.templateEditorHost().csvContentGeneration(), 1u);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The bytes stay the same and only the modification time moves, which is enough to count as
    // new content. A shift of 90 seconds is far beyond the time resolution of a file system, so
    // the change cannot be missed.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(90), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(converter.templateEditorHost().csvContentGeneration(), 2u);
    EXPECT_EQ(converter.templateEditorHost().editRenderContext().csvContentGeneration, 2u);
}

TEST_F(TemplatesTest, EditorSwitchedOffRefusesItsOperations)
{
    ASSERT_TRUE(converter.loadDocument(write("card.svg", svgDrawing())));
    // Switched off only after a document is loaded, so the refusals below cannot come from a
    // missing document.
    converter.templateEditorHost().setAvailable(false);
    rv::test::MessageCapture log;
    // Starts with text in it to show that a refusal overwrites what the caller passed in.
    QString error = "stale";
    EXPECT_FALSE(converter.templateEditorHost().applyTemplate(0, rv::tmpl::TemplateModel {}, &error));
    EXPECT_EQ(error, "The Template Editor is not available in this build.");
    EXPECT_TRUE(log.contains("applyTemplate: refused: The Template Editor is not available in this build."));
    EXPECT_FALSE(converter.hasEffectiveSource(0));

    const QString target = folder.filePath("out.svg");
    EXPECT_FALSE(converter.saveTemplateAsSvg(0, target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(
        log.contains("saveTemplateAsSvg: refused: the Template Editor is not available in this build"));
    // Has settings but no document, so the switched-off editor is the only reason left for
    // loadBlankTemplate to refuse.
    svgConverter empty(&live);
    empty.setSettings(&settings);
    empty.templateEditorHost().setAvailable(false);
    EXPECT_FALSE(empty.loadBlankTemplate());
}

TEST_F(TemplatesTest, BlankTemplateIsAPageOfThePaperInTheUsersOwnFolder)
{
    settings.setPaperX(210.0f);
    settings.setPaperY(297.0f);
    const QString path = QDir(rv::document::privateTempFolder()).filePath("New template.svg");
    // A file of the same name already lies there and is not valid SVG, so loading succeeds only if
    // the blank page replaces it.
    rv::test::writeFileBytes(path, "left over from an earlier run");
    ASSERT_TRUE(converter.loadBlankTemplate());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(converter.inputFile()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);

    TemplateOpenInfo info;
    // Reading the template back shows that the page got the paper size from the settings, 210 by
    // 297, and holds no boxes or objects.
    const std::optional<rv::tmpl::TemplateModel> model = converter.templateEditorHost().templateFor(0, &info);
    ASSERT_TRUE(model) << info.importError.toStdString();
    EXPECT_NEAR(model->page.widthMm, 210.0, 1e-9);
    EXPECT_NEAR(model->page.heightMm, 297.0, 1e-9);
    EXPECT_TRUE(model->boxes.empty());
    EXPECT_TRUE(model->objects.empty());
    EXPECT_FALSE(converter.loadBlankTemplate()) << "a document is loaded now";
}

TEST_F(TemplatesTest, EffectiveSourceRefusalsChangeNothing)
{
    // Two conditions are checked before the content of the source: bare has no settings, while the
    // fixture's converter has settings but no document yet. The messages tell the two apart.
    svgConverter bare(&live);
    QString error;
    EXPECT_FALSE(bare.applyEffectiveSource(0, QString::fromUtf8(svgDrawing()), &error));
    EXPECT_EQ(error, "Settings are not available.");
    EXPECT_FALSE(converter.applyEffectiveSource(0, QString::fromUtf8(svgDrawing()), &error));
    EXPECT_EQ(error, "No document is open.");

    ASSERT_TRUE(converter.loadDocument(write("card.svg", svgDrawing())));
    struct Case
    {
        int index;
        QString svg;
        QString message;
    };
    // The index counts from 0 but the message from 1, so index 4 is reported as document 5. The
    // third source closes svg while g is still open; its expected text stops after the line
    // number, which is why the messages are compared by their start.
    const Case cases[] = {
        {0, "", "The template is empty."},
        {0, "<html><body/></html>", "The template is not an SVG document."},
        {0, "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", "The template is not valid SVG (line 1: "},
        {4, QString::fromUtf8(svgDrawing()), "There is no document 5 to apply the template to."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A new capture for each case keeps the message of an earlier one from satisfying the
        // check.
        rv::test::MessageCapture log;
        EXPECT_FALSE(converter.applyEffectiveSource(c.index, c.svg, &error));
        EXPECT_TRUE(error.startsWith(c.message)) << error.toStdString();
        EXPECT_TRUE(log.contains("applyEffectiveSource: refused: " + c.message));
        EXPECT_FALSE(converter.hasEffectiveSource(0));
    }
}

TEST_F(TemplatesTest, EffectiveSourceRedrawsTheActivePageAndTemplatesFollowTheDocument)
{
    ASSERT_TRUE(converter.loadDocument(write("card.svg", svgDrawing(100, 50, "#ff0000"))));
    const QString docId = converter.currentDocId();
    // Kept for two comparisons: the keys must differ once the blue drawing is applied and match
    // again after the reload, since applying leaves the file on disk as it was.
    const QStringList redKeys = converter.camodel()->keys();
    QSignalSpy applied(&converter, &svgConverter::effectiveSourceApplied);
    QString error;
    ASSERT_TRUE(converter.applyEffectiveSource(0, QString::fromUtf8(svgDrawing(100, 50, "#0000ff")), &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).toString(), docId);
    EXPECT_TRUE(converter.hasEffectiveSource(0));
    EXPECT_EQ(ControllerConcerns::context(converter).sourceKind(), 2);
    EXPECT_NE(converter.camodel()->keys(), redKeys);

    QSignalSpy hasTemplate(&converter, &svgConverter::activeDocumentHasTemplateChanged);
    // An empty document id must be ignored. The spy already listens, so the count of 1 further
    // down also shows that this call sent no signal.
    converter.documentTemplates().restore(QString(), rv::tmpl::TemplateModel {});
    EXPECT_FALSE(converter.activeDocumentHasTemplate());
    rv::tmpl::TemplateModel model;
    model.revision = 7;
    // The model is filed under the id given here, and its own docId, left unset above, is filled
    // in from it. The revision 7 is kept as it is and does not start over.
    converter.documentTemplates().restore(docId, model);
    EXPECT_TRUE(converter.activeDocumentHasTemplate());
    EXPECT_EQ(hasTemplate.count(), 1);
    EXPECT_EQ(converter.documentTemplates().models().at(docId).docId, docId.toStdString());
    EXPECT_EQ(converter.documentTemplates().revision(docId), 7u);
    EXPECT_TRUE(converter.hasAppliedTemplate(0));
    EXPECT_TRUE(converter.anyHasAppliedTemplate());

    // No open page has this id, so pruning removes exactly this model and leaves the one of the
    // active page.
    converter.documentTemplates().restore("gone-document", model);
    EXPECT_EQ(converter.pruneOrphanTemplateModels(), 1);
    EXPECT_TRUE(converter.activeHasAppliedTemplate());

    // A reload reads the file again: no effective source, no template.
    ASSERT_TRUE(converter.documentReload().replace({{0, converter.loadedFileString(), false}}).ok);
    EXPECT_FALSE(converter.hasEffectiveSource(0));
    EXPECT_FALSE(converter.activeDocumentHasTemplate());
    EXPECT_EQ(converter.camodel()->keys(), redKeys);
}

}  // namespace

// No document is loaded here, so there is no id under which a model could be filed. The refusal is
// both returned in error and logged, and saving refuses as well without leaving a file behind.
TEST_F(TemplatesTest, ApplyingNeedsADocumentIdentity)
{
    rv::test::MessageCapture log;
    QString error;
    EXPECT_FALSE(converter.templateEditorHost().applyTemplate(0, rv::tmpl::TemplateModel {}, &error));
    EXPECT_EQ(error, "The document has no identity to apply a template to.");
    EXPECT_TRUE(log.contains("applyTemplate: refused: The document has no identity to apply a template to."));
    EXPECT_FALSE(converter.saveTemplateAsSvg(0, folder.filePath("out.svg")));
    EXPECT_FALSE(QFile::exists(folder.filePath("out.svg")));
}
