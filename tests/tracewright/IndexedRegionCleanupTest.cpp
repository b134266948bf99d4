/*
 * Runs region cleanup functions on tiny pictures typed as rows of letters and checks what becomes
 * of single pixels or of the whole picture. fromRows turns the letters into an Image, at reads one
 * pixel of a result, and sameRgb tells whether a call left the picture as it was, alpha aside.
 * Several cases sit on both sides of a limit, such as a minimum area or a share of neighbours, so
 * a changed comparison shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "tracewright/image/IndexedRegionCleanup.h"

using namespace tracewright;

namespace {

const Color kA {200, 0, 0, 255};
const Color kB {0, 0, 200, 255};
const Color kC {0, 150, 0, 255};

// Rows of letters: 'a', 'b', 'c' for the three colours above, 'd' for a
// colour close to 'a'.
Image fromRows(const std::vector<std::string> &rows)
{
    // The first row sets the width, so there must be at least one row and all rows need the same
    // length; otherwise the pixel count no longer equals width times height.
    Image image;
    image.height = static_cast<int32_t>(rows.size());
    image.width = static_cast<int32_t>(rows.front().size());
    for (const std::string &row : rows) {
        for (char ch : row) {
            switch (ch) {
            case 'a':
                image.pixels.push_back(kA);
                break;
            case 'b':
                image.pixels.push_back(kB);
                break;
            case 'c':
                image.pixels.push_back(kC);
                break;
            default:
                image.pixels.push_back({201, 1, 0, 100});
                break;
            }
        }
    }
    return image;
}

Color at(const Image &image, int x, int y)
{
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

bool sameRgb(const Image &a, const Image &b)
{
    // Counts pixels only; width and height are not compared, so use it for pictures of the same
    // shape.
    if (a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i].r != b.pixels[i].r || a.pixels[i].g != b.pixels[i].g
            || a.pixels[i].b != b.pixels[i].b)
            return false;
    }
    return true;
}

}  // namespace

TEST(IndexedRegionCleanup, RegionsAreFourConnected)
{
    const auto single = find_color_regions(fromRows({"a"}));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].touches_border);
    EXPECT_EQ(single[0].area, 1.0);

    // Regions come in the order in which a row by row scan meets their first pixel: a at 0, b at
    // 1, the inner a at 5. The two a's leave 16 − 2 = 14 pixels for b.
    const auto regions = find_color_regions(fromRows({"abbb", "babb", "bbbb", "bbbb"}));
    ASSERT_EQ(regions.size(), 3u);  // the diagonal a's stay apart
    EXPECT_EQ(regions[1].color, kB);
    EXPECT_EQ(regions[1].area, 14.0);
    EXPECT_EQ(regions[2].pixels, std::vector<int> {5});
    EXPECT_FALSE(regions[2].touches_border);
    EXPECT_EQ(regions[1].pixels.front(), 1);
    EXPECT_EQ(regions[1].pixels[1], 2);  // breadth first: right of the seed, then below it
    // From 2 the search meets 3 on its right before 6 below it; 5, under the seed, is an a and
    // stays out.
    EXPECT_EQ(regions[1].pixels[2], 3);
    EXPECT_TRUE(find_color_regions(Image {}).empty());
}

TEST(IndexedRegionCleanup, SmallAndNarrowRegionsDissolveIntoTheirSurroundings)
{
    const Image island = fromRows({"bbbb", "bddb", "bddb", "bbbb"});
    const Image small = remove_small_regions(island, 5);
    EXPECT_EQ(at(small, 1, 1), kB);  // enclosed: takes the surrounding colour with alpha 255
    EXPECT_TRUE(sameRgb(remove_small_regions(island, 4), island));  // area exactly the minimum survives

    const Image line = fromRows({"bbbbbb", "aaaaaa", "bbbbbb", "bbbbbb"});
    const Image narrow = remove_narrow_regions(line, 2);
    EXPECT_EQ(at(narrow, 3, 1), kB);
    EXPECT_TRUE(sameRgb(remove_narrow_regions(fromRows({"aa", "aa"}), 2), fromRows({"aa", "aa"})));
}

TEST(IndexedRegionCleanup, SimilarNeighboursMergeIntoTheFirstRegion)
{
    // d is so close to a that a distance limit of 5 joins them, while 0.1 is too strict even for
    // that; b and c are far from both.
    const Image image = fromRows({"aadb", "aadb", "cccb"});
    const Image merged = merge_similar_regions(image, 5.0);
    EXPECT_EQ(at(merged, 2, 0), kA);
    EXPECT_EQ(at(merged, 3, 0), kB);
    EXPECT_TRUE(sameRgb(merge_similar_regions(image, 0.1), image));
}

TEST(IndexedRegionCleanup, MorphologyMovesBoundariesByOneStep)
{
    const Image image = fromRows({"aabbbb", "aabbbb", "aabbbb"});
    EXPECT_TRUE(sameRgb(morphological_operation(image, static_cast<MorphOperation>(4), 3), image));
    const Image eroded = morphological_operation(image, MorphOperation::Erode, 3);
    // Erode: each pixel with a differing window pixel takes the first one met.
    EXPECT_EQ(at(eroded, 1, 1), kB);
    EXPECT_EQ(at(eroded, 2, 1), kA);
    EXPECT_EQ(at(eroded, 0, 1), kA);
    // Dilate: the majority of the window.
    const Image dilated = morphological_operation(fromRows({"bbb", "bab", "bbb"}), MorphOperation::Dilate, 3);
    EXPECT_EQ(at(dilated, 1, 1), kB);
    EXPECT_TRUE(sameRgb(smooth_region_boundaries(fromRows({"bbbb", "bbbb"}), 3), fromRows({"bbbb", "bbbb"})));
}

TEST(IndexedRegionCleanup, FillGapsNeedsMoreThanSeventyPercent)
{
    const Image lone = fromRows({"bbb", "bab", "bbb"});
    EXPECT_EQ(at(fill_gaps(lone, 1), 1, 1), kB);  // 8 > 0.7 × 8
    const Image split = fromRows({"bbb", "bcb", "aaa"});  // 5 to 3
    // 0.7 × 8 is 5.6, so the 5 b's fall short and the centre keeps its colour.
    EXPECT_EQ(at(fill_gaps(split, 1), 1, 1), kC);
    EXPECT_TRUE(sameRgb(fill_gaps(lone, -1), lone));
    // A corner has 2 of the other colour among its 3 neighbours in the picture, under 0.7 × 3 =
    // 2.1.
    EXPECT_TRUE(sameRgb(fill_gaps(fromRows({"ab", "ba"}), 1), fromRows({"ab", "ba"})));
}

TEST(IndexedRegionCleanup, UnusedPaletteColoursTakeTheSmallestRegions)
{
    const Image image = fromRows({"bbbbbb", "bbabbb", "bbbbba"});
    const Palette palette {{kA, kB, kC}};
    // kC has no pixel here, yet with 1 as the last argument the picture is left alone.
    EXPECT_TRUE(sameRgb(ensure_palette_utilization(image, palette, 1), image));
    EXPECT_TRUE(sameRgb(ensure_palette_utilization(image, Palette {}, 5), image));
    const Image used = ensure_palette_utilization(image, palette, 3);
    // a (2 pixels) and c (none) are under-used; the two one-pixel regions take them in order.
    EXPECT_EQ(at(used, 2, 1), kA);
    EXPECT_EQ(at(used, 5, 2), kC);
    EXPECT_EQ(at(used, 0, 0), kB);
}

TEST(IndexedRegionCleanup, TopologicalCleanRemovesSpecks)
{
    // Colour a occurs as a single speck at (4, 2) and as a block of 40 pixels; only the speck may
    // go, so the decision is by region and not by colour.
    Image image = fromRows({"bbbbbbbbbb", "bbbbbbbbbb", "bbbbabbbbb", "bbbbbbbbbb", "aaaaaaaaaa",
        "aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa"});
    const Image clean = clean_regions_topological(image, Palette {{kA, kB}}, RegionProcessingConfig());
    EXPECT_EQ(at(clean, 4, 2), kB);
    EXPECT_EQ(at(clean, 4, 6), kA);
}

TEST(IndexedRegionCleanup, EdgeStrengthAndVisualization)
{
    const Image uniform = fromRows({"bbbb", "bbbb", "bbbb"});
    for (const Color &c : compute_edge_strength(uniform, {}).pixels)
        EXPECT_EQ(c, (Color {0, 0, 0, 255}));
    const Image edges = compute_edge_strength(fromRows({"aabb", "aabb", "aabb"}), {10.0});
    EXPECT_GT(at(edges, 1, 1).r, 0);
    EXPECT_EQ(at(edges, 1, 1).a, 255);
    EXPECT_EQ(at(edges, 0, 1), (Color {0, 0, 0, 255}));

    RegionInfo region;
    // In a 2 × 2 picture 0 and 3 are opposite corners; 99 and −1 lie outside and have to be
    // skipped, not written.
    region.pixels = {0, 3, 99, -1};
    const Image picture = create_region_visualization({region}, 2, 2);
    EXPECT_EQ(at(picture, 0, 0), at(picture, 1, 1));
    EXPECT_NE(at(picture, 0, 0), (Color {0, 0, 0, 255}));
    EXPECT_EQ(at(picture, 1, 0), (Color {0, 0, 0, 255}));
}
