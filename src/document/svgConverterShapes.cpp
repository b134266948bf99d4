// Shape processing: the parsed image becomes the generator's shape list, the
// preview's segments and the page's colour, layer and group keys.
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>

#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverterPrivate.h"
#include "gcode/UndrawnContent.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

// Walks the parsed shapes once, filling the generator's shape list and the preview's curves while
// each colour, layer and group gets an index in the order it is first met. The key lists are then
// cut to a limit if needed, put in the saved order and handed to the models. Kinds are numbered 0
// for colours, 1 for layers and 2 for groups throughout. The event loop can run during the walk
// and while a limit question waits for its answer. The page functions at the end read and rewrite
// the same key orders, from the live models for the active page and from snapshots for the others.
constexpr int kProgressShapeStride = 256;
constexpr qint64 kProgressIntervalMs = 100;
constexpr int kSliceMs = 16;

const QString kTypeNames[3] = {QStringLiteral("colors"), QStringLiteral("layers"), QStringLiteral("groups")};

// Lets pending events run for a moment, so progress can be painted and the answer to a limit
// question can arrive.
void runSlice()
{
    svgConverter::waitWithEventLoop(kSliceMs);
}

// One kind's keys while the shapes are walked.
struct KeyList
{
    // A key's position here is the index written into the curves, so keys are only appended, once
    // each, during the walk.
    QStringList keys;
    int count() const { return static_cast<int>(keys.size()); }
};

// Each missing link, be it the key, the assignment, the tool or its colour, falls back to the
// stroke colour, so a shape always has something to be drawn in.
std::uint32_t toolDisplayColor(rv::tools::RvToolLibrary *library, rv::tools::RvToolAssignmentManager *manager,
    const QString &key, std::uint32_t strokeRgb)
{
    if (key.isEmpty())
        return strokeRgb;
    const QUuid toolId = manager->getToolAssignment(key);
    if (toolId.isNull())
        return strokeRgb;
    rv::tools::RvTool *tool = library->getToolByID(toolId.toString(QUuid::WithoutBraces));
    if (!tool || !tool->color())
        return strokeRgb;
    const rv::tools::RvColor *color = tool->color();
    const auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
    // Packs a, b and c from the high byte down: 255, 128 and 0 give 0xFF8000, the same layout as
    // the stroke colour it replaces.
    return (channel(color->a()) << 16) | (channel(color->b()) << 8) | channel(color->c());
}

// The key of a shape under a strategy, as the assignment manager stores it.
QString strategyKey(int strategy, const QString &colorKey, std::int32_t layerId, std::int32_t groupNumber)
{
    switch (strategy) {
    case 0:
        return colorKey;
    case 1:
        // The decimal text matches the keys processShapes puts in its layer and group lists.
        return QString::number(layerId);
    case 2:
        return QString::number(groupNumber);
    default:
        // The empty key makes toolDisplayColor keep the stroke colour.
        return {};
    }
}

// Removes the entries whose index lies at or past the cap: with a cap of 3, indices 0 to 2 stay
// and 3 and up go.
template <typename Key> void dropIndicesFrom(QHash<Key, std::int32_t> &table, int cap)
{
    for (auto it = table.begin(); it != table.end();) {
        if (it.value() >= cap)
            it = table.erase(it);
        else
            ++it;
    }
}

}  // namespace

// A fresh load forgets the earlier cap and may ask about the key limit; any other run applies the
// cap already in force without asking.
void svgConverter::processShapes(const std::shared_ptr<rvsvgcore::NSVGimage> &image, bool freshLoad)
{
    if (!image || !d->grouping)
        return;
    rv::renderer::BezierGrouping &grouping = *d->grouping;

    // Warnings and layers.
    d->hasLayers = false;
    if (image->flags != 0) {
        if (image->flags & rvsvgcore::NSVG_FLAG_HAS_TEXT)
            d->documentWarnings.insert(0);
        if (image->flags & rvsvgcore::NSVG_FLAG_HAS_IMAGE)
            d->documentWarnings.insert(1);
        if (image->flags & rvsvgcore::NSVG_FLAG_HAS_LAYERS)
            d->hasLayers = true;
    }
    // Grouping by layers makes no sense without any, so it falls back to colours here, before the
    // current kind is counted against the limit.
    if (d->group == rv::tools::RvToolAssignmentManager::Layers && !d->hasLayers) {
        d->group = rv::tools::RvToolAssignmentManager::Colors;
        emit groupChanged(d->group);
    }
    emit hasLayersChanged(d->hasLayers);

    if (freshLoad) {
        d->capApplied = false;
        d->appliedCap = 0;
    }
    d->live.setLoadedSize(image->width, image->height);
    emit loadedFileWidthChanged(d->live.loadedWidth());
    emit loadedFileHeightChanged(d->live.loadedHeight());

    grouping.clearContents();
    d->generator.setDocument(image);
    d->generator.shapes.clear();

    // The shapes are a linked list without a length, so they are counted first, for the reserves
    // and the progress figures.
    std::size_t shapeTotal = 0;
    for (rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next)
        ++shapeTotal;
    grouping.curves.reserve(3 * shapeTotal);
    d->generator.shapes.reserve(shapeTotal);

    rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager();
    const bool toolColors = grouping.useToolColors() && manager;
    const int toolStrategy = manager ? static_cast<int>(manager->getGroupingStrategy()) : 0;

    KeyList lists[3];
    QElapsedTimer sinceReport;
    sinceReport.start();
    std::size_t count = 0;
    for (rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next) {
        ++count;
        // The clock is read only at every 256th shape, and a report is made only if 100 ms have
        // passed. If shape 512 comes 40 ms after the last report, the next chance is shape 768.
        if (count % kProgressShapeStride == 0 && loadProgressActive()
            && sinceReport.elapsed() >= kProgressIntervalMs) {
            d->context.loadProgress()->setSubProgress(double(count) / double(shapeTotal));
            d->context.loadProgress()->setStageText(
                tr("Processing shapes (%1 of %2)...").arg(count).arg(shapeTotal));
            runSlice();
            // Restarted after the slice, so the time spent in the event loop doesn't count towards
            // the next interval.
            sinceReport.restart();
        }
        // These are raw pointers into the image's list, so the image has to outlive their use.
        d->generator.shapes.push_back(shape);

        // Drops the top byte, so strokes that differ only there share one key.
        const std::uint32_t rgb = shape->stroke.color & 0xFFFFFFu;
        QString colorKey;
        auto colorIt = grouping.colorIndexByKey.constFind(rgb);
        std::int32_t colorIndex;
        if (colorIt == grouping.colorIndexByKey.cend()) {
            // The count before appending is the position the new key is about to take.
            colorIndex = lists[0].count();
            grouping.colorIndexByKey.insert(rgb, colorIndex);
            colorKey = rv::renderer::BezierGrouping::colorKeyText(rgb);
            lists[0].keys.append(colorKey);
        } else {
            colorIndex = colorIt.value();
            // For a known colour the text is needed only to look up its tool, so it isn't built
            // otherwise.
            if (toolColors)
                colorKey = rv::renderer::BezierGrouping::colorKeyText(rgb);
        }

        std::int32_t layerIndex;
        auto layerIt = grouping.layerIndexById.constFind(shape->layerId);
        if (layerIt == grouping.layerIndexById.cend()) {
            layerIndex = lists[1].count();
            grouping.layerIndexById.insert(shape->layerId, layerIndex);
            const QByteArray name
                = QByteArray::fromStdString(rvsvgcore::nsvgGroupName(image.get(), shape->layerId));
            grouping.layerNameById.insert(shape->layerId, name);
            grouping.layerIdByName.insert(name, shape->layerId);
            const QString idText = QString::number(shape->layerId);
            grouping.layerIdByText.insert(idText, shape->layerId);
            lists[1].keys.append(idText);
        } else {
            layerIndex = layerIt.value();
        }

        std::int32_t groupIndex;
        auto groupIt = grouping.groupIndexById.constFind(shape->groupNumber);
        if (groupIt == grouping.groupIndexById.cend()) {
            groupIndex = lists[2].count();
            grouping.groupIndexById.insert(shape->groupNumber, groupIndex);
            lists[2].keys.append(QString::number(shape->groupNumber));
        } else {
            groupIndex = groupIt.value();
        }

        std::uint32_t display = rgb;
        // Only the drawn colour follows the tool. The colour index stays with the stroke colour,
        // so the grouping doesn't change with the tools.
        if (toolColors)
            display = toolDisplayColor(d->context.toolLibrary(), manager,
                strategyKey(toolStrategy, colorKey, shape->layerId, shape->groupNumber), rgb);

        for (rvsvgcore::NSVGpath *path = shape->paths; path; path = path->next) {
            if (path->npts <= 1)
                continue;
            // Neighbouring curves share an end point, hence the step of 3: 7 points give curves
            // starting at points 0 and 3.
            for (int i = 0; i < path->npts - 1; i += 3) {
                // Stops when fewer than four points are left: with 6 points the curve at 0 is kept
                // and the one at 3 would need point 6.
                if (i + 3 >= path->npts)
                    break;
                // Points are stored as x and y pairs, so point 3 starts at float 6.
                const float *p = path->pts + 2 * i;
                rv::renderer::CurveVertex v;
                v.controlPoint0 = {p[0], p[1]};
                v.controlPoint1 = {p[2], p[3]};
                v.controlPoint2 = {p[4], p[5]};
                v.controlPoint3 = {p[6], p[7]};
                v.color = display;
                v.strokeIndex = static_cast<std::uint32_t>(colorIndex);
                v.layerIndex = static_cast<std::uint32_t>(layerIndex);
                v.groupIndex = static_cast<std::uint32_t>(groupIndex);
                v.strokeWidth = shape->strokeWidth;
                grouping.curves.push_back(v);
            }
        }
    }

    if (loadProgressActive()) {
        d->context.loadProgress()->beginStage(4, tr("Sorting groupings..."));
        runSlice();
    }

    // The current type and the largest one.
    const int current = (d->group >= 0 && d->group <= 2) ? static_cast<int>(d->group) : -1;
    // A group outside 0 to 2 counts as 0 keys, which keeps the limit question, and its use of
    // current as an array index, out of reach.
    const int currentCount = current >= 0 ? lists[current].count() : 0;
    int largest = -1;
    if (lists[0].count() >= 1)
        largest = 0;
    // A later kind must have strictly more keys to win, so 5 colours and 5 layers leave colours
    // the largest.
    if (lists[1].count() > (largest >= 0 ? lists[largest].count() : 0))
        largest = 1;
    if (lists[2].count() > (largest >= 0 ? lists[largest].count() : 0))
        largest = 2;
    const int maxCount = largest >= 0 ? lists[largest].count() : 0;

    int cap = 0;
    if (!freshLoad) {
        cap = d->capApplied ? d->appliedCap : 0;
    } else if (!d->pages.batchLoadInProgress() && currentCount > kSoftKeyCap) {
        // Cleared before the signal, since a directly connected listener can answer while it is
        // being sent.
        d->limitAnswered = false;
        d->limitLoadAll = false;
        emit groupingLimitReached(currentCount, kTypeNames[current]);
        // The wait is bounded: at 16 ms a slice, a limit of 100 slices gives up after roughly 1.6
        // seconds.
        for (int slice = 0; !d->limitAnswered && slice < d->limitWaitSlices; ++slice)
            runSlice();
        // No answer in time counts as a choice of the lower cap.
        if (!d->limitAnswered) {
            d->limitAnswered = true;
            d->limitLoadAll = false;
        }
        cap = d->limitLoadAll ? kHardKeyCap : kSoftKeyCap;
        if (cap == kHardKeyCap && maxCount > kHardKeyCap) {
            emit groupingHardLimitReached(maxCount, kTypeNames[largest]);
            runSlice();
        }
    } else if (maxCount > kSoftKeyCap) {
        // During a batch load, or when only a kind other than the current one is too long, the
        // lower cap is applied without asking.
        cap = kSoftKeyCap;
    }

    bool capped[3] = {false, false, false};
    if (cap >= 1) {
        for (int kind = 0; kind < 3; ++kind) {
            const int n = lists[kind].count();
            if (n <= cap)
                continue;
            capped[kind] = true;
            lists[kind].keys = lists[kind].keys.mid(0, cap);
            // The keys left out become one extra entry at position cap: 130 keys with a cap of 100
            // leave 100 keys and one entry standing for 30.
            lists[kind].keys.append(rv::renderer::BezierGrouping::overflowKeyText(n - cap));
        }
        if (capped[0])
            dropIndicesFrom(grouping.colorIndexByKey, cap);
        if (capped[1])
            dropIndicesFrom(grouping.layerIndexById, cap);
        if (capped[2])
            dropIndicesFrom(grouping.groupIndexById, cap);
        if (capped[0] || capped[1] || capped[2]) {
            // Curves of the dropped keys move to that extra entry. With a cap of 100, index 117
            // becomes 100, while 99 stays.
            const auto ucap = static_cast<std::uint32_t>(cap);
            for (rv::renderer::CurveVertex &v : grouping.curves) {
                if (capped[0] && v.strokeIndex >= ucap)
                    v.strokeIndex = ucap;
                if (capped[1] && v.layerIndex >= ucap)
                    v.layerIndex = ucap;
                if (capped[2] && v.groupIndex >= ucap)
                    v.groupIndex = ucap;
            }
        }
    }
    const bool anyCapped = capped[0] || capped[1] || capped[2];
    if (anyCapped) {
        // Remembered so that a later run that isn't a fresh load cuts the lists at the same place.
        // Such a run leaves these values alone when it cuts nothing.
        d->capApplied = true;
        d->appliedCap = cap;
    } else if (freshLoad) {
        d->capApplied = false;
        d->appliedCap = 0;
    }

    // Key order and models.
    CollectionModelManager *models[3] = {d->camodel.get(), d->lamodel.get(), d->gamodel.get()};
    bool modelChanged[3] = {false, false, false};
    for (int kind = 0; kind < 3; ++kind) {
        // A copy is reordered, so lists keeps the order the curve indices refer to.
        QStringList keys = lists[kind].keys;
        if (manager) {
            keys = rv::tools::RvToolAssignmentManager::mergeGroupingOrder(
                manager->getGroupingOrder(kind), keys);
            manager->setGroupingOrder(kind, keys);
        }
        modelChanged[kind] = models[kind]->replaceIfDifferent(keys);
    }

    const float height = image->height;
    // Turns the vertical axis over, so the lower and upper bounds swap: at height 100, a span of
    // 10 to 30 becomes 70 to 90.
    d->placement->setArtworkBounds(
        {image->bounds[0], height - image->bounds[3], image->bounds[2], height - image->bounds[1]});

    grouping.colorCount = lists[0].count();
    grouping.layerCount = lists[1].count();
    grouping.groupCount = lists[2].count();
    // The reset follows the new counts, and the skip masks come after it so that they act on
    // freshly reset bits.
    grouping.resetEnabledBits();
    applySkipMasks();
    grouping.curvesDirty = true;
    grouping.enablementDirty = true;
    grouping.geometryCurrent = true;
    grouping.documentWidth = image->width;
    grouping.documentHeight = image->height;
    if (grouping.renderGroup() != static_cast<unsigned>(d->group))
        grouping.setRenderGroup(static_cast<unsigned>(d->group));

    // Sent after the grouping and the models are complete, so listeners read the finished state.
    emit colorsChanged();
    emit groupingIntChanged(d->group);
    d->emitModelChanges(modelChanged);
    // The status line tells the notices: skipped style rules, unresolved
    // uses, effects the plotter doesn't follow, keys past the list's limit.
    if (image->flags != 0 || anyCapped || !rv::gcode::undrawnInDocument(*image).empty())
        emit warningsChanged();
}

// Warnings are announced once, however many of the three models changed.
void svgConverter::Private::emitModelChanges(const bool changed[3])
{
    if (changed[0])
        emit q.camodelChanged();
    if (changed[1])
        emit q.lamodelChanged();
    if (changed[2])
        emit q.gamodelChanged();
    // The status line tells the keys the active list leaves out.
    if (changed[0] || changed[1] || changed[2])
        emit q.warningsChanged();
}

// The active page answers from its live model, the others from their snapshot. A kind other than 1
// or 2 is taken as colours, and an invalid index gives an empty list.
QStringList svgConverter::collectionKeysForPage(int index, int kind) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->pages.size() || !d->pages[std::size_t(index)])
        return {};
    if (index == d->pages.activeIndex()) {
        const CollectionModelManager *model
            = kind == 1 ? d->lamodel.get() : (kind == 2 ? d->gamodel.get() : d->camodel.get());
        return model ? model->keys() : QStringList();
    }
    const PageSnapshot &page = *d->pages[std::size_t(index)];
    return kind == 1 ? page.layerOrder : (kind == 2 ? page.groupOrder : page.colorOrder);
}

// Merges the given orders into each page using that page's own keys, so pages with different
// colours, layers or groups keep their own sets. Nothing happens without an assignment manager and
// a valid active page.
void svgConverter::Private::reapplyGroupingOrder(const std::array<QStringList, 3> &orders)
{
    rv::tools::RvToolAssignmentManager *manager = context.assignmentManager();
    if (!manager || pages.activeIndex() < 0 || static_cast<std::size_t>(pages.activeIndex()) >= pages.size())
        return;
    CollectionModelManager *models[3] = {camodel.get(), lamodel.get(), gamodel.get()};
    bool modelChanged[3] = {false, false, false};
    for (int kind = 0; kind < 3; ++kind) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            PageSnapshot *page = pages[i].get();
            if (!page)
                continue;
            const bool active = int(i) == pages.activeIndex();
            const bool hasKeys
                = !page->colorOrder.isEmpty() || !page->layerOrder.isEmpty() || !page->groupOrder.isEmpty();
            // Placeholders and empty pages without keys have no order to update. The active page
            // is never skipped, as its keys come from the models.
            if (!active && (page->placeholder || (page->state == PageSnapshot::Empty && !hasKeys)))
                continue;
            const QStringList merged = rv::tools::RvToolAssignmentManager::mergeGroupingOrder(
                orders[kind], q.collectionKeysForPage(int(i), kind));
            QStringList &stored
                = kind == 1 ? page->layerOrder : (kind == 2 ? page->groupOrder : page->colorOrder);
            // A page is marked as changed only when its order really differs.
            if (merged != stored) {
                stored = merged;
                page->changed = true;
            }
            if (active) {
                // The replacement stands first in the condition so that it always runs; the other
                // way round, an earlier true would skip it.
                modelChanged[kind] = models[kind]->replaceIfDifferent(merged) || modelChanged[kind];
                manager->setGroupingOrder(kind, merged);
            }
        }
    }
    emitModelChanges(modelChanged);
}

}  // namespace rv::document
