#include "text_engine/GlyphDistortion.h"

#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace text_engine {

namespace {

constexpr std::uint32_t kGolden = 0x9E3779B9U;
constexpr std::uint32_t kWalkStream = 0x2386BE82U;
constexpr std::uint32_t kOffsetDirectionStream = 0xA97288EDU;
constexpr std::uint32_t kOffsetRadiusStream = 0x2F5E5358U;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t kDirections = 1024;

// Walk amplitude, and the offset amplitude, per em at full intensity.
constexpr double kWalkPerEm = 0.064;
constexpr double kOffsetPerEm = 0.032;
// The largest displacement per em: a walk of 7.5 amplitudes plus the offset.
constexpr double kBoundPerEm = 0.512;

const std::array<WalkPoint, kDirections> &directionTable()
{
    static const std::array<WalkPoint, kDirections> table = [] {
        std::array<WalkPoint, kDirections> directions;
        for (std::size_t k = 0; k < kDirections; ++k) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / kDirections;
            directions[k] = {std::cos(angle), std::sin(angle)};
        }
        return directions;
    }();
    return table;
}

// The top ten bits of the mixed key pick the direction. The finaliser's last
// shift leaves those bits as they are, so the full finaliser serves.
const WalkPoint &directionFor(std::uint32_t key)
{
    return directionTable()[fmix32(key) >> 22];
}

void fillWalk(std::vector<WalkPoint> &walk, std::uint32_t seed, std::size_t n, double amplitude, double bound)
{
    walk.clear();
    const double step = amplitude / std::sqrt(static_cast<double>(n));
    WalkPoint position;
    for (std::size_t k = 0; k < n; ++k) {
        const WalkPoint &direction
            = directionFor(seed ^ kWalkStream ^ (static_cast<std::uint32_t>(k) * kGolden));
        double dx = direction.x * step;
        double dy = direction.y * step;
        if ((position.x > bound && dx > 0.0) || (position.x < -bound && dx < 0.0))
            dx = -dx;
        if ((position.y > bound && dy > 0.0) || (position.y < -bound && dy < 0.0))
            dy = -dy;
        position.x += dx;
        position.y += dy;
        walk.push_back(position);
    }
}

// Moves the walk's second half back so that its end lands 80 % of the way
// towards its start: a closed stroke stays closed.
void pullBack(std::vector<WalkPoint> &walk)
{
    const std::size_t n = walk.size();
    const std::size_t j = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(n * 0.5)));
    const WalkPoint drift {walk[n - 1].x - walk[0].x, walk[n - 1].y - walk[0].y};
    for (std::size_t i = j; i < n; ++i) {
        const double t = static_cast<double>(i - j + 1) / static_cast<double>(n - j);
        const double pull = -0.8 * (3.0 - 2.0 * t) * t * t;
        walk[i].x += pull * drift.x;
        walk[i].y += pull * drift.y;
    }
}

struct Displacement
{
    std::int64_t x = 0;
    std::int64_t y = 0;
};

std::int64_t toFixed(double value, double scale, std::int64_t bound)
{
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return 0;
    return std::llround(std::clamp(scaled, -static_cast<double>(bound), static_cast<double>(bound)));
}

std::int64_t meanHalfAway(std::int64_t a, std::int64_t b)
{
    const std::int64_t sum = a + b;
    return sum >= 0 ? (sum + 1) / 2 : -((-sum + 1) / 2);
}

// Squared fixed-point distance within which a contour's ends count as meeting.
std::int64_t nearlyClosedThreshold(double em, double scale)
{
    const double reach = em * 0.005 * scale;
    const double threshold = std::floor(reach * reach);
    if (!(threshold >= 0.0))
        return -1;
    if (threshold >= 9e18)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(threshold);
}

bool nearlyClosed(std::int64_t dx, std::int64_t dy, std::int64_t threshold)
{
    if (threshold < 0)
        return false;
    // Coordinates are 32-bit, so each square fits 64 unsigned bits, and
    // their sum does once each is within the threshold.
    const auto limit = static_cast<std::uint64_t>(threshold);
    const std::uint64_t ax = dx < 0 ? 0 - static_cast<std::uint64_t>(dx) : static_cast<std::uint64_t>(dx);
    const std::uint64_t ay = dy < 0 ? 0 - static_cast<std::uint64_t>(dy) : static_cast<std::uint64_t>(dy);
    const std::uint64_t dx2 = ax * ax;
    const std::uint64_t dy2 = ay * ay;
    return dx2 <= limit && dy2 <= limit && dx2 + dy2 <= limit;
}

int decimalDigits(std::int64_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// Per-thread buffers that keep their capacity between glyphs.
struct Scratch
{
    std::vector<WalkPoint> walk;
    std::vector<Displacement> displacements;
};

Scratch &scratch()
{
    thread_local Scratch buffers;
    return buffers;
}

// Writes path-data text into space reserved up front; any write beyond it
// fails instead of growing the text.
class ReservedWriter
{
public:
    ReservedWriter(std::string &out, std::size_t capacity)
        : m_out(out)
    {
        m_out.resize(capacity);
        m_next = m_out.data();
        m_end = m_next + capacity;
    }

    bool put(const char *text, std::size_t length)
    {
        if (static_cast<std::size_t>(m_end - m_next) < length)
            return false;
        std::memcpy(m_next, text, length);
        m_next += length;
        return true;
    }

    bool putNumber(std::int64_t value, int decimals)
    {
        char buffer[24];
        const char *end = writeFixedPoint(buffer, value, decimals);
        return put(buffer, static_cast<std::size_t>(end - buffer));
    }

    void finish() { m_out.resize(static_cast<std::size_t>(m_next - m_out.data())); }

private:
    std::string &m_out;
    char *m_next = nullptr;
    char *m_end = nullptr;
};

class ShapeDistorter
{
public:
    ShapeDistorter(
        const VariationState &state, std::uint64_t key, const GlyphShape &shape, std::int64_t bound)
        : m_shape(shape)
        , m_topology(*shape.topology)
        , m_bound(bound)
        , m_scale(pow10ForDecimals(shape.decimals))
        , m_walkAmplitude(kWalkPerEm * state.intensity * shape.unitsPerEm)
        , m_offsetAmplitude(kOffsetPerEm * state.intensity * shape.unitsPerEm)
        , m_base(fmix32(state.line_hash ^ (static_cast<std::uint32_t>(key) * kGolden)))
        , m_closeThreshold(nearlyClosedThreshold(shape.unitsPerEm, m_scale))
    { }

    bool write(std::string &out)
    {
        ReservedWriter writer(out, reservation());
        const std::size_t contours = m_topology.contourFirstSegment.size();
        const std::size_t longest = m_topology.longestContour < contours ? m_topology.longestContour : 0;
        for (std::size_t c = 0; c < contours; ++c) {
            if (!writeContour(writer, c, c == longest))
                return false;
        }
        writer.finish();
        return true;
    }

    void storeBox(std::int32_t *box) const
    {
        box[0] = static_cast<std::int32_t>(m_minX);
        box[1] = static_cast<std::int32_t>(m_minY);
        box[2] = static_cast<std::int32_t>(m_maxX);
        box[3] = static_cast<std::int32_t>(m_maxY);
    }

private:
    std::size_t reservation() const
    {
        const int decimals = std::clamp(m_shape.decimals, 0, 5);
        const int wholeDigits = decimalDigits(m_shape.maxAbs + m_bound);
        const int width = std::max(decimals + 1, wholeDigits) + (decimals > 0 ? 1 : 0);
        return 3 * m_topology.contourFirstSegment.size() + m_topology.segmentKinds.size()
            + (2 * static_cast<std::size_t>(width) + 4) * m_topology.pointCount + 133;
    }

    bool writeContour(ReservedWriter &writer, std::size_t c, bool longest)
    {
        const std::size_t contours = m_topology.contourFirstSegment.size();
        const auto firstSegment = static_cast<std::size_t>(m_topology.contourFirstSegment[c]);
        const std::size_t endSegment = c + 1 < contours
            ? static_cast<std::size_t>(m_topology.contourFirstSegment[c + 1])
            : m_topology.segmentKinds.size();
        const auto firstPoint = static_cast<std::size_t>(m_topology.contourFirstPoint[c]);
        const std::size_t endPoint = c + 1 < contours
            ? static_cast<std::size_t>(m_topology.contourFirstPoint[c + 1])
            : m_topology.pointCount;
        if (endSegment < firstSegment || endSegment > m_topology.segmentKinds.size() || endPoint <= firstPoint
            || endPoint > m_shape.xs.size())
            return false;
        const std::size_t n = endSegment - firstSegment + 1;
        const bool closed = m_topology.contourClosed[c] != 0;

        Scratch &buffers = scratch();
        const auto walkSeed = fmix32((static_cast<std::uint32_t>(c + 1) * kGolden) ^ m_base);
        fillWalk(buffers.walk, walkSeed, n, m_walkAmplitude, 1.5 * m_walkAmplitude);
        const std::int64_t dx = std::int64_t {m_shape.xs[endPoint - 1]} - m_shape.xs[firstPoint];
        const std::int64_t dy = std::int64_t {m_shape.ys[endPoint - 1]} - m_shape.ys[firstPoint];
        if (n >= 2 && (closed || nearlyClosed(dx, dy, m_closeThreshold)))
            pullBack(buffers.walk);

        buffers.displacements.clear();
        for (const WalkPoint &point : buffers.walk)
            buffers.displacements.push_back(
                {toFixed(point.x, m_scale, m_bound), toFixed(point.y, m_scale, m_bound)});
        m_offset = {};
        if (!longest) {
            const WalkPoint offset = contourOffset(m_base, static_cast<std::uint32_t>(c), m_offsetAmplitude);
            m_offset = {toFixed(offset.x, m_scale, m_bound), toFixed(offset.y, m_scale, m_bound)};
        }

        const std::vector<Displacement> &disp = buffers.displacements;
        std::size_t point = firstPoint;
        if (c > 0 && !writer.put(" ", 1))
            return false;
        if (!writer.put("M", 1) || !writePoint(writer, point++, disp[0]))
            return false;
        for (std::size_t u = 0; u + 1 < n; ++u) {
            const std::int32_t kind = m_topology.segmentKinds[firstSegment + u];
            const std::size_t needed = kind == 2 ? 3 : kind == 1 ? 2 : kind == 0 ? 1 : 0;
            if (needed == 0)
                continue;
            if (point + needed > endPoint)
                return false;
            bool ok = false;
            if (kind == 0) {
                ok = writer.put(" L", 2) && writePoint(writer, point, disp[u + 1]);
            } else if (kind == 1) {
                const Displacement control {
                    meanHalfAway(disp[u].x, disp[u + 1].x), meanHalfAway(disp[u].y, disp[u + 1].y)};
                ok = writer.put(" Q", 2) && writePoint(writer, point, control) && writer.put(" ", 1)
                    && writePoint(writer, point + 1, disp[u + 1]);
            } else {
                ok = writer.put(" C", 2) && writePoint(writer, point, disp[u]) && writer.put(" ", 1)
                    && writePoint(writer, point + 1, disp[u + 1]) && writer.put(" ", 1)
                    && writePoint(writer, point + 2, disp[u + 1]);
            }
            if (!ok)
                return false;
            point += needed;
        }
        return !closed || writer.put(" Z", 2);
    }

    // The stored point moved by its displacement plus the contour's offset.
    bool writePoint(ReservedWriter &writer, std::size_t index, const Displacement &disp)
    {
        const std::int64_t x = m_shape.xs[index] + std::clamp(disp.x + m_offset.x, -m_bound, m_bound);
        const std::int64_t y = m_shape.ys[index] + std::clamp(disp.y + m_offset.y, -m_bound, m_bound);
        if (x < kInt32Min || x > kInt32Max || y < kInt32Min || y > kInt32Max)
            return false;
        m_minX = std::min(m_minX, x);
        m_minY = std::min(m_minY, y);
        m_maxX = std::max(m_maxX, x);
        m_maxY = std::max(m_maxY, y);
        return writer.putNumber(x, m_shape.decimals) && writer.put(" ", 1)
            && writer.putNumber(y, m_shape.decimals);
    }

    const GlyphShape &m_shape;
    const ShapeTopology &m_topology;
    const std::int64_t m_bound;
    const double m_scale;
    const double m_walkAmplitude;
    const double m_offsetAmplitude;
    const std::uint32_t m_base;
    const std::int64_t m_closeThreshold;
    Displacement m_offset;
    std::int64_t m_minX = kInt32Max;
    std::int64_t m_minY = kInt32Max;
    std::int64_t m_maxX = kInt32Min;
    std::int64_t m_maxY = kInt32Min;
};

}  // namespace

std::vector<WalkPoint> randomWalk(std::uint32_t seed, std::size_t n, double amplitude, double bound)
{
    std::vector<WalkPoint> walk;
    walk.reserve(n);
    fillWalk(walk, seed, n, amplitude, bound);
    return walk;
}

WalkPoint contourOffset(std::uint32_t base, std::uint32_t contourIndex, double amplitude)
{
    const std::uint32_t a = base ^ (contourIndex * kGolden);
    const WalkPoint &direction = directionFor(a ^ kOffsetDirectionStream);
    // The square root of a uniform draw spreads the offsets evenly over the disc.
    const float u = keyedDraw(a ^ kOffsetRadiusStream);
    const double radius = amplitude * static_cast<double>(std::sqrt(u));
    return {radius * direction.x, radius * direction.y};
}

std::int64_t distortionBound(int decimals, double em, double intensity)
{
    const double bound
        = std::ceil(std::fabs(kBoundPerEm * intensity * em) * pow10ForDecimals(decimals)) + 2.0;
    if (!std::isfinite(bound) || bound > static_cast<double>(kInt32Max))
        return -1;
    return static_cast<std::int64_t>(bound);
}

std::string distortGlyphShape(
    const VariationState &state, std::uint64_t key, const GlyphShape &shape, std::int32_t *box)
{
    if (!state.enabled || !(state.intensity > 0.0) || !isUsableShape(shape))
        return {};
    const std::int64_t bound = distortionBound(shape.decimals, shape.unitsPerEm, state.intensity);
    if (bound < 0 || shape.maxAbs < 0 || shape.maxAbs > kInt32Max - bound)
        return {};
    ShapeDistorter distorter(state, key, shape, bound);
    std::string out;
    if (!distorter.write(out))
        return {};
    if (box != nullptr)
        distorter.storeBox(box);
    return out;
}

std::string distortPathData(
    const VariationState &state, std::uint64_t key, const std::string &pathData, double unitsPerEm)
{
    if (!state.enabled || !(state.intensity > 0.0) || pathData.empty())
        return pathData;
    std::string distorted = distortGlyphShape(state, key, buildGlyphShape(pathData, unitsPerEm), nullptr);
    return distorted.empty() ? pathData : distorted;
}

}  // namespace text_engine
