#include "gcodecore/svg/SvgShapeBuilder.h"

#include "gcodecore/svg/SvgBasicShapes.h"
#include "gcodecore/svg/SvgElements.h"
#include "gcodecore/svg/SvgPathData.h"
#include "gcodecore/svg/SvgUses.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace rvsvgcore::svgparse {

namespace {

// Elements per hand-over: few enough that the threads start early, enough
// that the lock is rarely taken.
constexpr size_t kBatchElements = 256;
// Elements per hand-over once this many were handed over. Each hand-over
// may put a thread to sleep or wake one: in a large drawing, on cores
// shared with other work, batches of the first size switched threads about
// three times as often and left the parse more at the mercy of the
// scheduler. A smaller drawing keeps the first size, with which its
// threads start early.
constexpr int64_t kLargerBatchesFrom = 32 * 1024;
constexpr size_t kLargerBatchElements = 1024;
// Batches per building thread: the scan waits when the threads fall this
// far behind.
constexpr size_t kBatchesPerThread = 3;
// Elements ahead of the one being filed whose shapes are fetched.
constexpr size_t kFileAhead = 8;

}  // namespace

ShapeBuilder::Maker::Maker(NSVGimage *image, float dpi, NSVGrecordArena &arena)
    : shapes(image, dpi, CopyBudget {})
    , arena(arena)
{ }

void ShapeBuilder::ScanState::takeFrom(const SvgParseContext &scan)
{
    inDefs = scan.inDefs;
    inSymbol = scan.inSymbol;
    keepUnpaintedShapes = scan.keepUnpaintedShapes;
    groupCounter = scan.groupCounter;
    layerCount = scan.layerCount;
    viewMinX = scan.viewMinX;
    viewMinY = scan.viewMinY;
    viewWidth = scan.viewWidth;
    viewHeight = scan.viewHeight;
}

void ShapeBuilder::ScanState::giveTo(SvgParseContext &p) const
{
    p.inDefs = inDefs;
    p.inSymbol = inSymbol;
    p.keepUnpaintedShapes = keepUnpaintedShapes;
    p.groupCounter = groupCounter;
    p.layerCount = layerCount;
    p.viewMinX = viewMinX;
    p.viewMinY = viewMinY;
    p.viewWidth = viewWidth;
    p.viewHeight = viewHeight;
}

ShapeBuilder::ShapeBuilder(NSVGimage *image, float dpi, NSVGrecordArena *arena, int threads, bool inBatches)
    : m_image(image)
{
    const size_t ownBatch = inBatches ? kBatchElements : 1;
    if (inBatches) {
        startAtHugePage(m_built.withId);
        startAtHugePage(m_built.grouped);
        startAtHugePage(m_built.sideList);
    }
    if (threads <= 0) {
        m_makers.push_back(std::make_unique<Maker>(image, dpi, *arena));
        m_filling = std::make_unique<Batch>(ownBatch);
        return;
    }
    m_beside = true;
    m_filling = std::make_unique<Batch>(kBatchElements);
    for (int i = 0; i < threads; ++i)
        m_makers.push_back(std::make_unique<Maker>(image, dpi, arena->branch()));
    for (const auto &maker : m_makers) {
        try {
            maker->thread = std::thread([this, &maker = *maker] { work(maker); });
        } catch (const std::system_error &) {
            // Fewer threads than asked for still build everything.
            break;
        }
    }
    if (!m_makers.front()->thread.joinable()) {
        // No thread to be had: the scan makes the shapes itself, from its own arena.
        m_makers.clear();
        m_makers.push_back(std::make_unique<Maker>(image, dpi, *arena));
        m_beside = false;
        m_filling = std::make_unique<Batch>(ownBatch);
        return;
    }
    m_scanMaker = std::make_unique<Maker>(image, dpi, *arena);
}

ShapeBuilder::~ShapeBuilder()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = true;
    }
    stopThreads();
}

void ShapeBuilder::stopThreads()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    for (const auto &maker : m_makers) {
        if (maker->thread.joinable())
            maker->thread.join();
    }
}

ShapeBuilder::Element &ShapeBuilder::add()
{
    Element &element = m_filling->elements[m_filling->count++];
    ++m_handedOver;
    element.startsSymbol = false;
    element.inNamedGroup = false;
    element.presentationPending = false;
    element.firstAttribute = m_filling->attributes.size();
    return element;
}

void ShapeBuilder::build(
    const SvgParseContext &scan, DrawableKind kind, const char **attributes, bool presentationApplied)
{
    Element &element = add();
    element.kind = kind;
    element.presentationPending = !presentationApplied;
    element.inNamedGroup = !scan.openNamedGroups.empty() && !scan.inSymbol;
    element.scan.takeFrom(scan);
    std::memcpy(&element.attr, &scan.attrs[scan.attrHead], sizeof(element.attr));
    // Read only for members of a symbol.
    if (scan.inSymbol)
        std::memcpy(element.symbolId, scan.symbolId, sizeof(element.symbolId));
    std::vector<const char *> &texts = m_filling->attributes;
    int count = 0;
    while (attributes[count])
        count += 2;
    texts.insert(texts.end(), attributes, attributes + count + 1);
    handOver();
}

void ShapeBuilder::startSymbol(const char *symbolId)
{
    Element &element = add();
    element.startsSymbol = true;
    std::memcpy(element.symbolId, symbolId, sizeof(element.symbolId));
    handOver();
}

// Without threads the scan makes and files each full batch itself; with
// them, a full batch goes to whichever thread is free.
void ShapeBuilder::handOver()
{
    if (!m_filling->full())
        return;
    if (!m_beside) {
        makeAndFileOwn();
        return;
    }
    std::unique_ptr<Batch> next;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_filling->state = BatchState::Waiting;
        m_inFlight.push_back(std::move(m_filling));
        if (m_spare.empty() && m_batches < kBatchesPerThread * m_makers.size()) {
            ++m_batches;
        } else {
            // The threads are behind: rather than wait for them, the scan
            // makes batches itself until one comes back.
            while (m_spare.empty() && makeWaiting(*m_scanMaker, lock)) { }
            m_changed.wait(lock, [this] { return !m_spare.empty(); });
            next = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_changed.notify_all();
    const size_t elements = m_handedOver >= kLargerBatchesFrom ? kLargerBatchElements : kBatchElements;
    if (!next)
        next = std::make_unique<Batch>(elements);
    else if (next->elements.size() < elements)
        next->elements.resize(elements);
    m_filling = std::move(next);
}

std::deque<std::unique_ptr<ShapeBuilder::Batch>>::iterator ShapeBuilder::firstWaiting()
{
    return std::find_if(m_inFlight.begin(), m_inFlight.end(),
        [](const std::unique_ptr<Batch> &batch) { return batch->state == BatchState::Waiting; });
}

void ShapeBuilder::work(Maker &maker)
{
    const ParseArenaScope arenaScope(&maker.arena);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_finishing || firstWaiting() != m_inFlight.end(); });
        if (!makeWaiting(maker, lock))
            return;
    }
}

bool ShapeBuilder::makeWaiting(Maker &maker, std::unique_lock<std::mutex> &lock)
{
    const auto waiting = firstWaiting();
    if (waiting == m_inFlight.end())
        return false;
    Batch &batch = **waiting;
    batch.state = BatchState::Making;
    const bool failed = m_failed;
    lock.unlock();
    if (!failed) {
        try {
            make(maker, batch);
        } catch (...) {
            lock.lock();
            m_failed = true;
            m_failure = std::current_exception();
            lock.unlock();
        }
    }
    lock.lock();
    batch.state = BatchState::Made;
    fileMadeBatches(lock);
    return true;
}

// Files the made batches at the front, in order, unless another thread is
// filing already (it will find them when it looks again).
void ShapeBuilder::fileMadeBatches(std::unique_lock<std::mutex> &lock)
{
    if (m_filingTaken)
        return;
    m_filingTaken = true;
    while (!m_inFlight.empty() && m_inFlight.front()->state == BatchState::Made) {
        std::unique_ptr<Batch> batch = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        const bool failed = m_failed;
        lock.unlock();
        if (!failed) {
            try {
                file(*batch);
            } catch (...) {
                lock.lock();
                m_failed = true;
                m_failure = std::current_exception();
                lock.unlock();
            }
        }
        batch->clear();
        lock.lock();
        m_spare.push_back(std::move(batch));
        m_changed.notify_all();
    }
    m_filingTaken = false;
}

void ShapeBuilder::makeAndFileOwn()
{
    make(*m_makers.front(), *m_filling);
    file(*m_filling);
    m_filling->clear();
}

void ShapeBuilder::finish(SvgParseContext &scan)
{
    if (!m_beside && m_filling->count > 0)
        makeAndFileOwn();
    if (m_beside) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_filling->count > 0) {
                m_filling->state = BatchState::Waiting;
                m_inFlight.push_back(std::move(m_filling));
                m_changed.notify_all();
            }
            // The scan has nothing else to do: it makes what still waits.
            while (makeWaiting(*m_scanMaker, lock)) { }
        }
        stopThreads();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    scan.built = std::move(m_built);
    m_built = {};
}

void ShapeBuilder::make(Maker &maker, Batch &batch)
{
    SvgParseContext &p = maker.shapes;
    for (size_t i = 0; i < batch.count; ++i) {
        Element &element = batch.elements[i];
        if (element.startsSymbol)
            continue;
        p.attrHead = 0;
        std::memcpy(&p.attrs[0], &element.attr, sizeof(element.attr));
        if (element.scan.inSymbol)
            std::memcpy(p.symbolId, element.symbolId, sizeof(p.symbolId));
        else
            p.symbolId[0] = '\0';
        element.scan.giveTo(p);
        p.made = {};
        const char **attributes = batch.attributes.data() + element.firstAttribute;
        if (element.presentationPending) {
            // The element's own entry, made in place of the copy of its parent's.
            makeChildEntry(p.attrs[0]);
            applyOwnPresentation(p, element.kind, attributes);
        }
        element.shown = p.top().visible != 0;
        switch (element.kind) {
        case DrawableKind::Path:
            nsvgParsePath(p, attributes);
            break;
        case DrawableKind::Rect:
            nsvgParseRect(p, attributes);
            break;
        case DrawableKind::Circle:
            nsvgParseCircle(p, attributes);
            break;
        case DrawableKind::Ellipse:
            nsvgParseEllipse(p, attributes);
            break;
        case DrawableKind::Line:
            nsvgParseLine(p, attributes);
            break;
        case DrawableKind::Polyline:
            nsvgParsePoly(p, attributes, false);
            break;
        case DrawableKind::Polygon:
            nsvgParsePoly(p, attributes, true);
            break;
        case DrawableKind::Use:
            addUse(p, attributes);
            break;
        }
        if (p.made.shape)
            p.made.keys = keysOf(*p.made.shape);
        element.made = p.made;
    }
}

void ShapeBuilder::file(Batch &batch)
{
    for (size_t i = 0; i < batch.count; ++i) {
        // Filing links each shape into the image's list; another thread made
        // it, so its links are asked for some shapes ahead, to be written.
        if (i + kFileAhead < batch.count) {
            const Element &ahead = batch.elements[i + kFileAhead];
            if (!ahead.startsSymbol && ahead.made.shape) {
                __builtin_prefetch(&ahead.made.shape->index, 1);
                __builtin_prefetch(&ahead.made.shape->prev, 1);
            }
        }
        const Element &element = batch.elements[i];
        const int64_t number = m_filed++;
        if (element.startsSymbol) {
            m_built.symbolMembers[element.symbolId].clear();
            continue;
        }
        fileShape(m_built, *m_image, element.symbolId, element.made);
        if (element.inNamedGroup && element.made.shape)
            m_built.grouped.push_back({number, element.made.shape, element.shown});
    }
}

}  // namespace rvsvgcore::svgparse
