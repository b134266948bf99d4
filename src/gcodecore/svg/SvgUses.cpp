#include "gcodecore/svg/SvgUses.h"

#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/SvgElements.h"
#include "gcodecore/svg/SvgPathData.h"
#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace rvsvgcore::svgparse {

namespace {

bool isPlaceholder(const NSVGshape &shape)
{
    return (shape.visible & 2) != 0;
}

// A chain of new shapes linked by next and prev; frees them unless released.
class ShapeRun
{
public:
    ShapeRun() = default;
    ShapeRun(ShapeRun &&other) noexcept
        : first(std::exchange(other.first, nullptr))
        , last(std::exchange(other.last, nullptr))
    { }
    ShapeRun &operator=(ShapeRun &&) = delete;
    ~ShapeRun()
    {
        while (first)
            nsvgFreeShape(std::exchange(first, first->next));
    }

    void append(NSVGshape *shape)
    {
        if (!shape)
            return;
        shape->prev = last;
        shape->next = nullptr;
        (last ? last->next : first) = shape;
        last = shape;
    }
    void append(ShapeRun &&run)
    {
        if (!run.first)
            return;
        run.first->prev = last;
        (last ? last->next : first) = run.first;
        last = run.last;
        run.first = run.last = nullptr;
    }

    NSVGshape *first = nullptr;
    NSVGshape *last = nullptr;
};

using Chain = std::vector<std::string_view>;

// Enough to say what went wrong; a drawing of thousands of broken uses needn't list them all.
constexpr std::size_t kNamedReferences = 20;

// Notes a use that drew nothing, and why, once.
void noteUnresolved(SvgParseContext &p, uint8_t flag, std::string_view id, std::string_view why)
{
    p.image->flags |= flag;
    std::vector<std::string> &named = p.image->unresolvedReferences;
    std::string entry = id.empty() ? std::string(why) : "#" + std::string(id) + " (" + std::string(why) + ")";
    if (named.size() < kNamedReferences && std::find(named.begin(), named.end(), entry) == named.end())
        named.push_back(std::move(entry));
}

void exhaustCopyBudget(SvgParseContext &p)
{
    if (p.copyBudgetExhausted)
        return;
    p.copyBudgetExhausted = true;
    std::fputs("Max symbol copies reached\n", stdout);
    noteUnresolved(p, NSVG_FLAG_DEPTH_LIMIT_REACHED, {}, "copies beyond the limit of a drawing");
}

int64_t pointCount(const NSVGshape &shape)
{
    int64_t count = 0;
    for (const NSVGpath *path = shape.paths; path; path = path->next)
        count += path->npts;
    return count;
}

void growBox(float *box, float x, float y, bool first)
{
    box[0] = first ? x : std::min(box[0], x);
    box[1] = first ? y : std::min(box[1], y);
    box[2] = first ? x : std::max(box[2], x);
    box[3] = first ? y : std::max(box[3], y);
}

NSVGpath *transformedPath(const NSVGpath &source, const float *t)
{
    NSVGpath *path = nsvgAllocPath(source.npts);
    if (!path)
        return nullptr;
    for (int i = 0; i < source.npts; ++i) {
        float &x = path->pts[i * 2];
        float &y = path->pts[i * 2 + 1];
        nsvgXformPoint(t, source.pts[i * 2], source.pts[i * 2 + 1], x, y);
        growBox(path->bounds, x, y, i == 0);
    }
    if (source.npts > 0) {
        path->end[0] = path->pts[(source.npts - 1) * 2];
        path->end[1] = path->pts[(source.npts - 1) * 2 + 1];
    }
    return path;
}

// A copy of the shape with every point moved by t; keeps the source's id,
// paints, opacity, keys and index. Null when nothing could be copied.
NSVGshape *transformedCopy(const NSVGshape &source, const float *t)
{
    ShapePtr copy(nsvgAllocShape());
    if (!copy)
        return nullptr;
    const uint8_t arenaMade = copy->arenaMade;
    std::memcpy(copy.get(), &source, sizeof(NSVGshape));
    copy->arenaMade = arenaMade;
    copy->paths = copy->lastPath = nullptr;
    copy->next = copy->prev = nullptr;
    copy->visible = 1;
    for (const NSVGpath *path = source.paths; path; path = path->next) {
        NSVGpath *moved = transformedPath(*path, t);
        if (!moved)
            break;
        (copy->lastPath ? copy->lastPath->next : copy->paths) = moved;
        copy->lastPath = moved;
        growBox(copy->bounds, moved->bounds[0], moved->bounds[1], moved == copy->paths);
        growBox(copy->bounds, moved->bounds[2], moved->bounds[3], false);
    }
    return copy->paths ? copy.release() : nullptr;
}

// The paints a use hands on to what it copies: those it or a use around it gave.
struct UsePaint
{
    NSVGpaint fill {};
    NSVGpaint stroke {};
    uint8_t given = 0;
};

UsePaint throughUse(const UsePaint &outer, const NSVGshape &use)
{
    UsePaint paint = outer;
    if (use.givenPaints & kFillGiven)
        paint.fill = use.fill;
    if (use.givenPaints & kStrokeGiven)
        paint.stroke = use.stroke;
    paint.given |= use.givenPaints;
    return paint;
}

// A copied element takes the use's paint where neither it nor its ancestors gave one.
void takeUsePaint(NSVGshape &copy, const UsePaint &paint)
{
    const uint8_t taken = paint.given & ~copy.givenPaints;
    if (taken & kFillGiven)
        copy.fill = paint.fill;
    if (taken & kStrokeGiven)
        copy.stroke = paint.stroke;
    copy.givenPaints |= taken;
}

NSVGshape *budgetedCopy(SvgParseContext &p, const NSVGshape &source, const float *t, const UsePaint &paint)
{
    const int64_t points = pointCount(source);
    if (p.copiedShapes + 1 > p.budget.maxShapes || p.copiedPoints + points > p.budget.maxPoints) {
        exhaustCopyBudget(p);
        return nullptr;
    }
    ++p.copiedShapes;
    p.copiedPoints += points;
    NSVGshape *copy = transformedCopy(source, t);
    if (copy)
        takeUsePaint(*copy, paint);
    return copy;
}

// The four numbers of a view box, separated by blanks or commas.
bool readFourNumbers(const char *text, float *values)
{
    for (int i = 0; i < 4; ++i) {
        while (isSvgSpace(*text) || *text == ',')
            ++text;
        const char *next = nsvgReadNumber(text, values[i]);
        if (next == text)
            return false;
        text = next;
    }
    return true;
}

// A use of a symbol with a view box draws the view box into the use's width
// and height, or the symbol's own when the use gives none.
void placeInSymbolViewport(const SvgParseContext &p, const NSVGshape &placeholder, float *xform)
{
    const auto found = p.symbolViewports.find(std::string_view(placeholder.href));
    if (found == p.symbolViewports.end())
        return;
    const SvgParseContext::SymbolViewport &viewport = found->second;
    const float width = placeholder.useWidth > 0.0f ? placeholder.useWidth : viewport.width;
    const float height = placeholder.useHeight > 0.0f ? placeholder.useHeight : viewport.height;
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const float *box = viewport.viewBox;
    const ViewBoxTransform fit
        = viewBoxTransform(viewport.preserveAspectRatio, box[0], box[1], box[2], box[3], width, height);
    const float own[6] = {static_cast<float>(fit.scaleX), 0.0f, 0.0f, static_cast<float>(fit.scaleY),
        static_cast<float>(fit.translateX), static_cast<float>(fit.translateY)};
    nsvgXformPremultiply(xform, own);
}

// The transform that places an element named by a use: first undo where
// the element's own ancestors put it, then apply the use's. False when the
// ancestors flattened the element beyond recovery.
bool placeByUse(const float *useXform, const float *parentXform, float *placed)
{
    const float *m = parentXform;
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[2]) * m[1];
    if (std::abs(det) < 1e-12)
        return false;
    const float inverse[6]
        = {static_cast<float>(m[3] / det), static_cast<float>(-m[1] / det), static_cast<float>(-m[2] / det),
            static_cast<float>(m[0] / det), static_cast<float>((m[2] * m[5] - m[3] * m[4]) / det),
            static_cast<float>((m[1] * m[4] - m[0] * m[5]) / det)};
    std::memcpy(placed, useXform, 6 * sizeof(float));
    nsvgXformPremultiply(placed, inverse);
    return true;
}

ShapeRun nsvgResolveSymbol(SvgParseContext &p, std::string_view id, const float *xform, const UsePaint &paint,
    int depth, Chain &chain);

// What a placeholder draws when it is copied with the transform given.
ShapeRun expandPlaceholder(SvgParseContext &p, const NSVGshape &placeholder, const float *xform,
    const UsePaint &paint, int depth, Chain &chain)
{
    float combined[6];
    std::memcpy(combined, xform, sizeof(combined));
    nsvgXformPremultiply(combined, placeholder.xform);
    placeInSymbolViewport(p, placeholder, combined);
    return nsvgResolveSymbol(p, placeholder.href, combined, throughUse(paint, placeholder), depth + 1, chain);
}

// Copies of the shapes and uses in the given order; the uses are expanded a level deeper.
template <typename Members, typename Shape>
ShapeRun copyMembers(SvgParseContext &p, const Members &members, Shape &&shapeOf, const float *xform,
    const UsePaint &paint, int depth, std::string_view id, Chain &chain)
{
    ShapeRun result;
    chain.push_back(id);
    for (const auto &member : members) {
        const NSVGshape *shape = shapeOf(member);
        if (!shape)
            continue;
        if (isPlaceholder(*shape))
            result.append(expandPlaceholder(p, *shape, xform, paint, depth, chain));
        else
            result.append(budgetedCopy(p, *shape, xform, paint));
    }
    chain.pop_back();
    return result;
}

// Every shape and use of a named group, in element order, but those hidden
// inside the group.
ShapeRun copyGroup(SvgParseContext &p, const SvgParseContext::NamedGroup &group, const float *xform,
    const UsePaint &paint, int depth, std::string_view id, Chain &chain)
{
    if (group.ownDisplayNone)
        return {};
    float placed[6];
    if (!placeByUse(xform, group.parentXform, placed))
        return {};
    const LargeTable<BuiltShapes::GroupedShape> &grouped = p.built.grouped;
    const auto before
        = [](const BuiltShapes::GroupedShape &entry, int64_t element) { return entry.element < element; };
    const auto first = std::lower_bound(grouped.begin(), grouped.end(), group.firstElement, before);
    const auto end = std::lower_bound(first, grouped.end(), group.endElement, before);
    const auto shapeOf = [&group](const BuiltShapes::GroupedShape &entry) -> const NSVGshape * {
        const bool hiddenInside = group.shown && !entry.shown;
        return (entry.shape->visible & 1) && !hiddenInside ? entry.shape : nullptr;
    };
    return copyMembers(p, std::span(first, end), shapeOf, placed, paint, depth, id, chain);
}

ShapeRun nsvgResolveSymbol(SvgParseContext &p, std::string_view id, const float *xform, const UsePaint &paint,
    int depth, Chain &chain)
{
    ShapeRun result;
    if (p.copyBudgetExhausted)
        return result;
    if (++p.expandedReferences > p.budget.maxReferences) {
        exhaustCopyBudget(p);
        return result;
    }
    if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
        std::printf(
            "Cycle detected in symbol resolution for ID: %.*s\n", static_cast<int>(id.size()), id.data());
        noteUnresolved(p, NSVG_FLAG_REFERENCE_CYCLE, id, "refers to itself");
        return result;
    }
    if (depth >= kMaxSymbolDepth) {
        std::fputs("Max symbol depth reached\n", stdout);
        noteUnresolved(p, NSVG_FLAG_DEPTH_LIMIT_REACHED, id, "nested too deeply");
        return result;
    }
    // A group's shapes carry its id too: the group goes first.
    if (const auto group = p.namedGroups.find(id); group != p.namedGroups.end())
        return copyGroup(p, *group->second, xform, paint, depth, id, chain);
    if (const auto found = p.idMap.find(id); found != p.idMap.end()) {
        const NSVGshape &shape = *found->second.shape;
        float placed[6];
        // Own display none can't be used; hidden by an ancestor or kept in defs can.
        if (!(shape.visible & 1) || !placeByUse(xform, found->second.parentXform, placed))
            return result;
        if (!isPlaceholder(shape)) {
            result.append(budgetedCopy(p, shape, placed, paint));
            return result;
        }
        chain.push_back(id);
        result.append(expandPlaceholder(p, shape, placed, paint, depth, chain));
        chain.pop_back();
        return result;
    }
    const auto symbol = p.built.symbolMembers.find(id);
    if (symbol == p.built.symbolMembers.end() && p.imageIds.contains(id)) {
        p.image->flags |= NSVG_FLAG_HAS_IMAGE;
        return result;
    }
    if (symbol == p.built.symbolMembers.end()) {
        std::fputs("Error: Symbol resolution failed\n", stdout);
        noteUnresolved(p, NSVG_FLAG_UNRESOLVED_REFERENCE, id, "missing");
        return result;
    }
    float placed[6];
    const auto parent = p.symbolParents.find(id);
    if (parent == p.symbolParents.end() || !placeByUse(xform, parent->second.data(), placed))
        return result;
    const auto shapeOf = [](const NSVGshape *member) { return member; };
    return copyMembers(p, symbol->second, shapeOf, placed, paint, depth, id, chain);
}

// Puts the run where the placeholder stands in the image list and unlinks
// the placeholder.
void replacePlaceholder(SvgParseContext &p, NSVGshape *placeholder, ShapeRun &run)
{
    NSVGshape *before = placeholder->prev;
    NSVGshape *after = placeholder->next;
    NSVGshape *first = run.first ? run.first : after;
    NSVGshape *last = run.last ? run.last : before;
    (before ? before->next : p.image->shapes) = first;
    (after ? after->prev : p.built.tail) = last;
    if (run.first) {
        run.first->prev = before;
        run.last->next = after;
    }
    run.first = run.last = nullptr;
}

// Maps each id a use names to the last shape and the last group of that
// id: the only lookups resolution makes. A large drawing names few of its
// many ids.
void mapNamedIds(SvgParseContext &p)
{
    std::unordered_set<std::string_view> named;
    for (const NSVGshape *placeholder : p.built.useList)
        named.insert(placeholder->href);
    for (const NSVGshape *shape : p.built.sideList) {
        if (isPlaceholder(*shape))
            named.insert(shape->href);
    }
    std::unordered_set<size_t> namedHashes;
    for (const std::string_view id : named)
        namedHashes.insert(std::hash<std::string_view> {}(id));
    for (const BuiltShapes::ShapeWithId &entry : p.built.withId) {
        if (namedHashes.count(entry.idHash) == 0)
            continue;
        const std::string_view id(entry.shape->id);
        if (named.count(id) != 0)
            p.idMap.insert_or_assign(id, SvgParseContext::IdTarget {entry.shape, entry.parentXform});
    }
    for (const SvgParseContext::IdentifiedGroup &closed : p.closedNamedGroups) {
        if (named.count(closed.id) != 0)
            p.namedGroups.insert_or_assign(closed.id, &closed.group);
    }
}

}  // namespace

void addUse(SvgParseContext &p, const char **attributes)
{
    nsvgResetPoints(p);
    float x = 0, y = 0;
    readLengths(p, attributes,
        {{"x", LengthAxis::X, &x}, {"y", LengthAxis::Y, &y}, {"width", LengthAxis::Width, &p.top().useWidth},
            {"height", LengthAxis::Height, &p.top().useHeight}});
    NSVGattrib &attr = p.top();
    // x and y translate inside the use's own transform, so an enclosing scale scales them too.
    attr.xform[4] += attr.xform[0] * x + attr.xform[2] * y;
    attr.xform[5] += attr.xform[1] * x + attr.xform[3] * y;
    if (p.inSymbol ? attr.hidden != 0 : attr.visible == 0)
        return;
    if (isUnseen(attr))
        return;

    ShapePtr placeholder(nsvgAllocShape());
    if (!placeholder) {
        std::fputs("Failed to alloc mem in addUse\n", stdout);
        return;
    }
    std::memcpy(placeholder->id, attr.id, sizeof(placeholder->id));
    std::memcpy(placeholder->href, attr.href, sizeof(placeholder->href));
    std::memcpy(placeholder->xform, attr.xform, sizeof(placeholder->xform));
    placeholder->useWidth = attr.useWidth;
    placeholder->useHeight = attr.useHeight;
    placeholder->fillRule = attr.fillRule;
    setPaints(*placeholder, attr);
    placeholder->visible = attr.visible ? 3 : 2;

    MadeShape &made = p.made;
    if (p.inSymbol) {
        made.filing = kFileAside | (p.symbolId[0] != '\0' ? kFileAsSymbolMember : 0);
    } else if (p.inDefs) {
        // Drawn only where another use names it.
        made.filing = kFileAside;
        if (attr.id[0] != '\0')
            fileWithId(made, attr);
    } else {
        made.filing = kFileInImage | kFileAsUse;
        // A use can name another use.
        if (attr.id[0] != '\0')
            fileWithId(made, attr);
    }
    made.shape = placeholder.release();
}

void nsvgParseSymbol(SvgParseContext &p, const char **attributes)
{
    SvgParseContext::SymbolViewport viewport;
    bool hasViewBox = false;
    applyAttributes(p, attributes, [&](const char *name, const char *value) {
        if (equals(name, "width"))
            viewport.width = nsvgParseCoordinate(value, 0.0f, 0.0f, p.dpi);
        else if (equals(name, "height"))
            viewport.height = nsvgParseCoordinate(value, 0.0f, 0.0f, p.dpi);
        else if (equals(name, "viewBox"))
            hasViewBox = readFourNumbers(value, viewport.viewBox);
        else if (equals(name, "preserveAspectRatio"))
            viewport.preserveAspectRatio = value;
        else
            return;
        p.image->flags |= NSVG_FLAG_SYMBOL_VIEWPORT;
    });
    const char *id = p.top().id;
    if (hasViewBox && id[0] != '\0')
        p.symbolViewports.insert_or_assign(std::string(id), std::move(viewport));
}

void nsvgResolveUses(SvgParseContext &p)
{
    if (p.built.useList.empty())
        return;
    mapNamedIds(p);
    // Every placeholder is expanded before any is replaced: a use can name another.
    std::vector<ShapeRun> runs;
    runs.reserve(p.built.useList.size());
    for (NSVGshape *placeholder : p.built.useList) {
        Chain chain;
        float xform[6];
        std::memcpy(xform, placeholder->xform, sizeof(xform));
        placeInSymbolViewport(p, *placeholder, xform);
        runs.push_back(
            nsvgResolveSymbol(p, placeholder->href, xform, throughUse({}, *placeholder), 0, chain));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        NSVGshape *placeholder = p.built.useList[i];
        for (const NSVGshape *shape = runs[i].first; shape; shape = shape->next)
            addShapeKeys(p.built, keysOf(*shape));
        replacePlaceholder(p, placeholder, runs[i]);
        nsvgFreeShape(placeholder);
    }
    p.built.useList.clear();
}

}  // namespace rvsvgcore::svgparse
