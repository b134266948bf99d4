// Keeps the one tool-assignment manager in step with the keys of the open
// document: filling unassigned keys from the offered tools, skipping and
// unskipping keys, and the names the tool panel shows for keys.
#include "document/ActivePageRender.h"
#include "document/CollectionModelManager.h"
#include "document/DocumentLoader.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

// Collects the keys of the open pages, has the assignment manager fill them, and passes changes in
// skipping on to the drawing. Keys come from the live collection model for the active page and
// from the stored page keys for the others. The converter's grouping is the authority:
// syncAssignmentStrategy brings the manager into line before keys are filled or skipped, since
// assignments are looked up by strategy. Redrawing for new tool colours ends in another fill,
// because the render may bring up keys without a tool.
QStringList svgConverter::knownKeysForFill() const
{
    QStringList keys;
    QSet<QString> seen;
    // Keeps the first appearance of each key, so the order follows the pages: keys 1, 2 on one
    // page and 2, 3 on the next give 1, 2, 3. Overflow text is left out and so never gets a tool
    // from a fill.
    const auto add = [&](const QStringList &list) {
        for (const QString &key : list) {
            if (rv::renderer::BezierGrouping::isOverflowText(key) || seen.contains(key))
                continue;
            seen.insert(key);
            keys << key;
        }
    };
    const int strategy = d->group;
    const bool live = strategy >= 0 && strategy <= 2;
    // With no active page in the list, the live model is the only source of keys.
    if (d->pages.activeIndex() < 0 || std::size_t(d->pages.activeIndex()) >= d->pages.size()) {
        if (live)
            add(activeCollectionModel()->keys());
        return keys;
    }
    for (int i = 0; i < fileCount(); ++i) {
        if (i == d->pages.activeIndex()) {
            if (live)
                add(activeCollectionModel()->keys());
        } else if (d->pages.keysKnown(i)) {
            // Pages whose keys are not known yet are passed over, so the list can grow once they
            // are.
            add(collectionKeysForPage(i, strategy));
        }
    }
    return keys;
}

bool svgConverter::pageKeysKnown(int index) const
{
    return d->pages.keysKnown(index);
}

void svgConverter::syncAssignmentStrategy(rv::tools::RvToolAssignmentManager *tam)
{
    if (!tam || tam->getGroupingStrategy() == d->group)
        return;
    qCWarning(rv::tools::logTools) << "tool assignment strategy" << int(tam->getGroupingStrategy())
                                   << "out of step with the converter's grouping" << int(d->group)
                                   << "- following the converter";
    tam->setGroupingStrategy(d->group);
}

// Returns the count reported by autoAssignTools, or 0 without a manager or tools. With force set,
// listeners are notified even when nothing was assigned.
int svgConverter::fillUnassignedKeys(bool force)
{
    rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager();
    if (!manager)
        return 0;
    const QList<rv::tools::RvTool *> tools
        = d->context.toolLibrary() ? d->context.toolLibrary()->fillToolsInOrder() : QList<rv::tools::RvTool *>();
    if (tools.isEmpty()) {
        qCInfo(rv::tools::logTools) << "fillUnassignedKeys: no tools available, nothing assigned";
        if (force)
            manager->notifyAssignmentsRestored();
        return 0;
    }
    syncAssignmentStrategy(manager);
    const QStringList keys = knownKeysForFill();
    const int strategy = manager->getGroupingStrategy();
    // Taken before the fill, because autoAssignTools can change skips in both directions and only
    // the difference shows which keys to update.
    QSet<QString> wereSkipped;
    for (const QString &key : keys) {
        if (manager->isSkippedForStrategy(strategy, key))
            wereSkipped << key;
    }
    QVariantList offered;
    for (rv::tools::RvTool *tool : tools)
        offered << QVariant::fromValue(tool);
    const int count = manager->autoAssignTools(keys, offered, force);
    // A fill un-skips keys when forced and skips those in the paper's colour.
    bool skipsChanged = false;
    for (const QString &key : keys) {
        const bool skipped = manager->isSkippedForStrategy(strategy, key);
        // Unchanged keys are passed over. A key that was skipped and no longer is gets enablement
        // 1; one newly skipped gets 0.
        if (skipped == wereSkipped.contains(key))
            continue;
        skipsChanged = true;
        if (d->grouping)
            d->grouping->setRenderEnablement(strategy, key, skipped ? 0 : 1);
    }
    // One notification for the whole fill, also when only skips changed and the count is 0.
    if (force || count > 0 || skipsChanged)
        manager->notifyAssignmentsRestored();
    return count;
}

void svgConverter::setKeySkipped(const QString &key, bool skipped)
{
    rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager();
    if (!manager)
        return;
    // Must come before the skip, which the manager records without being told a strategy.
    syncAssignmentStrategy(manager);
    const int strategy = manager->getGroupingStrategy();
    if (skipped) {
        manager->skipKey(key);
        if (d->grouping)
            d->grouping->setRenderEnablement(strategy, key, 0);
        return;
    }
    manager->unskipKey(key);
    if (d->grouping)
        d->grouping->setRenderEnablement(strategy, key, 1);
    // A key that is no longer skipped may have no tool. The fill is not forced, and it covers the
    // other known keys as well.
    fillUnassignedKeys(false);
}

// Key "3" shows as "Group 3" when grouping by groups, and as the name of layer 3 when grouping by
// layers. A layer without a name falls back to the key itself.
QString svgConverter::collectionDisplayName(const QString &key) const
{
    if (rv::renderer::BezierGrouping::isOverflowText(key))
        return key;
    if (d->group == rv::tools::RvToolAssignmentManager::Groups)
        return QStringLiteral("Group ") + key;
    if (d->group == rv::tools::RvToolAssignmentManager::Layers && d->grouping) {
        bool ok = false;
        const int id = key.toInt(&ok, 10);
        // A key that is not a number is looked up as layer 0.
        const QByteArray name = d->grouping->layerNameById.value(ok ? id : 0);
        if (!name.isEmpty())
            return QString::fromUtf8(name);
    }
    return key;
}

void svgConverter::reinitRender()
{
    if (d->context.inputFile() == QLatin1String("Unassigned"))
        return;
    // The page is drawn again, so the preview takes the current tool colours.
    const PageSnapshot *active = d->pages.at(d->pages.activeIndex());
    // Reuses the active page's seed, so a change of colour does not also change text that depends
    // on the seed.
    d->render->render(false, active ? active->randSeed : d->context.renderSeed());
    if (rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager())
        manager->notifyAssignmentsRestored();
}

void svgConverter::rerenderToolColorsAfterProjectLoad()
{
    const bool loaded
        = !d->context.inputFile().isEmpty() && d->context.inputFile() != QLatin1String("Unassigned");
    // Needs a loaded file and tool colours switched on, and stays out of the way while flow
    // settings are being applied.
    if (d->grouping && d->grouping->useToolColors() && loaded && !d->live.flowSettingsApplying())
        d->rerenderToolColors();
}

void svgConverter::Private::rerenderToolColors()
{
    // The render inside must neither open nor finish a load transaction of its own.
    loader->runOutsideTransaction([this] { q.reinitRender(); });
    // Follows the redraw so that it works on the keys of the page as now drawn; the signal comes
    // last, once colours and assignments are both settled.
    q.fillUnassignedKeys(false);
    emit q.toolColorsRerendered();
}

}  // namespace rv::document
