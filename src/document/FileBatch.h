#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::text { }  // namespace rv::text

namespace rv::document {

class ContentResolution;
class DocumentContext;
class DocumentPages;
class InputSourceStore;
class TextDocumentRender;
struct PageSnapshot;
struct TextDocumentLoadResult;

// Several files opened as one batch, one page per file. Only the first page
// is loaded; the others are parsed once for their keys and sizes so tool
// assignment covers the whole batch, then placed: pages of one size share the
// live placement, pages of different sizes each get their own fit to the
// paper. The single open, the live document and the placement stay with the
// document controller, reached through Ties; what a batch tells goes out by
// its signals. GUI thread only.
class FileBatch : public QObject
{
    Q_OBJECT

public:
    // What a batch borrows from the document controller: the single open, the
    // live document and the placement.
    struct Ties
    {
        // True when the paths may not be opened together; the refusal is reported.
        std::function<bool(const QStringList &paths)> refuseOpen;
        std::function<bool(const QString &path, bool rescaleRequested, const QString &docId,
            const QString *composed, bool hasOriginal, std::int32_t seed)>
            openSingle;
        // Empties every store of the previous document; the documents opened from
        // their composed sources keep their applied templates. Returns the text
        // kind the document had.
        std::function<std::int32_t(const QHash<QString, QString> *seeds, const QSet<QString> &noOriginalIds)>
            beginBatch;
        // Returns the stored copy's path.
        std::function<QString(const QString &docId, const QString &path, const QByteArray &source)>
            storeOriginal;
        // Nothing could be opened: the load is wound down and the error shown.
        std::function<void(std::int32_t previousDocumentText, const QString &error)> abandonBatch;
        // Loads the page as the live document; false, with the reason in error
        // when one was given, when it did not load.
        std::function<bool(const PageSnapshot &page, QString *error)> loadLive;
        // The live document as a page.
        std::function<std::unique_ptr<PageSnapshot>()> captureLive;
        // The batch's loading phase ended; the progress shown is finished.
        std::function<void()> endLoading;
        // Shows page 0 and announces the open batch.
        std::function<void(std::int32_t previousDocumentText)> showBatch;
        // Fits the page to the paper as if it were shown, leaving the live placement as it was.
        std::function<void(PageSnapshot &page)> fitToPaper;
        // A page's source: its composed source where it has one, else its stored original.
        std::function<TextDocumentLoadResult(const QString &docId, const QString &path)> loadSource;
    };

    struct Request
    {
        QStringList filePaths;
        QList<bool> rescaleRequests;
        QStringList docIds;
        const QHash<QString, QString> *seeds = nullptr;
        const QSet<QString> *withoutOriginal = nullptr;
        const QList<int> *randSeeds = nullptr;
        // Receives the input index of every entry not opened or loaded.
        QList<int> *droppedEntries = nullptr;
        // Receives, page by page, the input index each page was opened from:
        // an entry that could not be read has no page.
        QList<int> *pageEntries = nullptr;
    };
    struct Outcome
    {
        bool opened = false;
        // The load transaction may commit: a refusal or a batch with nothing readable may not.
        bool commit = false;
        // Of an opened batch, each entry not opened or loaded, in input order:
        // its file name and why, as the window tells them.
        QStringList notOpened;
    };

    // keyCap: at most this many keys of each kind are taken from a page not shown.
    // The batch fills pages, stores the composed sources, renders text with
    // the controller's text render and keeps a text page's template in content;
    // the load progress of context shows its headings.
    FileBatch(DocumentPages &pages, const DocumentContext &context, InputSourceStore &sources,
        TextDocumentRender &textRender, ContentResolution &content, Ties ties, int keyCap);
    ~FileBatch() override;

    // With one path the single open.
    Outcome open(const Request &request);
    // Entry i is opened from its composed source alone.
    static bool entryHasNoOriginal(int i, const QStringList &docIds, const QHash<QString, QString> *seeds,
        const QSet<QString> *withoutOriginal);
    // Parses an empty stored page for its keys and sizes without showing it;
    // returns the root size class (4 when rescaled from 72 DPI), 1 when nothing
    // was applied. On failure whyFailed, when given, says why where that is known.
    int extractKeys(int index, bool *ok, QString *whyFailed = nullptr);
    // Pages of different sizes each get their own fit, else all share the live placement.
    void placePages();
    // A batch can't flow text over pages: overflow 4 becomes 2 when it holds text.
    void leaveMultiplePagesForText();

signals:
    void fileCountChanged();
    void originalSourceMissing(int pageIndex, const QString &path);
    void toast(const QString &text);
    void mixedFileSizesDetected();

private:
    Outcome openBatch(const Request &request, const QStringList &paths, const QList<bool> &noOriginal);

    DocumentPages &m_pages;
    const DocumentContext &m_context;
    InputSourceStore &m_sources;
    TextDocumentRender &m_textRender;
    ContentResolution &m_content;
    // The heading of the load progress shown, when one is.
    void showLoadHeading(const QString &heading) const;

    const Ties m_ties;
    const int m_keyCap;
};

}  // namespace rv::document
