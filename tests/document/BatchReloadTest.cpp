// Reloading a file batch from disk, and effective sources on its pages.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "TextDocumentFixture.h"
#include "document/CollectionModelManager.h"
#include "rvtest/QtPrinters.h"

using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Each page is drawn in a single colour of its own, so the colour keys in camodel() tell which
// page is shown and whether its content is the old or the new one.
class BatchReloadTest : public TextDocumentFixture
{
protected:
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        settings.setTextOverflow(0);
        settings.setIllustratorDpiMode(0);
    }
    // Three pages in red, green and blue, the second one active.
    void openThree()
    {
        paths = {write("a.svg", svgDrawing(100, 50, "#ff0000")),
            write("b.svg", svgDrawing(100, 50, "#00ff00")), write("c.svg", svgDrawing(100, 50, "#0000ff"))};
        // An ASSERT in a helper returns from the helper only: if the load fails, the calling test
        // goes on with ids still empty.
        ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
        ASSERT_EQ(converter.fileCount(), 3);
        converter.setActiveFileIndex(1);
        ASSERT_EQ(converter.activeFileIndex(), 1);
        for (const auto &page : converter.pages())
            ids << page->docId;
    }
    QStringList pageIds() const
    {
        QStringList list;
        for (const auto &page : converter.pages())
            list << page->docId;
        return list;
    }
    QStringList paths;
    QStringList ids;
};

TEST_F(BatchReloadTest, AllPagesAreReadAgainInPlace)
{
    openThree();
    // The changed file belongs to the active page, so the new colour must show without switching
    // pages.
    rv::test::writeFileBytes(paths[1], svgDrawing(100, 50, "#ffff00"));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    EXPECT_TRUE(converter.canReloadAllFromDisk());
    converter.reloadAllFiles();
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(converter.fileCount(), 3);
    EXPECT_EQ(converter.activeFileIndex(), 1);
    // Equal ids in equal order show that the reload refills the existing pages instead of putting
    // new ones in their place.
    EXPECT_EQ(pageIds(), ids);
    // The whole list is compared, so a leftover 00FF00 from the first load would fail here too.
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"FFFF00"});
}

TEST_F(BatchReloadTest, APlaceholderPageIsLeftOutAndPagesAreReadOneByOne)
{
    openThree();
    converter.setSnapshotPlaceholder(2, true);
    EXPECT_FALSE(converter.canReloadFromDisk(2));
    // Page 0 is not the active one, so its new colour can be seen only after the switch further
    // down.
    rv::test::writeFileBytes(paths[0], svgDrawing(100, 50, "#ffff00"));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    converter.reloadAllFiles();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(converter.activeFileIndex(), 1);
    EXPECT_EQ(pageIds(), ids);
    converter.setActiveFileIndex(0);
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"FFFF00"});
}

TEST_F(BatchReloadTest, EffectiveSourceOnAnotherPageWaitsUntilItIsShown)
{
    openThree();
    // Taken before the change, as the state the active page has to keep.
    const QStringList shown = converter.camodel()->keys();
    QString error;
    ASSERT_TRUE(converter.applyEffectiveSource(2, QString::fromUtf8(svgDrawing(100, 50, "#ff00ff")), &error))
        << error.toStdString();
    EXPECT_TRUE(converter.hasEffectiveSource(2));
    EXPECT_FALSE(converter.hasEffectiveSource(1));
    // An empty state and no cache path mean the new source is stored but page 2 has not been drawn
    // from it yet.
    const PageSnapshot &third = *converter.pages()[2];
    EXPECT_EQ(third.state, PageSnapshot::Empty);
    EXPECT_TRUE(third.cacheFilePath.isEmpty());
    EXPECT_EQ(third.documentKind, 2);
    EXPECT_EQ(converter.camodel()->keys(), shown) << "the active page is not drawn again";

    // Activating the page is what draws it, now from the magenta source instead of the blue file.
    converter.setActiveFileIndex(2);
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"FF00FF"});
}

}  // namespace
