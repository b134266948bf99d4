/*
 * Declares a Qt list model that holds card entries in two lists, m_entries and m_visible, next to
 * a selection kept as a set of strings, a listing state and a timer. The static functions turn raw
 * reply bytes into entries, or into facts about the reply, and use no instance; setFiles takes
 * such a list with its complete and depth-limited flags. Among the properties only the sort mode
 * and the plotted-file switch are writable, while folder and selection change through invokable
 * methods. The three listing-state properties share one notify signal.
 */
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QJsonArray>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "plotter/SdFileEntry.h"

namespace rv::plotter {

// The card browser's model: the last listing of the plotter's SD card as one
// pre-order list, showing one folder at a time (folders first, in the chosen
// order, plotted files optionally hidden), a multi-selection of files with a
// range anchor, and how fresh the listing is. The static members read the two
// listing formats the controller speaks.
class sdFilesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedPaths READ selectedPaths NOTIFY selectionChanged)
    Q_PROPERTY(SortMode sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    Q_PROPERTY(
        bool showPlottedFiles READ showPlottedFiles WRITE setShowPlottedFiles NOTIFY showPlottedFilesChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(bool listingComplete READ listingComplete NOTIFY listingCompleteChanged)
    Q_PROPERTY(bool treeDepthLimited READ treeDepthLimited NOTIFY treeDepthLimitedChanged)
    Q_PROPERTY(ListingState listingState READ listingState NOTIFY listingStateChanged)
    Q_PROPERTY(QString listingStateText READ listingStateText NOTIFY listingStateChanged)
    Q_PROPERTY(bool listingStateIsWarning READ listingStateIsWarning NOTIFY listingStateChanged)

public:
    // Q_ENUM publishes these names and numbers to the meta-object, so renumbering changes what a
    // caller comparing plain integers sees.
    enum class SortMode { AsListed = 0, NameAsc = 1, NameDesc = 2, DateOldest = 3, DateNewest = 4 };
    Q_ENUM(SortMode)
    enum class ListingState {
        NeverLoaded = 0,
        Loading = 1,
        Ready = 2,
        Stale = 3,
        Unavailable = 4,
        Deferred = 5
    };
    Q_ENUM(ListingState)
    enum Role {
        // Starting at Qt::UserRole keeps clear of Qt's own roles, such as the DisplayRole that
        // data() defaults to. The rest count up by one, so FilesizeRole is 257, and a role
        // inserted in the middle renumbers those after it.
        FilenameRole = Qt::UserRole,  // 256
        FilesizeRole,
        IsDirectoryRole,
        DepthRole,
        FullPathRole,
        CompletedRole,
        SelectedRole,  // 262
    };

    // Milliseconds, so 15 seconds; setStaleTimeoutMs takes the same unit.
    static constexpr int DefaultStaleTimeoutMs = 15000;

    explicit sdFilesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Listing formats.
    static QString joinPath(const QString &folder, const QString &name);
    static QString parentPath(const QString &path);
    static bool isHiddenEntryName(const QString &name, int depth);
    static SdFileEntryList parseSdCacheListing(const QByteArray &body);
    static bool validateSdCacheReply(const QByteArray &body, QString &error);
    static bool sdCacheListingComplete(const QByteArray &body);
    static int sdCacheDeclaredCount(const QByteArray &body);
    static int countSdCacheEntryLines(const QByteArray &body);
    static SdFileEntryList parseJsonFileList(const QByteArray &body);
    static void appendJsonEntries(
        const QJsonArray &array, const QString &parentPath, int depth, SdFileEntryList &out);

    Q_INVOKABLE bool containsPath(const QString &fullPath) const;
    // The parsers strip a completion mark from the name but leave it in fullPath, so an exact path
    // comparison sees "a.gcode" and "✓a.gcode" as two different files.
    Q_INVOKABLE bool containsPathIgnoringCompletionMark(const QString &relPath) const;
    Q_INVOKABLE int findFileByName(const QString &name) const;
    Q_INVOKABLE int findFileByPath(const QString &fullPath) const;
    Q_INVOKABLE void selectPath(const QString &fullPath);
    Q_INVOKABLE bool isCompleted(const QString &basename) const;
    Q_INVOKABLE QStringList rootLevelPlotCandidates() const;
    Q_INVOKABLE void setSelection(int visibleIndex);
    Q_INVOKABLE void toggleSelection(int visibleIndex);
    Q_INVOKABLE void extendSelectionTo(int visibleIndex);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE bool isSelectedPath(const QString &path) const;
    Q_INVOKABLE void setSortMode(sdFilesModel::SortMode mode);
    Q_INVOKABLE void setShowPlottedFiles(bool show);
    Q_INVOKABLE void enterFolder(const QString &name);
    Q_INVOKABLE void goUp();
    Q_INVOKABLE void navigateTo(const QString &path);

    // Driven by the link manager.
    void setFiles(const SdFileEntryList &entries, bool complete = true, bool treeDepthLimited = false);
    void clear();
    void beginLoading(quint64 token);
    void finishLoading(quint64 token, bool ok, bool deferred);
    // Changing the interval of a running QTimer restarts its countdown; a stopped timer stays
    // stopped.
    void setStaleTimeoutMs(int ms) { m_staleTimer.setInterval(ms); }

    int selectionCount() const { return int(m_selection.size()); }
    QStringList selectedPaths() const;
    SortMode sortMode() const { return m_sortMode; }
    bool showPlottedFiles() const { return m_showPlottedFiles; }
    QString currentPath() const { return m_currentPath; }
    bool listingComplete() const { return m_listingComplete; }
    bool treeDepthLimited() const { return m_treeDepthLimited; }
    ListingState listingState() const { return m_listingState; }
    QString listingStateText() const;
    bool listingStateIsWarning() const;

    // Returned by reference: the list must not be used after the model is gone, and references to
    // its elements do not outlast a change to the list.
    const SdFileEntryList &entries() const { return m_entries; }

Q_SIGNALS:
    // Serves both selectionCount and selectedPaths. It has to follow the change to m_selection,
    // because bindings read the getters again when it arrives.
    void selectionChanged();
    void sortModeChanged();
    void showPlottedFilesChanged();
    void currentPathChanged();
    void listingCompleteChanged();
    void treeDepthLimitedChanged();
    // Also the only notification for the state's text and warning flag, so a change in either
    // needs it even when the state value stays the same.
    void listingStateChanged();

private:
    void rebuildVisible();
    SdFileEntryList sortedTree() const;
    SdFileEntryList visibleEntries() const;
    void applySelection(const QSet<QString> &selection);
    void updateListingStateText();
    void setListingState(ListingState state);
    void onStaleTimeout();
    ListingState failedState() const;
    bool isVisibleFile(const QString &fullPath) const;
    int visibleRowOf(const QString &fullPath) const;

    SdFileEntryList m_entries;
    SdFileEntryList m_visible;
    // Starts true, in line with the default argument of setFiles and with sdCacheListingComplete,
    // which reads a reply without a flag as complete.
    bool m_listingComplete = true;
    bool m_treeDepthLimited = false;
    ListingState m_listingState = ListingState::NeverLoaded;
    quint64 m_loadToken = 0;
    QTimer m_staleTimer;
    QString m_announcedText;
    // A QSet iterates in no fixed order, so nothing may rely on the order of its contents.
    QSet<QString> m_selection;
    QString m_selectionAnchor;
    SortMode m_sortMode = SortMode::AsListed;
    bool m_showPlottedFiles = true;
    // An empty path stands for the card's root, the convention joinPath and parentPath follow.
    QString m_currentPath;
    int m_nextListIndex = 0;
};

}  // namespace rv::plotter
