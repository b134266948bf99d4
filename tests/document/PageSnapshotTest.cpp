/*
 * Checks the life of a bare PageSnapshot: the identity it takes from a counter kept per process,
 * the values it starts with, the cache file it removes when destroyed and what
 * releaseLoadedContent clears. The snapshots are built directly, with no controller around them,
 * and the files they name lie in a temporary folder.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SessionFolderHelpers.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgImage.h"

using rv::document::PageSnapshot;

namespace {

TEST(PageSnapshot, IdentitiesCountUpFromOneAndAreNeverReused)
{
    // Counted per process from 0; ctest runs each test in a process of its own.
    const std::int32_t before = PageSnapshot::lastContextId();
    auto first = std::make_unique<PageSnapshot>();
    EXPECT_EQ(first->contextId, before + 1);
    if (before == 0)
        EXPECT_EQ(first->contextId, 1);
    // Freed before the second page is made: a counter that handed ids back would give before + 1
    // again, not before + 2.
    first.reset();
    PageSnapshot second;
    EXPECT_EQ(second.contextId, before + 2);
}

TEST(PageSnapshot, DefaultsAreAnEmptyPage)
{
    const PageSnapshot page;
    EXPECT_EQ(page.scale, 1.0f);
    EXPECT_EQ(page.rotation, 0);
    EXPECT_EQ(page.mergeRowNumber, -1);
    EXPECT_EQ(page.flowStartWord, -1);
    EXPECT_EQ(page.state, PageSnapshot::Empty);
    EXPECT_TRUE(page.cacheFilePath.isEmpty());
    EXPECT_FALSE(page.grouping);
    EXPECT_FALSE(page.image);
    EXPECT_FALSE(page.changed || page.placeholder || page.resolved || page.unmergedPreview);
}

TEST(PageSnapshot, DestructionRemovesAnExistingCacheFileOnly)
{
    QTemporaryDir folder;
    const QString cache = folder.path() + QStringLiteral("/snapshot_0.bin");
    ASSERT_TRUE(rv::test::touchFile(cache));
    {
        // The inner scope ends the page's life, so its destructor has run before the file is
        // looked for.
        PageSnapshot page;
        page.cacheFilePath = cache;
    }
    EXPECT_FALSE(QFile::exists(cache));

    // A folder of that name is not a cache file.
    const QString folderNamed = folder.path() + QStringLiteral("/snapshot_1.bin");
    ASSERT_TRUE(rv::test::touchFile(folderNamed + QStringLiteral("/inner")));
    {
        PageSnapshot page;
        page.cacheFilePath = folderNamed;
        // Names a file that never existed, so its destructor has nothing to remove.
        PageSnapshot gone;
        gone.cacheFilePath = folder.path() + QStringLiteral("/missing.bin");
    }
    EXPECT_TRUE(QFile::exists(folderNamed + QStringLiteral("/inner")));
}

TEST(PageSnapshot, ReleasingContentKeepsTheGroupingObject)
{
    PageSnapshot page;
    page.image = std::make_shared<rvsvgcore::NSVGimage>();
    page.shapes.push_back(nullptr);
    page.grouping = std::make_unique<rv::renderer::BezierGrouping>();
    page.grouping->colorIndexByKey.insert(1u, 0);
    page.grouping->colorCount = 1;
    // Kept to compare afterwards: the grouping must be emptied in place, not replaced by a fresh
    // object.
    rv::renderer::BezierGrouping *grouping = page.grouping.get();

    page.releaseLoadedContent();

    EXPECT_FALSE(page.image);
    EXPECT_TRUE(page.shapes.empty());
    EXPECT_EQ(page.grouping.get(), grouping);
    EXPECT_TRUE(grouping->colorIndexByKey.isEmpty());
    EXPECT_EQ(grouping->colorCount, 0);
}

}  // namespace
