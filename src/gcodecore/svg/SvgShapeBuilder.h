#pragma once

// Builds the outlines of drawable elements and files them as shapes, in the
// order of the elements. For a large text this runs on threads beside the
// XML scan: the scan applies an element's presentation attributes, hands
// over its attribute list with the state it inherits, and goes on to the
// next tag. The threads read path data and make points and shape records
// for batches of elements side by side, and the scan makes batches too
// whenever it would otherwise wait for them; each batch's shapes are filed
// only after those of every batch before it.

#include "gcodecore/svg/SvgParseContext.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rvsvgcore::svgparse {

enum class DrawableKind : uint8_t { Path, Rect, Circle, Ellipse, Line, Polyline, Polygon, Use };

class ShapeBuilder
{
public:
    // threads: how many threads build beside the scan; 0 builds on the scan's
    // thread, each element as it comes or, inBatches, a batch of them at a
    // time (the scan and the building each stay warm in the caches longer).
    // Records come from `arena`, or from branches of it on the threads.
    ShapeBuilder(NSVGimage *image, float dpi, NSVGrecordArena *arena, int threads, bool inBatches);
    // Stops the threads; records made but not filed go with the arena.
    ~ShapeBuilder();
    ShapeBuilder(const ShapeBuilder &) = delete;
    ShapeBuilder &operator=(const ShapeBuilder &) = delete;

    // Builds the element whose entry is the scan's top one, its own
    // presentation attributes applied there already or, unless
    // presentationApplied, to be applied on an entry pushed onto a copy.
    // The attribute texts must stay until finish.
    void build(
        const SvgParseContext &scan, DrawableKind kind, const char **attributes, bool presentationApplied);
    // A symbol of this id starts: its earlier members are forgotten.
    void startSymbol(const char *symbolId);
    // How many elements were handed over so far: numbers the elements in
    // their order, which the shapes they make keep in BuiltShapes::grouped.
    int64_t handedOver() const { return m_handedOver; }
    // Waits for every element handed over and moves what was filed into
    // scan.built; a failure while building is thrown again here.
    void finish(SvgParseContext &scan);

private:
    // The scan's counters and view box that an element's shape depends on.
    struct ScanState
    {
        bool inDefs;
        bool inSymbol;
        bool keepUnpaintedShapes;
        int32_t groupCounter;
        int32_t layerCount;
        float viewMinX, viewMinY, viewWidth, viewHeight;

        void takeFrom(const SvgParseContext &scan);
        void giveTo(SvgParseContext &p) const;
    };
    // An element handed over with the state it inherits, and what it made.
    struct Element
    {
        DrawableKind kind;
        bool startsSymbol;
        bool inNamedGroup;
        bool presentationPending;
        bool shown;  // the element's entry is visible, once made
        ScanState scan;
        NSVGattrib attr;
        char symbolId[kIdSize];
        size_t firstAttribute;  // into the batch's attribute texts, null-ended
        MadeShape made;
    };
    enum class BatchState : uint8_t { Waiting, Making, Made };
    // Element records are made once per batch and written over: clearing
    // them for each element cost the scan more than filling them.
    struct Batch
    {
        explicit Batch(size_t capacity)
            : elements(capacity)
        { }
        bool full() const { return count == elements.size(); }
        void clear()
        {
            count = 0;
            attributes.clear();
        }

        std::vector<Element> elements;  // the first `count` are in use
        size_t count = 0;
        std::vector<const char *> attributes;
        BatchState state = BatchState::Waiting;
    };
    // Where elements are made into shapes: a thread, or the scan itself.
    struct Maker
    {
        Maker(NSVGimage *image, float dpi, NSVGrecordArena &arena);
        SvgParseContext shapes;
        NSVGrecordArena &arena;
        std::thread thread;
    };

    Element &add();
    void make(Maker &maker, Batch &batch);
    void file(Batch &batch);
    void handOver();
    // Without threads: makes and files the batch being filled.
    void makeAndFileOwn();
    void work(Maker &maker);
    std::deque<std::unique_ptr<Batch>>::iterator firstWaiting();
    // Makes the first batch that waits with `maker`, then files what is made
    // in order; false when no batch waits. Called and returns with the lock held.
    bool makeWaiting(Maker &maker, std::unique_lock<std::mutex> &lock);
    void fileMadeBatches(std::unique_lock<std::mutex> &lock);
    void stopThreads();

    NSVGimage *m_image;
    BuiltShapes m_built;
    int64_t m_handedOver = 0;
    int64_t m_filed = 0;
    std::vector<std::unique_ptr<Maker>> m_makers;
    // The scan's own, for the batches it makes instead of waiting for the threads.
    std::unique_ptr<Maker> m_scanMaker;
    bool m_beside = false;
    std::unique_ptr<Batch> m_filling;

    // Batches handed over stay in m_inFlight, in order, until they are
    // filed; they come back emptied through m_spare.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Batch>> m_inFlight;
    std::vector<std::unique_ptr<Batch>> m_spare;
    size_t m_batches = 1;
    bool m_finishing = false;
    bool m_filingTaken = false;
    bool m_failed = false;  // after a failure batches are only passed back
    std::exception_ptr m_failure;
};

}  // namespace rvsvgcore::svgparse
