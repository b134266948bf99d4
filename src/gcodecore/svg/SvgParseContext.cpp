/*
 * Keeps the attribute stack of one parse and files the shapes it makes. Each pushed entry starts
 * as a copy of its parent's; it decides whether a shape shows and with which paints. fileShape
 * then puts the shape into the image's list, the records for uses, or both. Keys gather unsorted
 * meanwhile, so storeShapeKeys has to run after the last shape is filed, or later keys are missing
 * from the image.
 */
#include "gcodecore/svg/SvgParseContext.h"

#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rvsvgcore::svgparse {

PointBuffer::~PointBuffer()
{
    std::free(pts);
}

SvgParseContext::SvgParseContext(NSVGimage *image, float dpi, const CopyBudget &budget)
    : image(image)
    , dpi(dpi)
    , budget(budget)
{
    // Zeroing leaves empty strings and cleared flags, so only the non-zero defaults follow.
    // fillColor stays 0: with hasFill set, the default fill is black.
    std::memset(attrs, 0, sizeof(attrs));
    NSVGattrib &base = attrs[0];
    nsvgXformIdentity(base.xform);
    nsvgXformIdentity(base.parentXform);
    base.opacity = 1.0f;
    base.fillOpacity = 1.0f;
    base.strokeOpacity = 1.0f;
    base.strokeWidth = 1.0f;
    base.fontSize = kDefaultFontSize;
    base.hasFill = 1;
    base.visible = 1;
}

// symbolMembers and withId point to shapes as well but don't own them, so only the side list is
// walked.
SvgParseContext::~SvgParseContext()
{
    nsvgFreePaths(plist);
    for (NSVGshape *shape : built.sideList)
        nsvgFreeShape(shape);
}

void SvgParseContext::pushAttr()
{
    // Entry 127 is the last. Deeper elements share it and are only counted: after three refused
    // pushes, three pops use up the count and the fourth leaves the entry.
    if (attrHead >= kAttribStackSize - 1) {
        ++skippedPushes;
        return;
    }
    attrs[attrHead + 1] = attrs[attrHead];
    ++attrHead;
    makeChildEntry(attrs[attrHead]);
}

void SvgParseContext::popAttr()
{
    if (skippedPushes > 0) {
        --skippedPushes;
        return;
    }
    if (attrHead > 0)
        --attrHead;
}

void copyField(char *field, size_t size, const char *text)
{
    // Leaves room for the terminator: a 64-byte field keeps 63 characters. A size of 0 would wrap
    // around, so it must be at least 1.
    const size_t length = strnlen(text, size - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

namespace {

uint32_t paintColor(float opacity, uint32_t rgb)
{
    // Opacity must lie in 0 to 1 and rgb must leave the top byte clear. The alpha is cut, not
    // rounded: 0.5 gives 127.5, stored as 127.
    return static_cast<uint32_t>(opacity * 255.0f) << 24 | rgb;
}

}  // namespace

bool isUnseen(const NSVGattrib &attr)
{
    if (attr.invisible || attr.opacity <= 0.0f)
        return true;
    // Only a paint made transparent hides a shape: one with neither stroke nor fill is
    // still drawn along its outline.
    const bool strokeUnseen = !attr.hasStroke || attr.strokeOpacity <= 0.0f;
    const bool fillUnseen = !attr.hasFill || attr.fillOpacity <= 0.0f;
    const bool anyTransparent
        = (attr.hasStroke && attr.strokeOpacity <= 0.0f) || (attr.hasFill && attr.fillOpacity <= 0.0f);
    return anyTransparent && strokeUnseen && fillUnseen;
}

bool showsNothing(const NSVGattrib &attr, bool fillCanShow)
{
    if (attr.invisible || attr.opacity <= 0.0f)
        return true;
    // Unlike isUnseen, this counts the stroke's width, and a shape with neither paint shows
    // nothing.
    const bool strokeShows = attr.hasStroke && attr.strokeOpacity > 0.0f && attr.strokeWidth > 0.0f;
    const bool fillShows = fillCanShow && attr.hasFill && attr.fillOpacity > 0.0f;
    return !strokeShows && !fillShows;
}

bool showsNothing(const SvgParseContext &p, const NSVGattrib &attr, bool fillCanShow)
{
    if (p.keepUnpaintedShapes)
        return attr.invisible || attr.opacity <= 0.0f;
    return showsNothing(attr, fillCanShow);
}

void setPaints(NSVGshape &shape, const NSVGattrib &attr)
{
    shape.givenPaints = attr.givenPaints;
    // A paint that isn't set leaves the record alone, which in a freshly zeroed shape means
    // NSVG_PAINT_NONE.
    if (attr.hasFill) {
        shape.fill.type = NSVG_PAINT_COLOR;
        shape.fill.color = paintColor(attr.fillOpacity, attr.fillColor);
    }
    if (attr.hasStroke) {
        shape.stroke.type = NSVG_PAINT_COLOR;
        shape.stroke.color = paintColor(attr.strokeOpacity, attr.strokeColor);
    }
}

ShapeKeys keysOf(const NSVGshape &shape)
{
    // The sets hold signed keys, so opaque black, 0xFF000000, is filed as -16777216.
    return {static_cast<int32_t>(shape.stroke.color), shape.groupNumber, shape.layerId};
}

void addShapeKeys(BuiltShapes &built, const ShapeKeys &keys)
{
    // Compares with the last key only: 5, 5, 7, 5 is kept as 5, 7, 5, and storeShapeKeys drops the
    // remaining repeat.
    const auto record = [](std::vector<int32_t> &list, int32_t key) {
        if (list.empty() || list.back() != key)
            list.push_back(key);
    };
    record(built.strokeColorKeys, keys.strokeColor);
    record(built.groupNumberKeys, keys.groupNumber);
    record(built.layerIdKeys, keys.layerId);
}

void storeShapeKeys(SvgParseContext &p)
{
    const auto store = [](std::vector<int32_t> &keys, std::set<int32_t> &set) {
        // Group numbers and layer ids mostly come in rising order already.
        if (!std::is_sorted(keys.begin(), keys.end()))
            std::sort(keys.begin(), keys.end());
        // unique drops equal neighbours only, which is why the keys are sorted first.
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // Sorted, each insert lands at the end: linear in the keys.
        for (const int32_t key : keys)
            set.insert(set.end(), key);
        keys = {};
    };
    // The image's three sets must exist by now, as their pointers are followed without a check.
    store(p.built.strokeColorKeys, *p.image->strokeColors);
    store(p.built.groupNumberKeys, *p.image->groupNumbers);
    store(p.built.layerIdKeys, *p.image->layerIds);
}

void fileWithId(MadeShape &made, const NSVGattrib &attr)
{
    made.filing |= kFileWithId;
    // A lookup has to hash the id as a string_view too, and still compare the ids, since different
    // ids can share a hash.
    made.idHash = std::hash<std::string_view> {}(attr.id);
    std::memcpy(made.parentXform, attr.parentXform, sizeof(made.parentXform));
}

void fileShape(BuiltShapes &built, NSVGimage &image, const char *symbolId, const MadeShape &made)
{
    NSVGshape *shape = made.shape;
    if (!shape)
        return;
    if (made.filing & kFileWithId) {
        BuiltShapes::ShapeWithId &entry = built.withId.emplace_back();
        entry.shape = shape;
        entry.idHash = made.idHash;
        std::memcpy(entry.parentXform, made.parentXform, sizeof(entry.parentXform));
    }
    if (made.filing & kFileAside)
        built.sideList.push_back(shape);
    if (made.filing & kFileAsSymbolMember) {
        // A symbol without an entry is passed over; none is made here.
        const auto members = built.symbolMembers.find(std::string_view(symbolId));
        if (members != built.symbolMembers.end())
            members->second.push_back(shape);
    }
    if (!(made.filing & kFileInImage))
        return;
    // A placeholder is replaced when uses are resolved, so its own keys stay out of the sets.
    if (!(made.filing & kFileAsUse))
        addShapeKeys(built, made.keys);
    shape->prev = built.tail;
    shape->next = nullptr;
    if (built.tail)
        built.tail->next = shape;
    else
        image.shapes = shape;
    built.tail = shape;
    shape->index = built.count++;
    if (made.filing & kFileAsUse) {
        built.useList.push_back(shape);
    } else if (built.count - built.countAtRunStart > kShapesPerRun) {
        // The count already includes this shape: the one with index 16384 makes it 16385 and
        // starts the second run. If a use falls there, the next ordinary shape starts the run
        // instead.
        built.runStarts.push_back(shape);
        built.countAtRunStart = built.count;
    }
}

}  // namespace rvsvgcore::svgparse
