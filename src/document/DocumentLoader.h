#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/KeptPageState.h"
#include "document/LoadTransaction.h"

namespace rv::tools {
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::document {

class DocumentContext;
class DocumentPages;
class LiveDocument;

// The loads of the document controller as user actions: the record of the
// load transaction open on it, and what the outermost close does once for
// the whole action (the skips and orders the user set kept, renamed keys
// reconciled, keys without a tool filled, the interface told). The pages,
// the live document and the assignments of the context are shared by
// reference; the key work stays with the controller, reached through Ties,
// and what the close tells goes out by signal. GUI thread only.
class DocumentLoader : public QObject
{
    Q_OBJECT

public:
    // What the loader asks of the controller whose loads it records.
    struct Ties
    {
        // Gives keys without a tool one; the number of keys given one.
        std::function<int()> fillUnassignedKeys;
        std::function<void()> rerenderToolColors;
        std::function<void(const QList<KeptPageState> &kept)> reconcileKeys;
        std::function<void(const std::array<QStringList, 3> &orders)> reapplyGroupingOrder;
    };
    // grouping is the preview's (not owned): it and every stored page's
    // grouping are drawn again with the keys skipped no more.
    DocumentLoader(const DocumentPages &pages, const LiveDocument &live, const DocumentContext &context,
        rv::renderer::BezierGrouping *grouping, Ties ties);

    const LoadTransactionRecord &record() const { return m_record; }

    // ---- Opened and closed by LoadTransaction ----
    // True when this is the outermost transaction.
    bool openTransaction(std::int32_t kind);
    void closeTransaction(bool committed);
    void clearFailure() { m_record.failed = false; }

    // ---- Noted on the open transaction for its close ----
    void beginFreshOpen();
    void noteRestoredGroupingOrder();
    void noteDocumentOpened() { m_record.documentOpened = true; }
    void setKeyRenames(const QList<KeptPageState> &kept) { m_record.keyRenames = kept; }

    // Runs work with the record set aside: loads inside neither open nor
    // finish a transaction of their own.
    void runOutsideTransaction(const std::function<void()> &work);
    // Draws the keys skipped before and skipped no more again, on every grouping.
    void restoreSkippedRenderState(const std::array<QStringList, 3> &wasSkipped) const;
    // The live grouping leaves out what the assignments skip.
    void applySkipMasks() const;

signals:
    void keyExtractionComplete();
    void assignmentsReady(bool restored);
    void documentOpened();

private:
    void finish();
    // The live grouping and that of every stored page that holds one.
    std::vector<rv::renderer::BezierGrouping *> groupings() const;

    const DocumentPages &m_pages;
    const LiveDocument &m_live;
    const DocumentContext &m_context;
    rv::renderer::BezierGrouping *const m_grouping;
    const Ties m_ties;
    LoadTransactionRecord m_record;
};

}  // namespace rv::document
