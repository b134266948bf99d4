#include "gcodecore/svg/SvgImage.h"

#include "base/UsableCores.h"
#include "gcodecore/svg/FetchAhead.h"
#include "gcodecore/svg/SvgElements.h"
#include "gcodecore/svg/SvgParseContext.h"
#include "gcodecore/svg/SvgShapeBuilder.h"
#include "gcodecore/svg/SvgUses.h"
#include "gcodecore/svg/SvgValues.h"
#include "gcodecore/svg/SvgXmlScanner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace rvsvgcore {

namespace {

using namespace svgparse;

constexpr float kNoBounds = 3.40282347e+38f;

struct ImageDelete
{
    void operator()(NSVGimage *image) const { nsvgDelete(image); }
};

void unionBox(float *box, const float *other, bool first)
{
    box[0] = first ? other[0] : std::min(box[0], other[0]);
    box[1] = first ? other[1] : std::min(box[1], other[1]);
    box[2] = first ? other[2] : std::max(box[2], other[2]);
    box[3] = first ? other[3] : std::max(box[3], other[3]);
}

// Union of the shape boxes; all zero when there are no shapes.
void shapesBox(const NSVGimage &image, float *box)
{
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next)
        unionBox(box, shape->bounds, shape == image.shapes);
}

// One axis of the view box when the document gave none: the document size
// in pixels, else the content box.
void settleAxis(float &viewMin, float &viewSize, float imageSize, float boxMin, float boxMax)
{
    if (viewSize != 0)
        return;
    if (imageSize > 0) {
        viewSize = imageSize;
        return;
    }
    viewMin = boxMin;
    viewSize = boxMax - boxMin;
}

void settleViewBox(SvgParseContext &p)
{
    NSVGimage &image = *p.image;
    float box[4] = {0, 0, 0, 0};
    if ((p.viewWidth == 0 && !(image.width > 0)) || (p.viewHeight == 0 && !(image.height > 0)))
        shapesBox(image, box);
    settleAxis(p.viewMinX, p.viewWidth, image.width, box[0], box[2]);
    settleAxis(p.viewMinY, p.viewHeight, image.height, box[1], box[3]);
    // A missing size follows the given one in the view box's proportions, so
    // the aspect handling has nothing to fit.
    if (image.width == 0)
        image.width
            = image.height > 0 && p.viewHeight > 0 ? p.viewWidth * image.height / p.viewHeight : p.viewWidth;
    if (image.height == 0)
        image.height
            = image.width > 0 && p.viewWidth > 0 ? p.viewHeight * image.width / p.viewWidth : p.viewHeight;
}

// Offset (in view units) that places the scaled view box inside the viewport.
float alignmentOffset(int32_t align, float viewportSize, float viewSize, float scale)
{
    // A collapsed view box has nothing to place (and must not turn into NaN).
    if (!(scale > 0.0f) || align == 0)
        return 0.0f;
    const float spare = viewportSize - viewSize * scale;
    return align == 1 ? spare / 2.0f / scale : spare / scale;
}

// The view box to output unit step: x' = (x + tx) * sx * us, likewise y.
struct OutputScale
{
    float tx, ty, sx, sy, us;

    void apply(float *point) const
    {
        point[0] = (point[0] + tx) * sx * us;
        point[1] = (point[1] + ty) * sy * us;
    }
};

void scaleShape(NSVGshape &shape, const OutputScale &given)
{
    // A copy: the points written below can't be taken to change it, so its
    // factors stay in registers and the points are moved several at a time.
    const OutputScale scale = given;
    scale.apply(&shape.bounds[0]);
    scale.apply(&shape.bounds[2]);
    for (NSVGpath *path = shape.paths; path; path = path->next) {
        scale.apply(&path->bounds[0]);
        scale.apply(&path->bounds[2]);
        scale.apply(path->end);
        for (int i = 0; i < path->npts; ++i)
            scale.apply(&path->pts[i * 2]);
    }
}

// The box of a later run of shapes, to be joined into the box of the runs
// before it: what folding them in one by one would have made of it. A
// value that is not a number never widens a box, so it is passed over.
struct RunBox
{
    float box[4];
    bool taken[4] = {false, false, false, false};

    void widen(const float *bounds)
    {
        for (int i = 0; i < 4; ++i) {
            const float value = bounds[i];
            if (std::isnan(value))
                continue;
            const bool wider = i < 2 ? value < box[i] : box[i] < value;
            if (!taken[i] || wider) {
                box[i] = value;
                taken[i] = true;
            }
        }
    }

    void joinInto(float *imageBox) const
    {
        for (int i = 0; i < 4; ++i) {
            if (taken[i])
                imageBox[i] = i < 2 ? std::min(imageBox[i], box[i]) : std::max(imageBox[i], box[i]);
        }
    }
};

constexpr unsigned kMaxScaleThreads = 4;

// Moves every shape into the output unit and takes the image's box on the
// way. A large drawing's runs of shapes are moved by threads side by side;
// the image's box is the runs' boxes joined in order.
void moveShapes(NSVGimage &image, const std::vector<NSVGshape *> &laterRunStarts, const OutputScale &scale,
    unsigned cores)
{
    std::vector<NSVGshape *> runStarts {image.shapes};
    // Uses that drew nothing may have left a recorded start at the front.
    const bool startsAtFront = !laterRunStarts.empty() && laterRunStarts.front() == image.shapes;
    runStarts.insert(runStarts.end(), laterRunStarts.begin() + (startsAtFront ? 1 : 0), laterRunStarts.end());
    runStarts.push_back(nullptr);
    const size_t runs = runStarts.size() - 1;
    std::vector<RunBox> runBoxes(runs);
    const auto moveRun = [&](size_t run) {
        // Each run's box is kept apart until the run ends: runs side by side
        // would otherwise write to the same cache lines shape after shape.
        float firstBox[4] = {0, 0, 0, 0};
        RunBox box;
        FetchAhead fetch;
        for (NSVGshape *shape = runStarts[run]; shape != runStarts[run + 1]; shape = shape->next) {
            fetch.past(shape);
            scaleShape(*shape, scale);
            if (run == 0)
                unionBox(firstBox, shape->bounds, shape == image.shapes);
            else
                box.widen(shape->bounds);
        }
        if (run == 0)
            std::copy(firstBox, firstBox + 4, image.bounds);
        else
            runBoxes[run] = box;
    };
    std::atomic<size_t> nextRun {0};
    const auto moveRuns = [&] {
        for (size_t run = nextRun++; run < runs; run = nextRun++)
            moveRun(run);
    };
    std::vector<std::thread> helpers;
    const unsigned threads = std::min({cores, kMaxScaleThreads, static_cast<unsigned>(runs)});
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(moveRuns);
        } catch (const std::system_error &) {
            break;
        }
    }
    moveRuns();
    for (std::thread &helper : helpers)
        helper.join();
    for (size_t run = 1; run < runs; ++run)
        runBoxes[run].joinInto(image.bounds);
}

OutputScale outputScale(const SvgParseContext &p, const char *units)
{
    const NSVGimage &image = *p.image;
    float sx = p.viewWidth > 0 ? image.width / p.viewWidth : 0.0f;
    float sy = p.viewHeight > 0 ? image.height / p.viewHeight : 0.0f;
    float tx = -p.viewMinX;
    float ty = -p.viewMinY;
    // A collapsed view box axis has nothing to fit: the other axis keeps its scale.
    if (p.alignType != 0 && sx > 0.0f && sy > 0.0f) {
        const float scale = p.alignType == 1 ? std::min(sx, sy) : std::max(sx, sy);
        sx = sy = scale;
        tx += alignmentOffset(p.alignX, image.width, p.viewWidth, scale);
        ty += alignmentOffset(p.alignY, image.height, p.viewHeight, scale);
    }
    return {tx, ty, sx, sy, 1.0f / nsvgUnitFactor(units, p.dpi)};
}

void scaleToOutputUnit(SvgParseContext &p, const char *units, unsigned cores)
{
    NSVGimage &image = *p.image;
    const OutputScale scale = outputScale(p, units);
    image.width *= scale.us;
    image.height *= scale.us;
    moveShapes(image, p.built.runStarts, scale, cores);
}

// Threads beside the scan pay off only for a large text, and only where
// another core can run them: on one core they would only take turns with
// the scan, which then builds the batches itself. Two of them keep up with
// the scan; on two cores the three share them, and the scan builds batches
// itself when the threads fall behind.
int builderThreads(unsigned cores)
{
    return cores < 2 ? 0 : 2;
}

// Below this many keys a thread to sort them costs more than it saves.
constexpr size_t kKeysBesideFrom = 4096;

// Fills the image's key sets and moves the shapes into the output unit,
// side by side where another core can take the sets: neither step reads
// what the other writes, and sorting the keys of a large drawing into sets
// would otherwise keep every other core waiting.
void storeKeysWhileScaling(SvgParseContext &p, const char *units, unsigned cores)
{
    const size_t keys
        = p.built.strokeColorKeys.size() + p.built.groupNumberKeys.size() + p.built.layerIdKeys.size();
    std::thread keeper;
    std::exception_ptr keeperFailure;
    if (cores >= 2 && keys >= kKeysBesideFrom) {
        try {
            keeper = std::thread([&p, &keeperFailure] {
                try {
                    storeShapeKeys(p);
                } catch (...) {
                    keeperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: the keys are stored after the move.
        }
    }
    try {
        scaleToOutputUnit(p, units, cores);
    } catch (...) {
        if (keeper.joinable())
            keeper.join();
        throw;
    }
    if (!keeper.joinable()) {
        storeShapeKeys(p);
        return;
    }
    keeper.join();
    if (keeperFailure)
        std::rethrow_exception(keeperFailure);
}

void finishImage(SvgParseContext &p)
{
    NSVGimage &image = *p.image;
    if (!image.shapes) {
        image.bounds[0] = image.bounds[1] = kNoBounds;
        image.bounds[2] = image.bounds[3] = -kNoBounds;
    }
    image.viewMinX = p.viewMinX;
    image.viewMinY = p.viewMinY;
    image.viewWidth = p.viewWidth;
    image.viewHeight = p.viewHeight;
    image.alignType = p.alignType;
    image.shapeCount = p.built.count;
    if (p.hasLayers)
        image.flags |= NSVG_FLAG_HAS_LAYERS;
    image.groupNames = std::move(p.names);
}

}  // namespace

namespace svgparse {

NSVGimage *parseWith(char *text, const char *units, float dpi, const ParseSettings &settings)
{
    std::unique_ptr<NSVGimage, ImageDelete> image(new (std::nothrow) NSVGimage {});
    if (!image)
        return nullptr;
    try {
        std::unique_ptr<SvgParseContext> context(
            new (std::nothrow) SvgParseContext(image.get(), dpi, settings.budget));
        if (!context)
            return nullptr;
        context->keepUnpaintedShapes = settings.keepUnpaintedShapes;
        image->strokeColors = std::make_shared<std::set<int32_t>>();
        image->groupNumbers = std::make_shared<std::set<int32_t>>();
        image->layerIds = std::make_shared<std::set<int32_t>>();
        image->arena = std::make_unique<NSVGrecordArena>();
        const ParseArenaScope arenaScope(image->arena.get());
        const unsigned cores = rv::base::usableCores();
        // The scan and its builders keep one or two cores busy on their own.
        if (cores <= 2)
            image->arena->prepareNothingAhead();
        if (text) {
            const size_t from = settings.buildShapesBesideFrom;
            const bool large = strnlen(text, from) >= from;
            if (large) {
                image->arena->expectLarge();
                startAtHugePage(context->closedNamedGroups);
            }
            const auto builder = std::make_unique<ShapeBuilder>(
                image.get(), dpi, image->arena.get(), large ? builderThreads(cores) : 0, large);
            context->shapeBuilder = builder.get();
            nsvgParseXML(text, nsvgStartElement, nsvgEndElement, context.get());
            builder->finish(*context);
            context->shapeBuilder = nullptr;
        }
        nsvgResolveUses(*context);
        settleViewBox(*context);
        storeKeysWhileScaling(*context, units, cores);
        finishImage(*context);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return image.release();
}

}  // namespace svgparse

NSVGimage *nsvgParse(char *text, const char *units, float dpi)
{
    return svgparse::parseWith(text, units, dpi, svgparse::ParseSettings {});
}

NSVGimage *nsvgParse(std::string text, const char *units, float dpi)
{
    return nsvgParse(text.data(), units, dpi);
}

}  // namespace rvsvgcore
