#include "SvgTestSupport.h"

#include "gcodecore/svg/SvgParseContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <thread>

using namespace svgtest;
using rvsvgcore::svgparse::ParseArenaScope;

namespace {

bool zeroed(const void *block, size_t bytes)
{
    const auto *byte = static_cast<const unsigned char *>(block);
    for (size_t i = 0; i < bytes; ++i) {
        if (byte[i] != 0)
            return false;
    }
    return true;
}

}  // namespace

// Small and large blocks, past several chunk sizes: each zeroed, aligned and
// apart from the others.
TEST(SvgRecordArena, BlocksAreZeroedAlignedAndDisjoint)
{
    rvsvgcore::NSVGrecordArena arena;
    const size_t sizes[] = {1, 7, 48, 64, 3000, 5000, 100'000, 2'000'000, 16};
    for (int round = 0; round < 200; ++round) {
        for (const size_t bytes : sizes) {
            SCOPED_TRACE(bytes);
            auto *block = static_cast<unsigned char *>(arena.allocate(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void *), 0u);
            ASSERT_TRUE(zeroed(block, bytes));
            // Marked, so a later block that overlapped it would not be zero.
            std::fill(block, block + bytes, 0xAB);
        }
    }
}

// Chunks are not cleared when made, each block is as it is handed out: an
// arena that gets back the memory an earlier one filled (the heap reuses
// it) still hands out zeroed blocks, also from the chunks a helper thread
// makes ready ahead once the records run to megabytes, and from those the
// arena makes itself when no helper may (on one or two cores).
TEST(SvgRecordArena, BlocksAreZeroedWhereEarlierRecordsLay)
{
    constexpr size_t kTotal = 24u << 20;
    const size_t sizes[] = {48, 272, 3000, 100'000, 24};
    const auto fillArena = [&sizes](bool prepareAhead) {
        rvsvgcore::NSVGrecordArena arena;
        if (!prepareAhead)
            arena.prepareNothingAhead();
        size_t dirtyBlocks = 0;
        for (size_t total = 0; total < kTotal;) {
            for (const size_t bytes : sizes) {
                auto *block = static_cast<unsigned char *>(arena.allocate(bytes));
                if (!block)
                    return size_t(-1);
                if (!zeroed(block, bytes))
                    ++dirtyBlocks;
                std::fill(block, block + bytes, 0xCD);
                total += bytes;
            }
        }
        return dirtyBlocks;
    };
    for (const bool prepareAhead : {true, false}) {
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(fillArena(prepareAhead), 0u) << "round " << round << (prepareAhead ? "" : ", nothing ahead");
    }
}

// Records made by a parse are the image's; records made outside a parse,
// before, after, or on another thread while a parse runs, are heap records.
TEST(SvgRecordArena, OnlyTheParseItselfAllocatesFromTheImage)
{
    rvsvgcore::NSVGshape *before = rvsvgcore::nsvgAllocShape();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->arenaMade, 0);

    const ImagePtr image = parseBody(R"(<path d="M0 0 L10 10 M20 20 L30 30"/><rect width="5" height="5"/>)");
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->arena);
    for (const rvsvgcore::NSVGshape *shape : shapesOf(*image)) {
        EXPECT_EQ(shape->arenaMade, 1);
        for (const rvsvgcore::NSVGpath *path : pathsOf(*shape))
            EXPECT_EQ(path->arenaMade, 1);
    }

    rvsvgcore::NSVGshape *after = rvsvgcore::nsvgAllocShape();
    rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(4);
    rvsvgcore::NSVGgradient *gradient = rvsvgcore::nsvgAllocGradient(3);
    ASSERT_TRUE(after && path && gradient);
    EXPECT_EQ(after->arenaMade, 0);
    EXPECT_EQ(path->arenaMade, 0);
    EXPECT_EQ(gradient->arenaMade, 0);
    EXPECT_EQ(gradient->nstops, 3);
    EXPECT_EQ(path->pts, reinterpret_cast<float *>(path + 1));
    rvsvgcore::nsvgFreePaths(path);
    std::free(gradient);
    rvsvgcore::nsvgFreeShape(after);
    rvsvgcore::nsvgFreeShape(before);

    rvsvgcore::NSVGrecordArena arena;
    const ParseArenaScope scope(&arena);
    rvsvgcore::NSVGshape *mine = rvsvgcore::nsvgAllocShape();
    uint8_t otherThreadMade = 2;
    std::thread([&otherThreadMade] {
        rvsvgcore::NSVGshape *other = rvsvgcore::nsvgAllocShape();
        otherThreadMade = other->arenaMade;
        rvsvgcore::nsvgFreeShape(other);
    }).join();
    EXPECT_EQ(mine->arenaMade, 1);
    EXPECT_EQ(otherThreadMade, 0);
}

// A parse inside a parse (the page clip parses again) gives the outer one its
// arena back; a parse of bad text leaves no arena behind.
TEST(SvgRecordArena, ScopesNestAndEveryParseRestoresThePrevious)
{
    rvsvgcore::NSVGrecordArena outer;
    {
        const ParseArenaScope scope(&outer);
        EXPECT_EQ(parseBody(R"(<path d="M0 0 L1 1"/>)")->shapes->arenaMade, 1);
        EXPECT_TRUE(parse("<svg><path d='M0 0 L"));
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        EXPECT_EQ(shape->arenaMade, 1);
        rvsvgcore::nsvgFreeShape(shape);
    }
    EXPECT_TRUE(parse("not svg at all <<<"));
    rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
    EXPECT_EQ(shape->arenaMade, 0);
    rvsvgcore::nsvgFreeShape(shape);
}

// The page clip and the snapshot codec mix both kinds in one image: heap
// paths on parsed shapes, parsed shapes unlinked and freed singly, heap
// shapes appended. The one nsvgDelete frees what is on the heap.
TEST(SvgRecordArena, ImagesHoldingBothKindsAreFreedByDelete)
{
    ImagePtr image = parseBody(R"(<path d="M0 0 L10 10 M20 20 L30 30"/><path d="M1 1 L2 2"/>)");
    ASSERT_TRUE(image);
    rvsvgcore::NSVGshape *first = image->shapes;
    ASSERT_TRUE(first && first->next);

    rvsvgcore::NSVGpath *replaced = first->paths->next;
    first->paths->next = nullptr;
    rvsvgcore::nsvgFreePaths(replaced);
    rvsvgcore::NSVGpath *heapPath = rvsvgcore::nsvgAllocPath(4);
    first->paths->next = heapPath;

    rvsvgcore::NSVGshape *second = first->next;
    first->next = nullptr;
    rvsvgcore::nsvgFreeShape(second);

    rvsvgcore::NSVGshape *heapShape = rvsvgcore::nsvgAllocShape();
    heapShape->paths = rvsvgcore::nsvgAllocPath(7);
    heapShape->stroke.type = rvsvgcore::NSVG_PAINT_LINEAR_GRADIENT;
    heapShape->stroke.gradient = rvsvgcore::nsvgAllocGradient(2);
    heapShape->prev = first;
    first->next = heapShape;

    EXPECT_EQ(first->paths->arenaMade, 1);
    EXPECT_EQ(first->paths->next->arenaMade, 0);
    image.reset();
}

// Shapes in runs of shared keys, keys coming back later and use copies: the
// sets hold every key once, whatever the order they came in.
TEST(SvgRecordArena, KeySetsHoldEveryKeyOfTheShapesOnce)
{
    const ImagePtr image = parseBody(R"(<defs><path id="a" d="M0 0 L1 1" stroke="#00ff00"/></defs>)"
                                     R"(<path d="M0 0 L1 1" stroke="#0000ff"/>)"
                                     R"(<path d="M0 0 L1 1" stroke="#0000ff"/>)"
                                     R"(<g><path d="M0 0 L1 1" stroke="#ff0000"/></g>)"
                                     R"(<path d="M0 0 L1 1" stroke="#0000ff"/>)"
                                     R"(<use href="#a"/>)");
    ASSERT_TRUE(image);
    std::set<int32_t> colours;
    std::set<int32_t> groups;
    std::set<int32_t> layers;
    for (const rvsvgcore::NSVGshape *shape : shapesOf(*image)) {
        colours.insert(static_cast<int32_t>(shape->stroke.color));
        groups.insert(shape->groupNumber);
        layers.insert(shape->layerId);
    }
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(*image->strokeColors, colours);
    EXPECT_EQ(*image->groupNumbers, groups);
    EXPECT_EQ(*image->layerIds, layers);
}
