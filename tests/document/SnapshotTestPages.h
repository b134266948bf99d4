/*
 * Builds pages straight in memory, without parsing a drawing, from fixed numbers and from values
 * worked out from a tag, an index or a seed, so equal arguments give equal content. samplePage
 * puts the page together: sampleImage supplies the shape list, with the help of sampleGradient and
 * samplePath, and sampleGrouping supplies the preview geometry. The numbers need not agree with
 * one another, so bounds and counts cannot be worked out again from the shapes. A page also keeps
 * plain pointers into its image's shape list, which last only as long as that image.
 */
#pragma once

// Hand-made pages holding every kind of content a page cache file stores:
// colour and gradient paints, several paths, an empty path, an even-odd
// shape, names, key sets and preview geometry.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"

namespace rv::test {

// Hands the caller a raw pointer, which sampleImage hangs on a shape's paint. Stop positions are i
// / stops, so they start at 0 and stay below 1: three stops lie at 0, 1/3 and 2/3, and the third
// has the color 0x80002468.
inline rvsvgcore::NSVGgradient *sampleGradient(int stops, float seed)
{
    rvsvgcore::NSVGgradient *gradient = rvsvgcore::nsvgAllocGradient(stops);
    for (int i = 0; i < 6; ++i)
        gradient->xform[i] = seed + float(i);
    gradient->spread = 2;
    gradient->fx = seed / 2;
    gradient->fy = -seed;
    for (int i = 0; i < stops; ++i)
        gradient->stops[i] = {0x80000000u | std::uint32_t(i * 0x1234), float(i) / float(stops)};
    return gradient;
}

// A point takes two floats in pts, so samplePath(4, 1) fills eight, from 1 to 2.75 in steps of
// 0.25. With points at 0 the loop writes nothing, yet bounds and end still get their values, so an
// empty path is not all zero.
inline rvsvgcore::NSVGpath *samplePath(int points, float seed)
{
    rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(points);
    for (int i = 0; i < 2 * points; ++i)
        path->pts[i] = seed + 0.25f * float(i);
    path->bounds[0] = seed;
    path->bounds[1] = seed + 1;
    path->bounds[2] = seed + 2;
    path->bounds[3] = seed + 3;
    path->end[0] = seed + 4;
    path->end[1] = seed + 5;
    return path;
}

// shapeCount shapes; tag shows up in the ids, names and record fields, so
// pages of different tags differ everywhere.
inline std::shared_ptr<rvsvgcore::NSVGimage> sampleImage(const QByteArray &tag, int shapeCount = 3)
{
    auto *image = new rvsvgcore::NSVGimage {};
    image->bounds[0] = 1.5f;
    image->bounds[1] = 2.5f;
    image->bounds[2] = 90.0f;
    image->bounds[3] = 40.0f;
    image->width = 100.0f;
    image->height = 50.0f;
    image->viewMinX = -3.0f;
    image->viewMinY = 4.0f;
    image->viewWidth = 200.0f;
    image->viewHeight = 100.0f;
    image->alignType = 2;
    // The stored count is four more than the list built below, 7 for three shapes. A copy that
    // counts the list instead of keeping the field therefore shows up as different.
    image->shapeCount = shapeCount + 4;
    image->flags = rvsvgcore::NSVG_FLAG_HAS_LAYERS | rvsvgcore::NSVG_FLAG_HAS_TEXT;
    image->strokeColors = std::make_shared<std::set<int32_t>>(std::set<int32_t> {-16777216, 0x112233, 7});
    image->layerIds = std::make_shared<std::set<int32_t>>(std::set<int32_t> {-1, 3});
    image->groupNumbers = std::make_shared<std::set<int32_t>>(std::set<int32_t> {0, 1, 2});
    // The explicit length 2 keeps the zero byte and the x behind it. Built from the bare literal,
    // the string would end at the zero byte and come out empty.
    image->groupNames = {{3, "Layer " + tag.toStdString()}, {1, "group one"}, {-5, std::string("\0x", 2)}};
    rvsvgcore::NSVGshape *last = nullptr;
    for (int i = 0; i < shapeCount; ++i) {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        const QByteArray id = tag + "-shape-" + QByteArray::number(i);
        // Neither this copy nor the next writes a terminator, so both texts rely on zero bytes
        // already present in the shape from nsvgAllocShape. The limit of 63 cuts a long tag short.
        std::memcpy(shape->id, id.constData(), std::min<std::size_t>(id.size(), 63));
        std::memcpy(shape->href, "#ref", 4);
        shape->layerId = i % 2 ? 3 : -1;
        shape->groupNumber = i;
        shape->opacity = 0.5f + 0.1f * float(i);
        shape->strokeWidth = 0.25f * float(i + 1);
        for (int k = 0; k < 4; ++k)
            shape->bounds[k] = float(10 * i + k);
        for (int k = 0; k < 6; ++k)
            shape->xform[k] = float(k) - float(i);
        shape->useWidth = 12.0f;
        shape->useHeight = 7.0f;
        shape->index = 100 + i;
        shape->reservedFlag = i % 3 == 1 ? 1 : 0;
        shape->visible = i % 3 == 2 ? 3 : 1;
        shape->fillRule = i % 2 ? rvsvgcore::NSVG_FILLRULE_EVENODD : rvsvgcore::NSVG_FILLRULE_NONZERO;
        // Shapes cycle through three kinds, so a page needs at least three shapes to hold them
        // all. Remainder 0 has a plain stroke and a gradient fill, remainder 1 a gradient stroke
        // and two paths, and remainder 2 leaves both paints as allocated and has a path without
        // points.
        switch (i % 3) {
        case 0:
            shape->stroke.type = rvsvgcore::NSVG_PAINT_COLOR;
            shape->stroke.color = 0xFF112233u;
            shape->fill.type = rvsvgcore::NSVG_PAINT_LINEAR_GRADIENT;
            shape->fill.gradient = sampleGradient(2, float(i));
            shape->paths = shape->lastPath = samplePath(4, float(i));
            break;
        case 1:
            shape->stroke.type = rvsvgcore::NSVG_PAINT_RADIAL_GRADIENT;
            shape->stroke.gradient = sampleGradient(3, float(i));
            shape->paths = samplePath(7, float(i));
            // The assignment runs from right to left: the new path becomes lastPath first and is
            // then linked behind the path set on the line above, so that line has to come first.
            shape->paths->next = shape->lastPath = samplePath(1, float(i) + 0.5f);
            break;
        default:
            shape->paths = shape->lastPath = samplePath(0, float(i));
            break;
        }
        // Links the list in both directions. For the first shape last is null, so the conditional
        // below picks the image's head pointer as its target instead of a next pointer.
        shape->prev = last;
        (last ? last->next : image->shapes) = shape;
        last = shape;
    }
    // From here on the image is released through nsvgDelete, not through a plain delete.
    return std::shared_ptr<rvsvgcore::NSVGimage>(image, rvsvgcore::nsvgDelete);
}

// Only the curves depend on segments; the maps, counts and enabled lists are the same for any
// number, so zero segments gives a grouping with lookup tables but no curves.
inline std::unique_ptr<rv::renderer::BezierGrouping> sampleGrouping(int segments = 2)
{
    auto grouping = std::make_unique<rv::renderer::BezierGrouping>();
    for (int i = 0; i < segments; ++i) {
        rv::renderer::CurveVertex vertex;
        vertex.controlPoint0 = {float(i), 1.0f};
        vertex.controlPoint1 = {2.0f, float(i)};
        vertex.controlPoint2 = {3.0f, 4.0f};
        vertex.controlPoint3 = {5.0f, -6.0f};
        vertex.color = 0x112233u + std::uint32_t(i);
        vertex.strokeIndex = std::uint32_t(i);
        vertex.layerIndex = std::uint32_t(i % 2);
        vertex.groupIndex = 7;
        vertex.strokeWidth = 0.3f;
        grouping->curves.push_back(vertex);
    }
    grouping->colorIndexByKey = {{0x112233u, 0}, {0xFFFFFFu, 1}};
    grouping->layerIndexById = {{-1, 0}, {3, 1}};
    grouping->layerNameById = {{-1, "root_0"}, {3, "Layer"}};
    grouping->layerIdByName = {{"root_0", -1}, {"Layer", 3}};
    grouping->layerIdByText = {{QStringLiteral("-1"), -1}, {QStringLiteral("3"), 3}};
    grouping->groupIndexById = {{0, 0}, {1, 1}, {2, 2}};
    // The three enabled lists hold one, two and no words, so a copy has to carry the length of
    // each one separately.
    grouping->colorEnabled = {0xFFFFFFFDu};
    grouping->layerEnabled = {0xFFFFFFFFu, 1u};
    grouping->groupEnabled = {};
    grouping->colorCount = 2;
    grouping->layerCount = 2;
    grouping->groupCount = 3;
    grouping->documentWidth = 100.0f;
    grouping->documentHeight = 50.0f;
    grouping->textOverflowScale = 0.746;
    return grouping;
}

// An active page with every stored field away from its default.
inline std::unique_ptr<rv::document::PageSnapshot> samplePage(const QByteArray &tag, int shapeCount = 3)
{
    auto page = std::make_unique<rv::document::PageSnapshot>();
    const QString text = QString::fromUtf8(tag);
    page->inputFile = QStringLiteral("/in/%1 ü.svg").arg(text);
    page->loadedFileString = QStringLiteral("/in/%1.svg").arg(text);
    page->outputFile = QStringLiteral("/out/%1.gcode").arg(text);
    page->originalPath = QStringLiteral("/sources/%1/original/a.svg").arg(text);
    page->docId = QStringLiteral("doc-") + text;
    page->documentKind = 2;
    page->loadedFileWidth = 210.0f;
    page->loadedFileHeight = 297.5f;
    page->scale = 0.5f;
    page->xOffset = 12.25f;
    page->yOffset = -3.0f;
    page->rotation = 3;
    page->artworkBounds = {1.0f, 2.0f, 3.0f, 4.0f};
    page->group = 1;
    page->hasLayers = true;
    page->documentText = 2;
    page->mergeRowNumber = 4;
    page->flowStartWord = 17;
    page->colorOrder = {QStringLiteral("112233"), QStringLiteral("FFFFFF")};
    // The middle entry is a null string between two filled ones, so the order has to keep its
    // place and its count of three.
    page->layerOrder = {QStringLiteral("-1"), QString(), QStringLiteral("3")};
    page->groupOrder = {};
    page->textBodyString = "Body of " + tag;
    page->textDocumentFontSize = 11.5;
    page->contentDigest = "0a1b2c3d";
    page->csvHash = "csv" + tag;
    page->resolved = true;
    page->unmergedPreview = true;
    page->illustratorRescaleRequested = true;
    page->illustratorScaling = 4;
    page->image = sampleImage(tag, shapeCount);
    // Follows the next links, so page->shapes has the order of the list. The entries point into
    // page->image and have to be collected again if the image is replaced.
    for (rvsvgcore::NSVGshape *shape = page->image->shapes; shape; shape = shape->next)
        page->shapes.push_back(shape);
    page->grouping = sampleGrouping();
    page->state = rv::document::PageSnapshot::Active;
    page->changed = true;
    return page;
}

}  // namespace rv::test
