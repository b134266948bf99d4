/*
 * Packs the segments of a Path into a byte buffer and reads them back. The buffer holds a 4-byte
 * count, then 64 bytes per segment: start, control1, control2 and end, each as x and y doubles,
 * low byte first. Writer and reader must change together, since nothing in the buffer marks its
 * layout.
 */
#include "tracewright/path/PathEntity.h"

#include <algorithm>
#include <bit>

namespace tracewright {

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kSegmentBytes = 64;

void appendLittleEndian(std::vector<uint8_t> &buffer, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        buffer.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t readLittleEndian(const uint8_t *bytes, int count)
{
    uint64_t value = 0;
    // Each byte is widened before the shift because 8 * i reaches 56, past the width of an int.
    for (int i = 0; i < count; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

void appendPoint(std::vector<uint8_t> &buffer, const Point &point)
{
    appendLittleEndian(buffer, std::bit_cast<uint64_t>(point.x), 8);
    appendLittleEndian(buffer, std::bit_cast<uint64_t>(point.y), 8);
}

Point readPoint(const uint8_t *bytes)
{
    return {std::bit_cast<double>(readLittleEndian(bytes, 8)),
        std::bit_cast<double>(readLittleEndian(bytes + 8, 8))};
}

}  // namespace

PathEntity PathEntity::from_path(const Path &path)
{
    PathEntity entity;
    entity.data.reserve(kCountBytes + kSegmentBytes * path.segments.size());
    appendLittleEndian(entity.data, path.segments.size(), kCountBytes);
    for (const BezierSegment &segment : path.segments) {
        for (const Point &point : {segment.start, segment.control1, segment.control2, segment.end})
            appendPoint(entity.data, point);
    }
    entity.color = path.color;
    entity.stroke_width = path.stroke_width;
    return entity;
}

Path PathEntity::to_path() const
{
    Path path;
    path.color = color;
    path.stroke_width = stroke_width;
    // A buffer too short for the count gives a path with no segments that still has its colour and
    // width.
    if (data.size() < kCountBytes)
        return path;
    const uint64_t claimed = readLittleEndian(data.data(), kCountBytes);
    // Integer division drops a cut-off last record: 131 bytes give 127 / 64 = 1 whole segment.
    const std::size_t whole = (data.size() - kCountBytes) / kSegmentBytes;
    // The count comes from outside: reserve only what the buffer really holds.
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(claimed, whole));
    path.segments.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const uint8_t *record = data.data() + kCountBytes + kSegmentBytes * k;
        path.segments.push_back(
            {readPoint(record), readPoint(record + 16), readPoint(record + 32), readPoint(record + 48)});
    }
    return path;
}

}  // namespace tracewright
