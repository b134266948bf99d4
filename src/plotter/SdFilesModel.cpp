/*
 * Keeps the whole card listing in m_entries and shows one folder of it through m_visible. New
 * files, a new sort mode, another folder or the plotted-files switch each lead to rebuildVisible,
 * which sorts the entries as a tree, filters them and drops selected paths that are no longer
 * shown. The selection and its anchor are stored as paths, so they survive reordering. The loading
 * state runs beside this: beginLoading stores a token and starts a timer, and finishLoading or the
 * timeout settles the state, while setFiles leaves it alone.
 */
#include "plotter/SdFilesModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace rv::plotter {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("sdFilesModel", text);
}

// The date at the start of a display name ("2024-05-01 plot.gcode"); null
// when there is none or it is no calendar date.
QDate dateKey(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    return QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
}

// Points into the model's entry list, so it is valid only while that list stays unchanged. The
// date is parsed once here rather than at each comparison, and stays null in modes that don't sort
// by date.
struct SortKey
{
    const SdFileEntry *entry;
    QDate date;
};

// Whether a comes before b in the mode; entries it does not order keep their order.
bool sortsBefore(const SortKey &a, const SortKey &b, sdFilesModel::SortMode mode)
{
    using Mode = sdFilesModel::SortMode;
    const auto nameAsc
        = [&] { return QString::compare(a.entry->name, b.entry->name, Qt::CaseInsensitive) < 0; };
    switch (mode) {
    case Mode::AsListed:
        // The received position is stored in the entry, so this order can be restored after
        // another mode has rearranged the list.
        return a.entry->listIndex < b.entry->listIndex;
    case Mode::NameAsc:
        return nameAsc();
    case Mode::NameDesc:
        // Not written as the negation of nameAsc: that would be true for equal names in both
        // directions, which the sort does not allow.
        return QString::compare(a.entry->name, b.entry->name, Qt::CaseInsensitive) > 0;
    case Mode::DateOldest:
    case Mode::DateNewest: {
        // Undated names follow dated ones in both date modes and sort by name among themselves.
        // DateNewest gives "2024-05-02 b", "2024-05-01 a", "c". Equal dates compare false both
        // ways, so they keep their order.
        const bool aDated = a.date.isValid();
        const bool bDated = b.date.isValid();
        if (aDated != bDated)
            return aDated;
        if (!aDated)
            return nameAsc();
        return mode == Mode::DateOldest ? a.date < b.date : a.date > b.date;
    }
    }
    return false;
}

struct Group
{
    std::size_t head;
    std::size_t end;  // one past its last descendant
};

// One level of the pre-order range [begin, end): each entry at the level heads
// a group with the deeper entries after it; the groups sorted by their heads,
// stably.
std::vector<Group> sortedGroups(const std::vector<SortKey> &keys, std::size_t begin, std::size_t end,
    int level, sdFilesModel::SortMode mode)
{
    std::vector<Group> groups;
    for (std::size_t i = begin; i < end; ++i) {
        // Depths 0, 1, 1, 0 at level 0 give the groups [0, 3) and [3, 4). The first entry opens a
        // group whatever its depth, so a list that starts too deep loses nothing.
        if (!groups.empty() && keys[i].entry->depth > level)
            groups.back().end = i + 1;
        else
            groups.push_back({i, i + 1});
    }
    std::stable_sort(groups.begin(), groups.end(),
        [&](const Group &a, const Group &b) { return sortsBefore(keys[a.head], keys[b.head], mode); });
    return groups;
}

// Each level sorted on its own, children kept right after their folder. A
// work stack instead of recursion: the card decides how deep folders nest.
void sortTree(const std::vector<SortKey> &keys, sdFilesModel::SortMode mode, SdFileEntryList &out)
{
    struct Level
    {
        std::vector<Group> groups;
        std::size_t next = 0;
        int level = 0;
    };
    std::vector<Level> stack;
    stack.push_back({sortedGroups(keys, 0, keys.size(), 0, mode), 0, 0});
    while (!stack.empty()) {
        Level &top = stack.back();
        if (top.next == top.groups.size()) {
            stack.pop_back();
            continue;
        }
        // Copied out, as is the child level, because the push below may move the stack's storage
        // and leave top dangling.
        const Group group = top.groups[top.next++];
        const int childLevel = top.level + 1;
        // The head is written before its descendants are pushed, and its siblings wait lower on
        // the stack until those are done. That keeps the output in pre-order, which the next sort
        // relies on.
        out.append(*keys[group.head].entry);
        if (group.end > group.head + 1)
            stack.push_back({sortedGroups(keys, group.head + 1, group.end, childLevel, mode), 0, childLevel});
    }
}

}  // namespace

sdFilesModel::sdFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_staleTimer.setSingleShot(true);
    m_staleTimer.setTimerType(Qt::PreciseTimer);
    m_staleTimer.setInterval(DefaultStaleTimeoutMs);
    connect(&m_staleTimer, &QTimer::timeout, this, &sdFilesModel::onStaleTimeout);
    // Records the starting text, so the first updateListingStateText announces only a real
    // difference.
    m_announcedText = listingStateText();
}

int sdFilesModel::rowCount(const QModelIndex &parent) const
{
    // The tree is shown as a flat list, one folder at a time, so a row never has children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant sdFilesModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != 0 || index.row() < 0 || index.row() >= m_visible.size())
        return {};
    const SdFileEntry &entry = m_visible.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case FilenameRole:
        return entry.name;
    case FilesizeRole:
        return entry.size;
    case IsDirectoryRole:
        return entry.isDirectory;
    case DepthRole:
        return entry.depth;
    case FullPathRole:
        return entry.fullPath;
    case CompletedRole:
        return entry.completed;
    case SelectedRole:
        return m_selection.contains(entry.fullPath);
    default:
        return {};
    }
}

QHash<int, QByteArray> sdFilesModel::roleNames() const
{
    return {
        {Qt::DisplayRole, "display"},
        {FilenameRole, "filename"},
        {FilesizeRole, "filesize"},
        {IsDirectoryRole, "isDirectory"},
        {DepthRole, "depth"},
        {FullPathRole, "fullPath"},
        {CompletedRole, "completed"},
        {SelectedRole, "selected"},
    };
}

// Searches the whole card, including other folders and hidden plotted files, unlike the row
// lookups, which see only m_visible. The delete batch depends on that to tell whether a path is
// gone.
bool sdFilesModel::containsPath(const QString &fullPath) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
        [&](const SdFileEntry &entry) { return entry.fullPath == fullPath; });
}

bool sdFilesModel::containsPathIgnoringCompletionMark(const QString &relPath) const
{
    if (relPath.isEmpty())
        return false;
    if (containsPath(relPath))
        return true;
    // Without a slash lastIndexOf gives -1, so the folder part is empty and the base is the whole
    // path. "dir/a.nc" is then also tried as "dir/✓a.nc", and "dir/✓a.nc" as "dir/a.nc".
    const qsizetype slash = relPath.lastIndexOf(u'/');
    const QString folderPart = relPath.left(slash + 1);
    const QString base = relPath.mid(slash + 1);
    if (base.isEmpty())
        return false;
    const QChar mark(0x2713);
    const QString other = base.startsWith(mark) ? folderPart + base.mid(1) : folderPart + mark + base;
    return containsPath(other);
}

int sdFilesModel::findFileByName(const QString &name) const
{
    // Names drop the completion mark, so "a.nc" and "✓a.nc" can show the same name; the first row
    // wins. A path lookup tells them apart.
    for (int row = 0; row < m_visible.size(); ++row) {
        if (m_visible.at(row).name == name)
            return row;
    }
    return -1;
}

int sdFilesModel::findFileByPath(const QString &fullPath) const
{
    return visibleRowOf(fullPath);
}

void sdFilesModel::selectPath(const QString &fullPath)
{
    // A path that is not shown leaves the selection as it was, but a folder's path clears it
    // through setSelection.
    const int row = visibleRowOf(fullPath);
    if (row >= 0)
        setSelection(row);
}

bool sdFilesModel::isCompleted(const QString &basename) const
{
    const QString marked = QChar(0x2713) + basename;
    bool matched = false;
    // The name is matched in every folder, and one unplotted match is enough for false. No match
    // at all is also false.
    for (const SdFileEntry &entry : m_entries) {
        if (entry.isDirectory || (entry.name != basename && entry.name != marked))
            continue;
        matched = true;
        if (!entry.completed && !entry.name.startsWith(QChar(0x2713)))
            return false;
    }
    return matched;
}

// The names come in the current sort order, because rebuildVisible rearranges m_entries itself.
QStringList sdFilesModel::rootLevelPlotCandidates() const
{
    QStringList names;
    for (const SdFileEntry &entry : m_entries) {
        if (entry.depth != 0 || entry.isDirectory || entry.completed || entry.name.startsWith(QChar(0x2713)))
            continue;
        if (entry.name.endsWith(QStringLiteral(".gcode")) || entry.name.endsWith(QStringLiteral(".nc")))
            names.append(entry.name);
    }
    return names;
}

void sdFilesModel::setSelection(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size() || m_visible.at(visibleIndex).isDirectory) {
        clearSelection();
        return;
    }
    // The anchor is a path, not a row, so a later range still starts at the same file after a
    // re-sort.
    m_selectionAnchor = m_visible.at(visibleIndex).fullPath;
    applySelection({m_selectionAnchor});
}

void sdFilesModel::toggleSelection(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size() || m_visible.at(visibleIndex).isDirectory)
        return;
    const QString path = m_visible.at(visibleIndex).fullPath;
    QSet<QString> selection = m_selection;
    // remove returns true when the path was selected, which makes this the deselect case. The
    // anchor then stays where it was; only adding a file moves it.
    if (selection.remove(path)) {
        applySelection(selection);
        return;
    }
    selection.insert(path);
    m_selectionAnchor = path;
    applySelection(selection);
}

void sdFilesModel::extendSelectionTo(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return;
    const int anchorRow = m_selectionAnchor.isEmpty() ? -1 : visibleRowOf(m_selectionAnchor);
    if (anchorRow < 0) {
        setSelection(visibleIndex);
        return;
    }
    // The range replaces the selection and the anchor stays put. With the anchor on row 5,
    // extending to row 2 selects the files in rows 2 to 5, and extending next to row 7 selects
    // those in 5 to 7.
    QSet<QString> selection;
    for (int row = std::min(anchorRow, visibleIndex); row <= std::max(anchorRow, visibleIndex); ++row) {
        if (!m_visible.at(row).isDirectory)
            selection.insert(m_visible.at(row).fullPath);
    }
    applySelection(selection);
}

void sdFilesModel::clearSelection()
{
    m_selectionAnchor.clear();
    applySelection({});
}

bool sdFilesModel::isSelectedPath(const QString &path) const
{
    return m_selection.contains(path);
}

void sdFilesModel::setSortMode(SortMode mode)
{
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    rebuildVisible();
    emit sortModeChanged();
}

void sdFilesModel::setShowPlottedFiles(bool show)
{
    if (show == m_showPlottedFiles)
        return;
    m_showPlottedFiles = show;
    rebuildVisible();
    emit showPlottedFilesChanged();
    // The text for a folder whose files are all plotted depends on this switch, though the listing
    // state itself has not changed.
    updateListingStateText();
}

void sdFilesModel::enterFolder(const QString &name)
{
    navigateTo(joinPath(m_currentPath, name));
}

void sdFilesModel::goUp()
{
    if (!m_currentPath.isEmpty())
        navigateTo(parentPath(m_currentPath));
}

void sdFilesModel::navigateTo(const QString &path)
{
    if (path == m_currentPath)
        return;
    // The path is not checked against the entries, so an unknown folder just shows no rows. It
    // must be set before rebuildVisible, which filters by it.
    m_currentPath = path;
    m_selectionAnchor.clear();
    applySelection({});
    rebuildVisible();
    emit currentPathChanged();
    updateListingStateText();
}

void sdFilesModel::setFiles(const SdFileEntryList &entries, bool complete, bool treeDepthLimited)
{
    m_entries = entries;
    // Any index the caller supplied is overwritten, so AsListed follows the order of this list.
    m_nextListIndex = 0;
    for (SdFileEntry &entry : m_entries)
        entry.listIndex = m_nextListIndex++;
    if (complete != m_listingComplete) {
        m_listingComplete = complete;
        emit listingCompleteChanged();
    }
    if (treeDepthLimited != m_treeDepthLimited) {
        m_treeDepthLimited = treeDepthLimited;
        emit treeDepthLimitedChanged();
    }
    // Keep the open folder where the card still has it, else its nearest parent.
    const auto folderExists = [this](const QString &path) {
        return std::any_of(m_entries.cbegin(), m_entries.cend(),
            [&](const SdFileEntry &entry) { return entry.isDirectory && entry.fullPath == path; });
    };
    // With "a/b/c" open and only "a" still listed, this steps to "a/b" and then "a", announcing
    // each step. The empty root path ends the loop.
    while (!m_currentPath.isEmpty() && !folderExists(m_currentPath)) {
        m_currentPath = parentPath(m_currentPath);
        emit currentPathChanged();
    }
    rebuildVisible();
    updateListingStateText();
}

void sdFilesModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_visible.clear();
    endResetModel();
    m_selectionAnchor.clear();
    applySelection({});
    m_nextListIndex = 0;
    if (!m_currentPath.isEmpty()) {
        m_currentPath.clear();
        emit currentPathChanged();
    }
    if (!m_listingComplete) {
        m_listingComplete = true;
        emit listingCompleteChanged();
    }
    if (m_treeDepthLimited) {
        m_treeDepthLimited = false;
        emit treeDepthLimitedChanged();
    }
    m_staleTimer.stop();
    // An answer to a request made before the clear no longer matches its token, so it can't change
    // the state.
    m_loadToken = 0;
    setListingState(ListingState::NeverLoaded);
    // setListingState announces nothing if the state was already NeverLoaded, yet the text may
    // have changed with the folder or the depth limit.
    updateListingStateText();
}

void sdFilesModel::beginLoading(quint64 token)
{
    // Replaces the token of any request still open, whose answer is then ignored. The entries
    // stay, so the old files remain visible while loading.
    m_loadToken = token;
    m_staleTimer.start();
    setListingState(ListingState::Loading);
}

void sdFilesModel::finishLoading(quint64 token, bool ok, bool deferred)
{
    // After beginLoading(7) and beginLoading(8), the end of 7 returns here and leaves the timer
    // running for 8.
    if (token != m_loadToken)
        return;
    m_staleTimer.stop();
    if (ok)
        setListingState(ListingState::Ready);
    else if (deferred)
        setListingState(ListingState::Deferred);
    else
        setListingState(failedState());
}

QStringList sdFilesModel::selectedPaths() const
{
    // Walks the rows rather than the set, so the paths come in display order.
    QStringList paths;
    for (const SdFileEntry &entry : m_visible) {
        if (m_selection.contains(entry.fullPath))
            paths.append(entry.fullPath);
    }
    return paths;
}

QString sdFilesModel::listingStateText() const
{
    // Comes before every state text: inside a folder that the listing could not cover, an empty
    // view would otherwise look like an empty folder.
    if (m_treeDepthLimited && !m_currentPath.isEmpty())
        return tr("Folder contents are unavailable. This plotter's firmware can only list the top level of "
                  "the card.");
    switch (m_listingState) {
    case ListingState::NeverLoaded:
        return tr("File list not loaded yet.");
    case ListingState::Loading:
        return m_entries.isEmpty() ? tr("Loading the file list...") : QString();
    case ListingState::Ready: {
        if (m_entries.isEmpty())
            return tr("The card is empty.");
        if (m_showPlottedFiles)
            return {};
        // Reached only while plotted files are hidden. One unplotted file in the open folder means
        // there is something to see and no text is needed; a folder holding only subfolders gets
        // none either.
        bool anyFile = false;
        for (const SdFileEntry &entry : m_entries) {
            if (entry.isDirectory || parentPath(entry.fullPath) != m_currentPath)
                continue;
            if (!entry.completed)
                return {};
            anyFile = true;
        }
        return anyFile ? tr("All files here are plotted. Turn on Show Plotted Files to see them.")
                       : QString();
    }
    case ListingState::Stale:
        return tr("Could not refresh. Showing the last file list.");
    case ListingState::Unavailable:
        return tr("Could not load the file list.");
    case ListingState::Deferred:
        return tr("The file list refreshes when the plotter is idle.");
    }
    return {};
}

bool sdFilesModel::listingStateIsWarning() const
{
    return (m_treeDepthLimited && !m_currentPath.isEmpty()) || m_listingState == ListingState::Stale
        || m_listingState == ListingState::Unavailable;
}

void sdFilesModel::rebuildVisible()
{
    // The sorted copy replaces m_entries, so each sort starts from the previous order and ties
    // keep it.
    if (m_entries.size() >= 2)
        m_entries = sortedTree();
    SdFileEntryList visible = visibleEntries();
    // The same paths in the same order need only a data change, which spares views a full reset.
    // An empty list goes the reset way, since it has no first and last row to name.
    const bool sameRows = !visible.isEmpty() && visible.size() == m_visible.size()
        && std::equal(visible.cbegin(), visible.cend(), m_visible.cbegin(),
            [](const SdFileEntry &a, const SdFileEntry &b) { return a.fullPath == b.fullPath; });
    if (sameRows) {
        m_visible = std::move(visible);
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {});
    } else {
        beginResetModel();
        m_visible = std::move(visible);
        endResetModel();
    }
    // Runs after m_visible is replaced, because isVisibleFile looks at the new rows. Hiding
    // plotted files therefore also deselects them.
    QSet<QString> kept;
    for (const QString &path : std::as_const(m_selection)) {
        if (isVisibleFile(path))
            kept.insert(path);
    }
    applySelection(kept);
    if (!m_selectionAnchor.isEmpty() && !isVisibleFile(m_selectionAnchor))
        m_selectionAnchor.clear();
}

SdFileEntryList sdFilesModel::sortedTree() const
{
    std::vector<SortKey> keys;
    keys.reserve(m_entries.size());
    const bool byDate = m_sortMode == SortMode::DateOldest || m_sortMode == SortMode::DateNewest;
    for (const SdFileEntry &entry : m_entries)
        keys.push_back({&entry, byDate ? dateKey(entry.name) : QDate()});
    SdFileEntryList sorted;
    sorted.reserve(m_entries.size());
    sortTree(keys, m_sortMode, sorted);
    return sorted;
}

SdFileEntryList sdFilesModel::visibleEntries() const
{
    SdFileEntryList visible;
    for (const SdFileEntry &entry : m_entries) {
        if (parentPath(entry.fullPath) != m_currentPath)
            continue;
        // Only files are hidden; a folder stays reachable even if it is marked completed.
        if (!m_showPlottedFiles && !entry.isDirectory && entry.completed)
            continue;
        visible.append(entry);
    }
    // Folders come first in every sort mode, and the partition is stable, so the sorted order
    // holds within both halves.
    std::stable_partition(
        visible.begin(), visible.end(), [](const SdFileEntry &entry) { return entry.isDirectory; });
    return visible;
}

void sdFilesModel::applySelection(const QSet<QString> &selection)
{
    if (selection == m_selection)
        return;
    // The new set is in place before any signal goes out, so a view that reads SelectedRole in
    // response gets the new value. Only rows whose state flipped are announced.
    const QSet<QString> before = std::exchange(m_selection, selection);
    for (int row = 0; row < m_visible.size(); ++row) {
        const QString &path = m_visible.at(row).fullPath;
        if (before.contains(path) != m_selection.contains(path))
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
    emit selectionChanged();
}

void sdFilesModel::updateListingStateText()
{
    // For changes that can alter the text without a new state. setListingState, in contrast,
    // signals every state change even if the text is the same, because the warning flag may
    // differ.
    const QString text = listingStateText();
    if (text == m_announcedText)
        return;
    m_announcedText = text;
    emit listingStateChanged();
}

void sdFilesModel::setListingState(ListingState state)
{
    if (state == m_listingState)
        return;
    m_listingState = state;
    m_announcedText = listingStateText();
    emit listingStateChanged();
}

void sdFilesModel::onStaleTimeout()
{
    // The token stays, so a late answer to the same request still applies.
    if (m_listingState == ListingState::Loading)
        setListingState(failedState());
}

sdFilesModel::ListingState sdFilesModel::failedState() const
{
    // A failed refresh does not remove the old entries, so with some left the list is merely
    // stale.
    return m_entries.isEmpty() ? ListingState::Unavailable : ListingState::Stale;
}

bool sdFilesModel::isVisibleFile(const QString &fullPath) const
{
    const int row = visibleRowOf(fullPath);
    // A path that is not shown gives row -1 and so counts as no visible file, as does a folder.
    return row >= 0 && !m_visible.at(row).isDirectory;
}

int sdFilesModel::visibleRowOf(const QString &fullPath) const
{
    for (int row = 0; row < m_visible.size(); ++row) {
        if (m_visible.at(row).fullPath == fullPath)
            return row;
    }
    return -1;
}

}  // namespace rv::plotter
