#include "gcodecore/svg/SvgImage.h"

#include "gcodecore/paths/LargeTable.h"
#include "gcodecore/svg/SvgParseContext.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace rvsvgcore {

namespace {

bool isGradient(const NSVGpaint &paint)
{
    return paint.type == NSVG_PAINT_LINEAR_GRADIENT || paint.type == NSVG_PAINT_RADIAL_GRADIENT;
}

// x and y of a point in one register: the two axes of a cubic are solved
// with the same operations, lane by lane, each lane rounding as a lone double.
using AxisPair = double __attribute__((vector_size(16)));

void consider(float &low, float &high, double value)
{
    low = std::min(low, static_cast<float>(value));
    high = std::max(high, static_cast<float>(value));
}

bool isInnerRoot(double t)
{
    return t > 1e-12 && t < 0.999999999999;
}

AxisPair cubicAt(AxisPair t, AxisPair p0, AxisPair p1, AxisPair p2, AxisPair p3)
{
    const AxisPair u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

double cubicAt(double t, double p0, double p1, double p2, double p3)
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

void NSVGrecordArena::ChunkFree::operator()(unsigned char *chunk) const
{
    std::free(chunk);
}

namespace {

constexpr size_t kHugeChunk = rvsvgcore::LargeTableAllocator<unsigned char>::kHugePage;

// Null when memory runs out; freed with std::free as every chunk is.
unsigned char *newChunk(size_t size)
{
    if (size != kHugeChunk)
        return static_cast<unsigned char *>(std::malloc(size));
    try {
        return rvsvgcore::LargeTableAllocator<unsigned char>().allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

}  // namespace

// Makes chunks of one size ready on a helper thread while the parse fills
// the current one. The kernel clears each fresh page on its first write, and
// for a large drawing that clearing (and on small pages a fault each) took
// about as long as the rest of the parse; the helper takes it on by writing
// each page once. The chunks are made and freed on the parse's thread, so
// they come from its heap as any other; the helper only writes their pages.
// What the parse reads from a chunk is only what it wrote there, so the
// result is the same whichever thread touched a page first.
class NSVGrecordArena::ChunkSupply
{
public:
    explicit ChunkSupply(size_t chunkSize)
        : m_chunkSize(chunkSize)
        , m_worker([this] { run(); })
    { }
    ChunkSupply(const ChunkSupply &) = delete;
    ChunkSupply &operator=(const ChunkSupply &) = delete;
    ~ChunkSupply()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_worker.join();
        for (size_t i = 0; i < m_held; ++i)
            std::free(m_slots[(m_first + i) % kAhead]);
    }

    size_t chunkSize() const { return m_chunkSize; }

    // A chunk whose pages are written, or null when none is yet; either way
    // the chunks held ahead are topped up.
    unsigned char *take()
    {
        unsigned char *chunk = nullptr;
        size_t held = 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_touched > 0) {
                chunk = m_slots[m_first];
                m_first = (m_first + 1) % kAhead;
                --m_touched;
                --m_held;
            }
            held = m_held;
        }
        for (; held < kAhead; ++held) {
            unsigned char *next = newChunk(m_chunkSize);
            if (!next)
                break;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_slots[(m_first + m_held) % kAhead] = next;
                ++m_held;
            }
            m_wake.notify_one();
        }
        return chunk;
    }

private:
    static constexpr size_t kAhead = 4;
    static constexpr size_t kPage = 4096;

    // Slots from m_first on: m_touched chunks ready, then the rest of the
    // m_held waiting for the helper, which writes the first of those.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stop || m_touched < m_held; });
            if (m_stop)
                return;
            volatile unsigned char *page = m_slots[(m_first + m_touched) % kAhead];
            lock.unlock();
            for (size_t at = 0; at < m_chunkSize; at += kPage)
                page[at] = 0;
            lock.lock();
            ++m_touched;
        }
    }

    const size_t m_chunkSize;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned char *m_slots[kAhead] = {};
    size_t m_first = 0;
    size_t m_held = 0;
    size_t m_touched = 0;
    bool m_stop = false;
    std::thread m_worker;  // last: starts once the rest is set up
};

NSVGrecordArena::NSVGrecordArena() = default;

NSVGrecordArena::~NSVGrecordArena() = default;

void NSVGrecordArena::stopPreparing()
{
    m_supply.reset();
}

NSVGrecordArena &NSVGrecordArena::branch()
{
    NSVGrecordArena &branch = *m_branches.emplace_back(std::make_unique<NSVGrecordArena>());
    branch.m_supplyWorks = m_supplyWorks;
    branch.m_hugeFromStart = m_hugeFromStart;
    return branch;
}

void *NSVGrecordArena::allocate(size_t bytes)
{
    constexpr size_t kAlign = alignof(void *);
    constexpr size_t kFirstChunk = 16 * 1024;
    constexpr size_t kLargestChunk = 1024 * 1024;
    // Past this much, chunks are one huge page each (where the kernel offers
    // them): a large drawing's records take hundreds of megabytes, and a
    // fault per small page cost as much as the parse itself. A drawing of a
    // megabyte of text already makes about this much. A small drawing keeps
    // small chunks, which stay resident only as far as they are used.
    constexpr size_t kHugeChunksFrom = 4 * kLargestChunk;
    // Past this much, the next full chunks are made ready ahead (a few
    // megabytes, wholly resident, and freed when the parse ends).
    constexpr size_t kPreparedChunksFrom = 8 * kLargestChunk;
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (bytes <= m_left) {
        void *block = m_next;
        m_next += bytes;
        m_left -= bytes;
        // Blocks are cleared one by one as they are handed out, while the
        // caller is about to write them, not a whole chunk ahead.
        std::memset(block, 0, bytes);
        return block;
    }
    m_chunkSize = m_hugeFromStart || m_reserved >= kHugeChunksFrom
        ? kHugeChunk
        : std::min(kLargestChunk, m_chunkSize == 0 ? kFirstChunk : m_chunkSize * 2);
    // A block larger than a quarter chunk gets a chunk of its own, so the
    // current chunk's rest is not wasted.
    const bool own = bytes > m_chunkSize / 4;
    const size_t size = own ? bytes : m_chunkSize;
    try {
        m_chunks.reserve(m_chunks.size() + 1);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    unsigned char *chunk = nullptr;
    if (!own && m_reserved >= kPreparedChunksFrom && m_supplyWorks) {
        if (!m_supply || m_supply->chunkSize() != size) {
            m_supply.reset();
            try {
                m_supply = std::make_unique<ChunkSupply>(size);
            } catch (const std::exception &) {
                // No helper thread: the parse clears its own pages.
                m_supplyWorks = false;
            }
        }
        if (m_supply)
            chunk = m_supply->take();
    }
    if (!chunk)
        chunk = newChunk(size);
    if (!chunk)
        return nullptr;
    m_chunks.emplace_back(chunk);
    m_reserved += size;
    std::memset(chunk, 0, bytes);
    if (own)
        return chunk;
    m_next = chunk + bytes;
    m_left = size - bytes;
    return chunk;
}

namespace {

// The arena of the image a parse on this thread is building, if any.
thread_local NSVGrecordArena *t_parseArena = nullptr;

// Zeroed: calloc'd heap blocks, and the arena clears each block it hands out.
void *allocRecord(size_t bytes, uint8_t &arenaMade)
{
    if (t_parseArena) {
        arenaMade = 1;
        return t_parseArena->allocate(bytes);
    }
    arenaMade = 0;
    return std::calloc(1, bytes);
}

}  // namespace

namespace svgparse {

ParseArenaScope::ParseArenaScope(NSVGrecordArena *arena)
    : m_arena(arena)
    , m_previous(std::exchange(t_parseArena, arena))
{ }

ParseArenaScope::~ParseArenaScope()
{
    t_parseArena = m_previous;
    if (m_arena)
        m_arena->stopPreparing();
}

}  // namespace svgparse

NSVGshape *nsvgAllocShape()
{
    uint8_t arenaMade = 0;
    auto *shape = static_cast<NSVGshape *>(allocRecord(sizeof(NSVGshape), arenaMade));
    if (shape)
        shape->arenaMade = arenaMade;
    return shape;
}

NSVGpath *nsvgAllocPath(int32_t npts)
{
    if (npts < 0)
        return nullptr;
    // One block: the record, then its points.
    const size_t bytes = sizeof(NSVGpath) + static_cast<size_t>(npts) * 2 * sizeof(float);
    uint8_t arenaMade = 0;
    auto *path = static_cast<NSVGpath *>(allocRecord(bytes, arenaMade));
    if (!path)
        return nullptr;
    path->pts = reinterpret_cast<float *>(path + 1);
    path->npts = npts;
    path->arenaMade = arenaMade;
    return path;
}

NSVGgradient *nsvgAllocGradient(int32_t nstops)
{
    if (nstops < 0)
        return nullptr;
    const size_t extra = nstops > 1 ? static_cast<size_t>(nstops - 1) * sizeof(NSVGgradientStop) : 0;
    uint8_t arenaMade = 0;
    auto *gradient = static_cast<NSVGgradient *>(allocRecord(sizeof(NSVGgradient) + extra, arenaMade));
    if (!gradient)
        return nullptr;
    gradient->nstops = nstops;
    gradient->arenaMade = arenaMade;
    return gradient;
}

namespace {

// One axis of a cubic's solve: its coefficients and the values at both
// candidate turning points, made whether or not the roots are real.
struct AxisSolve
{
    double p0, p1, p2, p3;
    double a, b, k, discriminant;
    double first, second, atFirst, atSecond;
};

// Widens [low, high] by the axis's end values and by its values at the
// turning points strictly inside the segment.
void widenAxis(float &low, float &high, const AxisSolve &s)
{
    consider(low, high, s.p0);
    consider(low, high, s.p3);
    if (std::fabs(s.a) < 1e-12) {
        // Nearly a quadratic: one turning point.
        const double t = -s.k / s.b;
        if (std::fabs(s.b) > 1e-12 && isInnerRoot(t))
            consider(low, high, cubicAt(t, s.p0, s.p1, s.p2, s.p3));
        return;
    }
    if (s.discriminant <= 1e-12)
        return;
    if (isInnerRoot(s.first))
        consider(low, high, s.atFirst);
    if (isInnerRoot(s.second))
        consider(low, high, s.atSecond);
}

}  // namespace

// Both axes solved side by side: each lane rounds as the single axis below.
void nsvgWidenByCubic(float *box, const float *segment)
{
    const float *c = segment;
    const AxisPair p0 = {c[0], c[1]};
    const AxisPair p1 = {c[2], c[3]};
    const AxisPair p2 = {c[4], c[5]};
    const AxisPair p3 = {c[6], c[7]};
    const AxisPair a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
    const AxisPair b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
    const AxisPair k = 3.0 * p1 - 3.0 * p0;
    const AxisPair discriminant = b * b - 4.0 * a * k;
    // Lanes without two real roots compute values that are never taken.
    const AxisPair root
        = {std::sqrt(std::max(discriminant[0], 0.0)), std::sqrt(std::max(discriminant[1], 0.0))};
    const AxisPair first = (-b + root) / (2.0 * a);
    const AxisPair second = (-b - root) / (2.0 * a);
    const AxisPair atFirst = cubicAt(first, p0, p1, p2, p3);
    const AxisPair atSecond = cubicAt(second, p0, p1, p2, p3);
    for (int axis = 0; axis < 2; ++axis) {
        const AxisSolve solve = {p0[axis], p1[axis], p2[axis], p3[axis], a[axis], b[axis], k[axis],
            discriminant[axis], first[axis], second[axis], atFirst[axis], atSecond[axis]};
        widenAxis(box[axis], box[axis + 2], solve);
    }
}

void nsvgWidenAxisByCubic(float *box, const float *segment, int axis)
{
    const float *c = segment + axis;
    const double p0 = c[0];
    const double p1 = c[2];
    const double p2 = c[4];
    const double p3 = c[6];
    const double a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
    const double b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
    const double k = 3.0 * p1 - 3.0 * p0;
    const double discriminant = b * b - 4.0 * a * k;
    const double root = std::sqrt(std::max(discriminant, 0.0));
    const double first = (-b + root) / (2.0 * a);
    const double second = (-b - root) / (2.0 * a);
    const AxisSolve solve = {p0, p1, p2, p3, a, b, k, discriminant, first, second,
        cubicAt(first, p0, p1, p2, p3), cubicAt(second, p0, p1, p2, p3)};
    widenAxis(box[axis], box[axis + 2], solve);
}

void nsvgFreePaths(NSVGpath *path)
{
    while (path) {
        NSVGpath *next = path->next;
        if (!path->arenaMade)
            std::free(path);
        path = next;
    }
}

void nsvgFreeShape(NSVGshape *shape)
{
    if (!shape)
        return;
    for (const NSVGpaint *paint : {&shape->fill, &shape->stroke}) {
        if (isGradient(*paint) && paint->gradient && !paint->gradient->arenaMade)
            std::free(paint->gradient);
    }
    nsvgFreePaths(shape->paths);
    if (!shape->arenaMade)
        std::free(shape);
}

void nsvgDelete(NSVGimage *image)
{
    if (!image)
        return;
    NSVGshape *shape = image->shapes;
    while (shape) {
        NSVGshape *next = shape->next;
        nsvgFreeShape(shape);
        shape = next;
    }
    delete image;
}

std::string nsvgGroupName(const NSVGimage *image, int32_t id)
{
    if (!image)
        return "default";
    if (id < 0)
        return "root_" + std::to_string(~id);
    const auto found = image->groupNames.find(id);
    return found == image->groupNames.end() ? "default" : found->second;
}

}  // namespace rvsvgcore
