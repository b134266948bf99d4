#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "document/KeptPageState.h"

namespace rv::tools {
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rv::document {

class CollectionModelManager;
class DocumentContext;
class DocumentLoader;
class DocumentPages;
struct PageSnapshot;

// After a reload, colour, layer and group keys (the parser's numbers) may name
// other content than before. This class says which old keys became which new
// ones and brings assignments, skip marks and stored key orders in line; it
// reaches the pages and the assignments through ties. GUI thread only.
class KeyReconciliation
{
public:
    struct KeyPairEntry
    {
        QStringList oldKeys;
        QStringList newKeys;
        const QHash<std::int32_t, QString> *oldNames = nullptr;
        const QHash<std::int32_t, QString> *newNames = nullptr;
    };
    struct KeySetChanges
    {
        QHash<QString, QString> renames;
        QSet<QString> forgetKeys;
    };
    // Which old keys became which new ones, and which new keys inherit nothing.
    static KeySetChanges collectKeySets(int kind, const QList<KeyPairEntry> &entries);
    // Name to key for the keys whose name occurs once (reserved names never match).
    static QHash<QString, QString> keysByUniqueName(
        const QStringList &keys, const QHash<std::int32_t, QString> *names);
    // The page's layer and group names: from its image when it holds one.
    static QHash<std::int32_t, QString> nameTable(const PageSnapshot &page);

    // What the reconciliation asks of the document controller that holds it.
    struct Ties
    {
        std::function<QStringList(int index, int kind)> keysForPage;
        std::function<void(const bool changed[3])> modelsChanged;
    };
    // models are the colour, layer and group models of the live page; the
    // loader draws the keys skipped no more again on every grouping.
    KeyReconciliation(DocumentPages &pages, const DocumentContext &context, const DocumentLoader &loader,
        std::array<CollectionModelManager *, 3> models, Ties ties);

    // Brings assignments, skip marks and stored key orders in line with the re-read keys.
    void reconcile(const QList<KeptPageState> &kept) const;

private:
    DocumentPages &m_pages;
    const DocumentContext &m_context;
    const DocumentLoader &m_loader;
    const std::array<CollectionModelManager *, 3> m_models;
    const Ties m_ties;
};

}  // namespace rv::document
