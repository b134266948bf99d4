// After a reload, layer and group keys (the parser's numbers) may name other
// layers than before: match them by unique layer names where that is safe,
// move assignments, skip marks and orders along, and forget what can't be matched.
#include "document/KeyReconciliation.h"

#include <QRegularExpression>

#include <utility>

#include "document/CollectionModelManager.h"
#include "document/DocumentContext.h"
#include "document/DocumentLoader.h"
#include "document/DocumentPages.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgImage.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

// The collection model's "Other (N more)" row: never a real key.
bool isOverflowKey(const QString &key)
{
    // The count in the middle varies, so just the fixed head and tail are compared: "Other (12
    // more)" matches.
    return key.startsWith(QLatin1String("Other (")) && key.endsWith(QLatin1String(" more)"));
}

QStringList withoutOverflow(const QStringList &keys)
{
    QStringList kept;
    for (const QString &key : keys)
        if (!isOverflowKey(key))
            kept << key;
    return kept;
}

// Names the parser gives to content outside any named layer or group.
bool isReservedName(const QString &name)
{
    // The parser can give such a name to unrelated content, so pairing by it would join things
    // that have nothing in common. "root_3" is reserved, "root_a" is not.
    static const QRegularExpression root(QStringLiteral("^root_\\d+$"));
    return name == QLatin1String("default") || root.match(name).hasMatch();
}

// Kind 1 is layers and 2 is groups; any other value falls through to colours.
const QStringList &orderOf(const KeptPageState &state, int kind)
{
    return kind == 1 ? state.layerOrder : (kind == 2 ? state.groupOrder : state.colorOrder);
}

QStringList &orderOf(PageSnapshot &page, int kind)
{
    return kind == 1 ? page.layerOrder : (kind == 2 ? page.groupOrder : page.colorOrder);
}

}  // namespace

QHash<QString, QString> KeyReconciliation::keysByUniqueName(
    const QStringList &keys, const QHash<std::int32_t, QString> *names)
{
    QHash<QString, QString> byName;
    if (!names)
        return byName;
    // Names are counted over the whole table, not just over the wanted keys. With 1 "Cut", 2
    // "Cut", 3 "Fold" and the keys 1 and 3, the result holds Fold to 3 alone, since "Cut" could
    // mean either layer.
    QHash<QString, int> counts;
    for (const QString &name : *names)
        if (!isReservedName(name))
            ++counts[name];
    for (const QString &key : keys) {
        bool ok = false;
        const std::int32_t id = key.toInt(&ok);
        if (!ok)
            continue;
        const auto found = names->constFind(id);
        if (found == names->cend())
            continue;
        if (counts.value(*found) == 1)
            byName.insert(*found, key);
    }
    return byName;
}

// Collects the old-to-new pairs of all pages first and judges them together afterwards, because
// one key is shared by every page that uses it. Colours (kind 0) get no renames or forgotten keys
// here.
KeyReconciliation::KeySetChanges KeyReconciliation::collectKeySets(
    int kind, const QList<KeyPairEntry> &entries)
{
    KeySetChanges changes;
    if (kind == 0)
        return changes;
    QHash<QString, QSet<QString>> oldToNew;
    QHash<QString, QSet<QString>> newToOld;
    QSet<QString> unmatchedNew;
    for (const KeyPairEntry &entry : entries) {
        QSet<QString> matchedNew;
        const auto pairKeys = [&](const QString &oldKey, const QString &newKey) {
            oldToNew[oldKey].insert(newKey);
            newToOld[newKey].insert(oldKey);
            matchedNew.insert(newKey);
        };
        // An unchanged key list, order included, counts as the same content, and names are not
        // consulted. When the lists differ, layers are paired by name, while groups get no pairs
        // at all, so all new group keys of that page end up forgotten.
        if (entry.oldKeys == entry.newKeys) {
            for (const QString &key : entry.newKeys)
                pairKeys(key, key);
        } else if (kind == 1) {
            const QHash<QString, QString> before = keysByUniqueName(entry.oldKeys, entry.oldNames);
            const QHash<QString, QString> after = keysByUniqueName(entry.newKeys, entry.newNames);
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (const auto found = after.constFind(it.key()); found != after.cend())
                    pairKeys(it.value(), *found);
        }
        for (const QString &key : entry.newKeys)
            if (!matchedNew.contains(key))
                unmatchedNew.insert(key);
    }
    for (auto it = oldToNew.cbegin(); it != oldToNew.cend(); ++it) {
        for (const QString &newKey : it.value()) {
            // A pair counts when it is one to one over all pages and no page has the new key
            // unmatched. If layer 1 became 2 on one page but stayed 1 on another, old key 1 leads
            // to both, so 1 and 2 are forgotten rather than guessed. A plain swap of 1 and 2
            // passes as two renames.
            const bool clean = it.value().size() == 1 && newToOld.value(newKey).size() == 1
                && !unmatchedNew.contains(newKey);
            if (!clean)
                changes.forgetKeys.insert(newKey);
            else if (it.key() != newKey)
                changes.renames.insert(it.key(), newKey);
        }
    }
    // A number that is new to some page must not inherit what the same number meant before the
    // reload.
    changes.forgetKeys.unite(unmatchedNew);
    return changes;
}

KeyReconciliation::KeyReconciliation(DocumentPages &pages, const DocumentContext &context,
    const DocumentLoader &loader, std::array<CollectionModelManager *, 3> models, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_loader(loader)
    , m_models(models)
    , m_ties(std::move(ties))
{ }

QHash<std::int32_t, QString> KeyReconciliation::nameTable(const PageSnapshot &page)
{
    // Without an image the names stored in the page record are the ones left to use.
    if (!page.image)
        return page.groupNames;
    QHash<std::int32_t, QString> names;
    for (const auto &[id, name] : page.image->groupNames)
        names.insert(id, QString::fromStdString(name));
    return names;
}

void KeyReconciliation::reconcile(const QList<KeptPageState> &kept) const
{
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    if (!manager)
        return;
    const int pageCount = m_pages.count();
    std::array<QStringList, 3> skippedBefore;
    // Must be read before any rename or forget below, since restoreSkippedRenderState needs the
    // marks as they were.
    for (int s = 0; s < 3; ++s)
        skippedBefore[std::size_t(s)] = manager->skippedKeys(s);
    QSet<int> keptIndices;
    for (const KeptPageState &state : kept)
        keptIndices.insert(state.fileIndex);

    const std::array<CollectionModelManager *, 3> &models = m_models;
    bool modelChanged[3] = {false, false, false};
    for (int kind = 0; kind < 3; ++kind) {
        // The name tables must outlive the entries that point at them.
        QList<QHash<std::int32_t, QString>> newNames;
        // Reserving room for every kept page keeps append from moving the tables, which would
        // leave the newNames pointers of earlier entries dangling.
        newNames.reserve(kept.size());
        QList<KeyPairEntry> entries;
        for (const KeptPageState &state : kept) {
            if (!state.keysKnown || !m_pages.keysKnown(state.fileIndex))
                continue;
            KeyPairEntry entry {withoutOverflow(orderOf(state, kind)),
                withoutOverflow(m_ties.keysForPage(state.fileIndex, kind))};
            if (kind == 1) {
                entry.oldNames = state.groupNames ? &*state.groupNames : nullptr;
                newNames.append(nameTable(*m_pages[std::size_t(state.fileIndex)]));
                entry.newNames = &newNames.last();
            }
            entries.append(entry);
        }
        // Pages that were not re-read keep their keys matched to themselves.
        for (int i = 0; i < pageCount; ++i) {
            // These pages act as anchors: if a re-read page moves key 4 to 5 while an untouched
            // page still uses 4, the pair is no longer one to one and no rename happens.
            if (keptIndices.contains(i) || !m_pages.keysKnown(i))
                continue;
            const QStringList keys = withoutOverflow(m_ties.keysForPage(i, kind));
            entries.append(KeyPairEntry {keys, keys});
        }
        const KeySetChanges changes = collectKeySets(kind, entries);
        // Renames go first because a forgotten key can also be the source of a rename. If layer 1
        // became 2 and an unrelated layer now carries 1, forgetting 1 first would lose the
        // assignment that belongs to 2.
        manager->renameKeys(kind, changes.renames);
        manager->forgetKeys(kind, changes.forgetKeys.values());

        QSet<QString> current;
        for (int i = 0; i < pageCount; ++i)
            if (m_pages.keysKnown(i) || i == m_pages.activeIndex())
                for (const QString &key : m_ties.keysForPage(i, kind))
                    current.insert(key);
        QStringList vanished;
        for (const KeptPageState &state : kept) {
            if (!state.keysKnown)
                continue;
            // An old key that no current page uses is dropped, colours included, so its assignment
            // can't resurface if a later file brings the same key back.
            for (const QString &key : orderOf(state, kind))
                if (!isOverflowKey(key) && !current.contains(key) && !vanished.contains(key))
                    vanished << key;
        }
        manager->forgetKeys(kind, vanished);

        QSet<QString> renameTargets;
        for (const QString &target : changes.renames)
            renameTargets.insert(target);
        for (const KeptPageState &state : kept) {
            if (!state.keysKnown || state.fileIndex >= pageCount || !m_pages.keysKnown(state.fileIndex))
                continue;
            QStringList previous;
            for (const QString &key : orderOf(state, kind)) {
                if (isOverflowKey(key))
                    continue;
                // Translates the old order into new keys. With old order 1, 2 and the one rename 1
                // to 2, key 1 becomes 2 and the old 2 is skipped, so the result holds 2 once and
                // not twice.
                QString mapped = key;
                if (const auto renamed = changes.renames.constFind(key); renamed != changes.renames.cend())
                    mapped = *renamed;
                else if (renameTargets.contains(key))
                    continue;  // another key now carries that name
                if (!changes.forgetKeys.contains(mapped))
                    previous << mapped;
            }
            const QStringList order = rv::tools::RvToolAssignmentManager::mergeGroupingOrder(
                previous, m_ties.keysForPage(state.fileIndex, kind));
            PageSnapshot &page = *m_pages[std::size_t(state.fileIndex)];
            orderOf(page, kind) = order;
            page.changed = true;
            // The models and the manager's grouping order describe the live page, so other pages
            // just store their order in the record.
            if (state.fileIndex == m_pages.activeIndex()) {
                if (models[std::size_t(kind)])
                    modelChanged[kind] = models[std::size_t(kind)]->replaceIfDifferent(order);
                manager->setGroupingOrder(kind, order);
            }
        }
    }
    // Keys skipped before and now renamed or forgotten are drawn again everywhere.
    m_loader.restoreSkippedRenderState(skippedBefore);
    // Reported once, after all three kinds are settled, so listeners don't see layers updated and
    // groups still old.
    m_ties.modelsChanged(modelChanged);
}

}  // namespace rv::document
