/*
 * Holds the path value types to their contract: defaults, copy and move behaviour, shared point
 * storage, and conversion between Path, DrawingPath and the byte buffer of PathEntity. One sample
 * path with non-default fields runs through the conversions, so that a field which is lost or kept
 * by mistake shows up. The buffer tests fix the byte layout and also feed in buffers whose segment
 * count disagrees with their length.
 */
#include <gtest/gtest.h>

#include "path/PathConversions.h"
#include "tracewright/path/DocumentMetadata.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

using namespace tracewright;

namespace {

// A width whose bits a lossy copy would change.
const double kOddWidth = std::bit_cast<double>(uint64_t {0x7FF8DEADBEEF0001});

// Sets fields to values other than their defaults, so a dropped field can be told from a kept one.
// The segments hold values that a detour through float or text could spoil, such as 5e-300 and
// -0.0.
Path sampleCurve()
{
    Path path;
    for (int i = 0; i < 5; ++i)
        path.points.push_back({double(i), double(-i)});
    for (int k = 0; k < 3; ++k) {
        const double o = 10.0 * k;
        path.segments.push_back({{o + 1.5, o + 2}, {o + 3, o - 4.25}, {o + 5e-300, o + 6}, {o + 7, -0.0}});
    }
    path.color = {12, 34, 56, 78};
    path.stroke_width = kOddWidth;
    path.metadata = {{"b", "2"}, {"a", "1"}};
    path.opacity = 0.25f;
    path.sort_color = {1, 2, 3, 4};
    path.has_sort_color = true;
    path.sort_order = -1;
    return path;
}

// Compares bit patterns because == can't do it here: kOddWidth is a NaN, which never equals
// itself, and -0.0 == 0.0 is true.
bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Builds a buffer whose count needn't match the bytes behind it. Those bytes are filled with their
// own index modulo 256, since the tests look only at how many segments come out.
std::vector<uint8_t> bufferClaiming(uint32_t count, std::size_t bytesAfterCount)
{
    std::vector<uint8_t> data(4 + bytesAfterCount, 0);
    std::memcpy(data.data(), &count, 4);  // little-endian host
    for (std::size_t i = 4; i < data.size(); ++i)
        data[i] = uint8_t(i);
    return data;
}

}  // namespace

// The two path types differ on purpose in what is checked here: a Path starts fully transparent
// with width 0, a DrawingPath opaque black with width 0.3.
TEST(PathModel, DefaultsOfTheValueTypes)
{
    const Path path;
    EXPECT_EQ(path.color, (Color {0, 0, 0, 0}));
    EXPECT_EQ(path.stroke_width, 0.0);
    EXPECT_EQ(path.opacity, 1.0f);
    EXPECT_FALSE(path.has_sort_color);
    EXPECT_EQ(path.sort_order, 0);

    const DrawingPath drawing;
    EXPECT_EQ(drawing.color, (Color {0, 0, 0, 255}));
    EXPECT_EQ(drawing.stroke_width, 0.3);
    EXPECT_FALSE(drawing.closed);

    const DocumentMetadata metadata;
    EXPECT_TRUE(metadata.title.empty());
    EXPECT_EQ(metadata.width_mm, 210.0);
    EXPECT_EQ(metadata.height_mm, 297.0);
    EXPECT_EQ(metadata.reserved, 0u);
    EXPECT_EQ(metadata.revision, 1u);
}

TEST(PathModel, CopyIsIndependentAndMoveTakesTheStorage)
{
    // std::vector moves its elements when it grows only if the move can't throw; a copyable type
    // would otherwise be copied each time.
    static_assert(std::is_nothrow_move_constructible_v<Path>);
    static_assert(std::is_nothrow_move_assignable_v<Path>);
    Path original = sampleCurve();
    Path copy = original;
    copy.points[0].x = 99;
    copy.metadata["a"] = "changed";
    EXPECT_EQ(original.points[0].x, 0.0);
    EXPECT_EQ(original.metadata["a"], "1");

    // Taken after the copy was changed, when the two lists no longer share storage, so the address
    // belongs to original alone.
    const Point *storage = original.points.data();
    Path moved = std::move(original);
    // The same address shows that the move handed the points over without copying them.
    EXPECT_EQ(moved.points.data(), storage);
    EXPECT_TRUE(original.points.empty());
    EXPECT_TRUE(original.metadata.empty());
}

// Copies hold one storage until one is changed: every way of changing a copy
// leaves the original as it was, and positions taken from the shared storage
// land where they point.
TEST(PathModel, CopiedPointsAreSharedUntilOneSideChanges)
{
    const std::vector<Point> start = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const struct
    {
        const char *what;
        void (*change)(PointList &);
        std::vector<Point> result;
    } cases[] = {
        {"element",
            [](PointList &p) {
                p[1] = {9, 9};
            },
            {{0, 0}, {9, 9}, {2, 2}, {3, 3}}},
        {"iterators", [](PointList &p) { std::reverse(p.begin(), p.end()); },
            {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {"push",
            [](PointList &p) {
                p.push_back({4, 4});
            },
            {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"insert at a shared position",
            [](PointList &p) {
                // as_const picks the read-only begin, which leaves the storage shared. The insert
                // therefore gets a position in storage that the list is about to leave, and must
                // carry the offset of 1 over to its own copy.
                p.insert(std::as_const(p).begin() + 1, Point {7, 7});
            },
            {{0, 0}, {7, 7}, {1, 1}, {2, 2}, {3, 3}}},
        {"erase a shared range",
            [](PointList &p) { p.erase(std::as_const(p).begin() + 1, std::as_const(p).begin() + 3); },
            {{0, 0}, {3, 3}}},
        {"resize", [](PointList &p) { p.resize(1); }, {{0, 0}}},
        {"clear", [](PointList &p) { p.clear(); }, {}},
        {"assign",
            [](PointList &p) {
                p = std::vector<Point> {{5, 5}};
            },
            {{5, 5}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PointList original = start;
        PointList copy = original;
        // Without sharing at the start, the checks after the change would prove nothing.
        ASSERT_TRUE(copy.shares_storage_with(original));
        c.change(copy);
        EXPECT_EQ(original, start);
        EXPECT_EQ(copy, c.result);
        EXPECT_FALSE(copy.shares_storage_with(original));
    }

    // Reading a shared copy, and changing an unshared list, copy nothing.
    PointList alone = start;
    // Read through as_const, as a writable data() would count as a change.
    const Point *storage = std::as_const(alone).data();
    alone[0] = {8, 8};
    alone.clear();
    // clear keeps the room for four points, so adding one needs no new storage and the address
    // stays the same.
    alone.push_back({1, 2});
    EXPECT_EQ(std::as_const(alone).data(), storage);
    const Path path = sampleCurve();
    const Path copy = path;
    // Both paths are const, so these data() calls are reads and don't split the storage.
    EXPECT_EQ(copy.points.data(), path.points.data());
}

TEST(PathModel, EntityBufferIsCountThenEightDoublesPerSegment)
{
    const Path path = sampleCurve();
    const PathEntity entity = PathEntity::from_path(path);
    EXPECT_EQ(entity.kind, 1u);
    EXPECT_FALSE(entity.flag);
    // The count takes 4 bytes, and each segment has four points of two 8-byte doubles, 64 bytes: 4
    // + 3 × 64 = 196.
    ASSERT_EQ(entity.data.size(), 4u + 64u * 3u);
    EXPECT_EQ((std::vector<uint8_t>(entity.data.begin(), entity.data.begin() + 4)),
        (std::vector<uint8_t> {3, 0, 0, 0}));
    // 1.5 is 0x3FF8000000000000: start.x, little-endian, right after the count.
    EXPECT_EQ((std::vector<uint8_t>(entity.data.begin() + 4, entity.data.begin() + 12)),
        (std::vector<uint8_t> {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    // start.y = 2.0 follows.
    EXPECT_EQ(entity.data[19], 0x40);

    const PathEntity empty = PathEntity::from_path(Path());
    // An empty path still writes its count, four zero bytes.
    EXPECT_EQ(empty.data, (std::vector<uint8_t> {0, 0, 0, 0}));
    EXPECT_TRUE(empty.to_path().segments.empty());
}

TEST(PathModel, EntityRoundTripKeepsSegmentsColourAndWidth)
{
    const Path path = sampleCurve();
    const Path back = PathEntity::from_path(path).to_path();
    EXPECT_EQ(back.segments, path.segments);
    // The comparison of segments above would also accept +0.0, so the sign is checked by its bits.
    EXPECT_TRUE(sameBits(back.segments[0].end.y, -0.0));
    // The buffer has no room for these fields; they come back as defaults although the sample set
    // them.
    EXPECT_TRUE(back.points.empty());
    EXPECT_TRUE(back.metadata.empty());
    EXPECT_EQ(back.opacity, 1.0f);
    EXPECT_FALSE(back.has_sort_color);
    EXPECT_EQ(back.sort_order, 0);
    EXPECT_EQ(back.color, path.color);
    EXPECT_TRUE(sameBits(back.stroke_width, kOddWidth));
}

TEST(PathModel, ShortOrLyingBuffersGiveTheWholeRecordsTheyHold)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> data;
        std::size_t segments;
    };
    // The result is the smaller of the claimed count and the whole 64-byte records present.
    // Claiming 10 with 148 bytes behind the count gives 148 / 64 = 2, and the 20 left over are
    // ignored. Fewer than four bytes can't hold a count and give nothing.
    const Case cases[] = {
        {"empty", {}, 0},
        {"three bytes", {1, 0, 0}, 0},
        {"claims 10, holds 2 and 20 bytes", bufferClaiming(10, 2 * 64 + 20), 2},
        {"claims 1, holds 3", bufferClaiming(1, 3 * 64), 1},
        {"claims the maximum, holds 1", bufferClaiming(std::numeric_limits<uint32_t>::max(), 64), 1},
        {"claims 2, holds 1 and 63 bytes", bufferClaiming(2, 64 + 63), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathEntity entity;
        entity.data = c.data;
        // Reserving by the claim alone would ask for 64 bytes times four billion in the largest
        // case.
        const Path path = entity.to_path();
        EXPECT_EQ(path.segments.size(), c.segments);
        // Room is set aside for what the buffer holds, never for the claim.
        EXPECT_EQ(path.segments.capacity(), c.segments);
    }
}

TEST(PathModel, ConversionsKeepColourAndWidthAndDropTheRest)
{
    // The values come from the Path, not from DrawingPath's own defaults of opaque black and 0.3.
    const DrawingPath fromDefault = to_drawing_path(Path());
    EXPECT_EQ(fromDefault.color, (Color {0, 0, 0, 0}));
    EXPECT_EQ(fromDefault.stroke_width, 0.0);
    EXPECT_FALSE(fromDefault.closed);

    const Path path = sampleCurve();
    const DrawingPath drawing = to_drawing_path(path);
    EXPECT_EQ(drawing.points, path.points);
    EXPECT_EQ(drawing.segments, path.segments);
    EXPECT_TRUE(sameBits(drawing.stroke_width, kOddWidth));

    DrawingPath closed = drawing;
    // Set to true so that its loss on the way through the entity can be seen below.
    closed.closed = true;
    const Path back = to_path(closed);
    EXPECT_EQ(back.points, path.points);
    EXPECT_EQ(back.color, path.color);
    EXPECT_TRUE(back.metadata.empty());
    EXPECT_EQ(back.opacity, 1.0f);

    // An entity carries segments, colour and width. Points and the closed flag are gone after the
    // way back, whereas the direct conversion to Path keeps the points.
    const PathEntity entity = to_entity(closed);
    EXPECT_EQ(entity.data.size(), 4u + 64u * 3u);
    const DrawingPath fromEntity = from_entity(entity);
    EXPECT_TRUE(fromEntity.points.empty());
    EXPECT_EQ(fromEntity.segments, path.segments);
    EXPECT_FALSE(fromEntity.closed);
    EXPECT_EQ(fromEntity.color, path.color);
    EXPECT_TRUE(sameBits(fromEntity.stroke_width, kOddWidth));
}
