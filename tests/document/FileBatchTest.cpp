// Several files opened at once: one page per file, the first shown, the
// others parsed for their keys and sizes only.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "TextDocumentFixture.h"
#include "document/FileBatch.h"
#include "document/LayoutHistory.h"

using rv::document::FileBatch;
using rv::document::LayoutHistory;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Width and height have no unit, so the physical size depends on the DPI assumed: 72 pixels are
// one inch at 72 DPI and three quarters of an inch at 96.
QByteArray pixelSizedDrawing()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 72 72\">"
           "<path d=\"M0 0 L72 72\" stroke=\"#000\"/></svg>";
}

// A drawing with n strokes of distinct colours.
QByteArray manyColours(int n)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                     "viewBox=\"0 0 100 100\">";
    // The colour is the stroke's number as six hex digits, so stroke 1 is #000001 and stroke 130
    // is #000082. The height wraps at 100 to stay inside the view box: stroke 130 lies at y 30.
    for (int i = 1; i <= n; ++i)
        svg += QStringLiteral("<path d=\"M0 %1 L50 %1\" stroke=\"#%2\"/>")
                   .arg(i % 100)
                   .arg(i, 6, 16, QLatin1Char('0'))
                   .toUtf8();
    return svg + "</svg>";
}

class FileBatchTest : public TextDocumentFixture
{
protected:
    // The base fixture is set up first, so the values here have the last word. The 300 by 300
    // paper is larger than the drawings whose fit is tested, and tests about overflow or DPI set
    // their own mode on top.
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        settings.setTextOverflow(0);
        settings.setIllustratorDpiMode(0);
        settings.setPaperX(300);
        settings.setPaperY(300);
    }
    // Names start again at d0.svg on each call, so a path says where a drawing stood in the list,
    // not which call made it.
    QStringList drawings(const QList<QPair<int, int>> &sizes)
    {
        QStringList paths;
        for (int i = 0; i < sizes.size(); ++i)
            paths << write(QStringLiteral("d%1.svg").arg(i), svgDrawing(sizes[i].first, sizes[i].second));
        return paths;
    }
    LayoutHistory &history() { return *converter.layoutHistory(); }
};

TEST_F(FileBatchTest, ThreeFilesWithOneUnreadable)
{
    // A history from before the batch must not survive it.
    ASSERT_TRUE(converter.loadDocument(write("before.svg", svgDrawing())));
    // The rotation leaves an undo step. Without it the check at the end, that nothing can be
    // undone, would pass on a history that was never filled.
    converter.userRotate(1);
    ASSERT_TRUE(history().canUndo());

    const QString first = write("a.svg", svgDrawing(100, 50, "#ff0000"));
    const QString third = write("c.svg", svgDrawing(100, 50, "#00ff00"));
    QList<int> dropped;
    QSignalSpy opened(&converter, &svgConverter::newSvgOpened);
    ASSERT_TRUE(converter.loadDocuments(
        {first, folder.filePath("missing.svg"), third}, {}, {}, nullptr, nullptr, nullptr, &dropped));

    // Dropped positions count in the list that was passed in, not in the pages: the missing file
    // was entry 1, and c.svg, entry 2, has become page 1.
    EXPECT_EQ(dropped, QList<int> {1});
    EXPECT_EQ(converter.fileCount(), 2);
    EXPECT_EQ(converter.documentMode(), svgConverter::FileBatch);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(converter.loadedFileString(), first);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(converter.pages()[0]->state, PageSnapshot::Active);
    EXPECT_EQ(converter.pages()[1]->state, PageSnapshot::Empty);
    EXPECT_TRUE(converter.pages()[1]->image == nullptr) << "only page 0 keeps its geometry";
    // Keys are the colours in upper case without the number sign, so #00ff00 is looked up as
    // 00FF00. It comes from the page that was only parsed, which shows that its colours are known
    // before it is opened.
    EXPECT_TRUE(converter.knownKeysForFill().contains("00FF00"));
    EXPECT_TRUE(converter.knownKeysForFill().contains("FF0000"));
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(history().canRedo());
}

TEST_F(FileBatchTest, OnePathTakesTheSingleOpen)
{
    converter.loadDocuments(QStringList {QUrl::fromLocalFile(write("one.svg", svgDrawing())).toString()});
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
}

TEST_F(FileBatchTest, RefusalsAndNothingReadable)
{
    struct Case
    {
        const char *name;
        QStringList paths;
        // An empty message means that an error must be reported but its wording isn't compared.
        QString message;
    };
    const Case cases[] = {
        {"none readable", {folder.filePath("x.svg"), folder.filePath("y.svg")},
            "None of the selected files could be opened."},
        {"a CSV among them", {write("a.svg", svgDrawing()), write("rows.csv", csvRows(2))}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy error(&converter, &svgConverter::loadError);
        EXPECT_FALSE(converter.loadDocuments(c.paths, {}, {}));
        ASSERT_GE(error.count(), 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(error.last().at(0).toString(), c.message);
        EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
    }
}

TEST_F(FileBatchTest, PagesOfDifferentSizesEachGetTheirOwnFit)
{
    struct Case
    {
        QList<QPair<int, int>> sizes;
        bool mixed;
    };
    // Whole millimetres only in the drawing helper: 211 is more than 1 mm off, the half is made by hand.
    const QString nearlySame = write("near.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210.5mm\" height=\"297mm\" viewBox=\"0 0 210.5 "
        "297\">"
        "<path d=\"M10 10 L200 280\" stroke=\"#000\"/></svg>");
    // The first case has one size and gets near.svg as its second page, half a millimetre wider,
    // which still counts as the same size. The second case has the same sheet upright and lying,
    // which doesn't.
    for (const Case &c : {Case {{{210, 297}}, false}, Case {{{210, 297}, {297, 210}}, true}}) {
        SCOPED_TRACE(c.mixed);
        // Opening a batch writes the shown page's fit into the settings, so the placement is put
        // back before each case.
        settings.setSvgScale(1);
        settings.setSvgRotation(0);
        QStringList paths = drawings(c.sizes);
        if (!c.mixed)
            paths << nearlySame;
        QSignalSpy mixed(&converter, &svgConverter::mixedFileSizesDetected);
        ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
        EXPECT_EQ(mixed.count(), c.mixed ? 1 : 0);
        const PageSnapshot &second = *converter.pages()[1];
        if (c.mixed) {
            EXPECT_NE(second.scale, 1.0f) << "fitted to the paper";
            EXPECT_FLOAT_EQ(settings.svgScale(), converter.pages()[0]->scale)
                << "the shown page is its own fit";
        } else {
            EXPECT_FLOAT_EQ(second.scale, settings.svgScale()) << "the shared placement";
            EXPECT_EQ(second.rotation, settings.svgRotation());
        }
    }
}

// Opens the same two drawings in both orders, so each is fitted once as the shown page and once as
// the hidden one. The two fits of a drawing must be equal.
TEST_F(FileBatchTest, AHiddenPageIsFittedAsItWouldBeShown)
{
    // The fit of a page not shown must neither borrow from nor leave anything in the live placement.
    struct Fit
    {
        float scale, x, y;
        int rotation;
    };
    // The numbers are copied out of the page because the second open replaces the pages they came
    // from.
    const auto fitOf = [&](int index) {
        const PageSnapshot &page = *converter.pages()[std::size_t(index)];
        return Fit {page.scale, page.xOffset, page.yOffset, page.rotation};
    };
    // Offsets that no fit has set: a page that borrowed from the live placement would carry a
    // trace of them.
    settings.setSvgXoffset(7);
    settings.setSvgYoffset(9);
    const QStringList paths = drawings({{60, 200}, {280, 90}});
    ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
    const Fit shown = fitOf(0);
    const Fit hidden = fitOf(1);
    ASSERT_TRUE(converter.loadDocuments({paths[1], paths[0]}, {}, {}));
    // The order was reversed, so the drawing hidden as page 1 before is now page 0, and the one
    // shown before is now page 1.
    for (const auto &[before, after] : {std::pair {hidden, fitOf(0)}, std::pair {shown, fitOf(1)}}) {
        EXPECT_FLOAT_EQ(before.scale, after.scale);
        EXPECT_FLOAT_EQ(before.x, after.x);
        EXPECT_FLOAT_EQ(before.y, after.y);
        EXPECT_EQ(before.rotation, after.rotation);
    }
    EXPECT_FLOAT_EQ(settings.svgScale(), fitOf(0).scale);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), fitOf(0).x);
}

// Drawings sized in pixels are counted over the whole batch and told in one toast. The drawing in
// millimetres isn't counted, so three files with two in pixels give "2 documents", and one gives
// the singular.
TEST_F(FileBatchTest, UnaskedRescalesFrom72DpiAreToastedOnce)
{
    settings.setIllustratorDpiMode(2);
    struct Case
    {
        int pixelSized;
        QString toast;
    };
    const Case cases[] = {
        {2, "2 documents rescaled from 72 DPI. This can be turned off in Settings under Program Options."},
        {1, "1 document rescaled from 72 DPI. This can be turned off in Settings under Program Options."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixelSized);
        QStringList paths {write("mm.svg", svgDrawing())};
        for (int i = 0; i < c.pixelSized; ++i)
            paths << write(QStringLiteral("px%1.svg").arg(i), pixelSizedDrawing());
        QSignalSpy toast(&converter, &svgConverter::requestToast);
        ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
        ASSERT_EQ(toast.count(), 1);
        EXPECT_EQ(toast.first().at(0).toString(), c.toast);
    }
}

// Both cases start from overflow 4. A text file in the batch changes it to 2 and says so in a
// toast; a batch of drawings keeps 4 and must not show that toast.
TEST_F(FileBatchTest, MultiplePagesOverflowLeavesForATextBatch)
{
    struct Case
    {
        bool withText;
        int overflow;
    };
    for (const Case &c : {Case {true, 2}, Case {false, 4}}) {
        SCOPED_TRACE(c.withText);
        settings.setTextOverflow(4);
        QStringList paths {write("a.svg", svgDrawing())};
        paths << (c.withText ? write("note.txt", "Hello there") : write("b.svg", svgDrawing()));
        QSignalSpy toast(&converter, &svgConverter::requestToast);
        ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
        EXPECT_EQ(settings.textOverflow(), c.overflow);
        // Looks through all toasts, since the order and number of other messages don't matter
        // here.
        const bool toasted = std::any_of(toast.cbegin(), toast.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString()
                == "Opened file batch. Text overflow is set to: Scale text down only.";
        });
        EXPECT_EQ(toasted, c.withText);
    }
}

// The second drawing has 130 colours and the page keeps the first 100 in drawing order. The last
// one is a real colour and not a collective entry, and the page's width is still read although the
// keys stop.
TEST_F(FileBatchTest, KeysOfUnopenedPagesStopAtOneHundred)
{
    const QStringList paths {write("a.svg", svgDrawing()), write("many.svg", manyColours(130))};
    ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
    const QStringList colours = converter.collectionKeysForPage(1, 0);
    ASSERT_EQ(colours.size(), 100);
    EXPECT_EQ(colours.first(), "000001");
    EXPECT_FALSE(colours.last().startsWith("Other"));
    EXPECT_GT(converter.pages()[1]->loadedFileWidth, 99.0f);
}

// An entry whose file is gone is opened from the source stored under its document id. That needs
// the id in the set of entries without an original: without the set, or for an entry with no id,
// the answer is no.
TEST_F(FileBatchTest, EntryWithoutOriginalOpensFromItsComposedSource)
{
    const QString id = rv::document::DocumentPages::newDocumentId();
    const QHash<QString, QString> seeds {{id, QString::fromUtf8(svgDrawing(80, 40, "#0000ff"))}};
    const QSet<QString> withoutOriginal {id};
    EXPECT_TRUE(FileBatch::entryHasNoOriginal(1, {QString(), id}, &seeds, &withoutOriginal));
    EXPECT_FALSE(FileBatch::entryHasNoOriginal(1, {QString(), id}, &seeds, nullptr));
    EXPECT_FALSE(FileBatch::entryHasNoOriginal(0, {QString(), id}, &seeds, &withoutOriginal));

    const QString gone = folder.filePath("gone.svg");
    QSignalSpy missing(&converter, &svgConverter::originalSourceMissing);
    QList<int> dropped;
    ASSERT_TRUE(converter.loadDocuments({write("a.svg", svgDrawing()), gone}, {}, {QString(), id}, &seeds,
        &withoutOriginal, nullptr, &dropped));
    // The missing file isn't dropped, because its stored source takes its place. The signal tells
    // which entry lost its file and the path that was looked for.
    EXPECT_TRUE(dropped.isEmpty());
    ASSERT_EQ(missing.count(), 1);
    EXPECT_EQ(missing.first().at(0).toInt(), 1);
    EXPECT_EQ(missing.first().at(1).toString(), gone);
    EXPECT_EQ(converter.pages()[1]->documentKind, 2);
    EXPECT_TRUE(converter.collectionKeysForPage(1, 0).contains("0000FF"));
}

}  // namespace
