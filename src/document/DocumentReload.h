#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "document/KeptPageState.h"

namespace rv::document {

class ActivePageRender;
class DataMerge;
class DocumentLoader;
class DocumentTemplates;
class FlowBackgroundRender;
class FlowMatrix;
class FlowTexts;
class InputSourceStore;
class MergeBatch;
class MergeRows;
class LiveDocument;
class PageSwitch;
class SnapshotCache;
class DocumentContext;
class DocumentPages;

// Reading open documents again from their files, in place: every check runs
// before anything changes, and each page keeps its id, index, placement, seed
// and context. Single documents, file batch pages, merge batches and flowed
// documents each have their own way back; the 72 DPI rescale reads them again
// too. The opens stay with the document controller: the reload asks for
// them by signal, and what it tells the user goes out by its signals too.
// GUI thread only.
class DocumentReload : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        std::int32_t fileIndex = 0;
        QString path;
        bool requestIllustratorRescale = false;
    };
    struct Outcome
    {
        bool ok = false;
        QString message;
        QList<std::int32_t> failedEntries;
    };

    // Pages are read again in place and switched by pageSwitch; their sources
    // live in sources and templates, merged rows come back through mergeBatch
    // and rows, flowed documents through matrix, texts and background, whose
    // preflight dataMerge drops once the flow settings are applied.
    DocumentReload(LiveDocument &live, DocumentPages &pages, DocumentContext &context, SnapshotCache &cache,
        PageSwitch &pageSwitch, InputSourceStore &sources, DocumentTemplates &templates,
        DocumentLoader &loader, ActivePageRender &render, MergeBatch &mergeBatch, MergeRows &rows,
        FlowMatrix &matrix, FlowTexts &texts, FlowBackgroundRender &background, DataMerge &dataMerge);
    ~DocumentReload() override;

    // The path concerned when the document at fileIndex can't be read again from disk.
    std::optional<QString> missingOriginalFor(int fileIndex) const;
    QString firstMissingOriginal() const;
    // The file a page was opened from; empty for "Unassigned" or no such page.
    QString sourcePathForDocument(int fileIndex) const;
    bool canReloadAll() const;
    void reportRefusal(bool allFiles);
    void reloadCurrent(bool requestIllustratorRescale);
    void reloadAll();
    // Re-reads documents in place: every check runs before anything changes.
    Outcome replace(const QList<Entry> &entries);
    // Corrects a document drawn at 72 DPI: single documents and batches are read again.
    void applyIllustratorRescale(bool available);
    // The other pages of a merged or flowed document are drawn again when shown.
    void applyIllustratorRescaleToPages();
    // The pages of one document other than keepIndex are emptied; their context ids come back.
    QSet<std::int32_t> invalidateDocumentPages(const QString &docId, int keepIndex, int documentKind);
    // After a project was applied: centring read again when asked, the layout history emptied.
    void resetLayoutHistoryAfterLoad(bool rereadCentering);
    // What a reload keeps of the page before it is read again.
    KeptPageState capturePageState(int fileIndex) const;
    // Wired to every load error the controller reports: a re-read that drew
    // one has failed even when the open returned true.
    void countLoadError() { ++m_loadErrors; }

signals:
    void loadError(const QString &message);
    void toast(const QString &message);
    void illustratorRescaleOfferedChanged();
    void artWasJustCenteredRequested(bool centered);

    // The opens, asked of the controller; each is wired for delivery at once
    // and the reload goes on with its result.
    // The document at path opened as the one live document with this id and seed.
    bool documentOpenRequested(
        const QString &path, bool requestIllustratorRescale, const QString &docId, std::int32_t seed);
    // A file batch opened from paths with these ids and seeds; the entries
    // that could not be opened go to dropped.
    void batchOpenRequested(const QStringList &paths, const QList<bool> &requestIllustratorRescale,
        const QStringList &docIds, const QList<int> *seeds, QList<int> *dropped);
    // The active page's original read again as the live document for row
    // with seed, taking the document's font size, then captured as a new last
    // page; true when the read succeeded.
    bool activePageRereadRequested(
        const QString &path, std::int32_t row, std::int32_t seed, bool requestIllustratorRescale);

    // The recorded layout steps of these pages, or all of them, no longer hold;
    // the shown page's layout context may have changed.
    void pageStepsDropped(const QSet<std::int32_t> &contextIds);
    void layoutHistoryObsolete();
    void activeLayoutContextChanged();

private:
    // The checks of replace; a message when the entries are refused.
    std::optional<Outcome> refuse(const QList<Entry> &entries);
    // Runs the re-read of the sorted entries; the failed sorted positions come back.
    QList<std::int32_t> reread(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    // Every non-placeholder page of a file batch read again in one batch open.
    QList<std::int32_t> rereadWholeBatch(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    // Gives the re-read pages their kept state back; their context ids come back.
    QSet<std::int32_t> restoreKeptPages(const QList<Entry> &sorted, const QList<KeptPageState> &kept);
    bool reloadActiveBatchPage(const QString &path, bool rescale);
    // Reads a merge batch's document again and merges every row with its former seed.
    bool reloadMergeBatch(const QString &path, bool rescale, const KeptPageState &kept);
    // Reads a flowed document again: the table is rebuilt with the former seeds and
    // the reader returns to the same document and start word.
    bool reloadFlowDocument(const QString &path, bool rescale, const KeptPageState &kept);
    int pageCount() const;

    LiveDocument &m_live;
    DocumentPages &m_pages;
    DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    InputSourceStore &m_sources;
    DocumentTemplates &m_templates;
    DocumentLoader &m_loader;
    ActivePageRender &m_render;
    MergeBatch &m_mergeBatch;
    MergeRows &m_rows;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
    FlowBackgroundRender &m_background;
    DataMerge &m_dataMerge;
    int m_loadErrors = 0;
};

}  // namespace rv::document
