/*
 * Keeps the recent-files menu as two parallel lists, names and paths, rebuilt from the settings
 * store. Adding or clearing changes the store first and then calls refresh(), which is what
 * updates the lists and signals QML. After the documents come a separator row, present only when
 * there are documents, and a clear row; both have an empty path, so one index serves both lists.
 */
#include "app/RecentFilesMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include "base/LocalPathFromUrl.h"
#include "document/OpenableType.h"
#include "settings/JSettings.h"

namespace rv::app {

namespace {

const QString kSeparator = QStringLiteral("__SEPARATOR__");
const QString kClear = QStringLiteral("__CLEAR__");

// One spelling per file: the same document reached through "..", a doubled
// slash or a link is one entry.
QString sameFileSpelling(const QString &path)
{
    // The canonical path is empty for a file that does not exist, so a missing file falls back to
    // a cleaned absolute path: "/a//b/../c.svg" becomes "/a/c.svg". Missing files thus stay in the
    // list.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The platform's recent-documents list, kept in the settings store; a list
// stored before its entries were spelled alike reads without repeats.
QStringList readRecentDocuments()
{
    QStringList paths;
    for (const QString &stored :
        rv::settings::JSettings().value(RecentFilesMenu::storeKey()).toStringList()) {
        const QString path = sameFileSpelling(stored);
        // The first of several equal entries stays, which keeps the most recent position.
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void noteRecentDocument(const QString &path)
{
    QStringList paths = readRecentDocuments();
    // Removing before prepending moves a known file to the front instead of listing it twice; the
    // trim below then drops the oldest entries.
    paths.removeAll(sameFileSpelling(path));
    paths.prepend(sameFileSpelling(path));
    while (paths.size() > RecentFilesMenu::kMaxRecentFiles)
        paths.removeLast();
    rv::settings::JSettings().setValue(RecentFilesMenu::storeKey(), paths);
}

void clearRecentDocuments()
{
    rv::settings::JSettings().remove(RecentFilesMenu::storeKey());
}

}  // namespace

const QString &RecentFilesMenu::storeKey()
{
    static const QString kKey = QStringLiteral("recentFiles");
    return kKey;
}

RecentFilesMenu::RecentFilesMenu(QObject *parent)
    : QObject(parent)
{
    refresh();
}

int RecentFilesMenu::recentFilesCount() const
{
    const qsizetype n = m_recentFileNames.size();
    if (n <= 1)
        return 0;
    if (n == 2)
        return 1;
    // Leaves out the marker rows: three documents give five names, the separator sits at index 3,
    // and the result is 3.
    return int(m_recentFileNames.at(n - 2) == kSeparator ? n - 2 : n - 1);
}

QString RecentFilesMenu::nameAt(int index) const
{
    // An index out of range gives an empty name, which matches neither marker, so the row tests
    // below need no range check.
    return index >= 0 && index < m_recentFileNames.size() ? m_recentFileNames.at(index) : QString();
}

bool RecentFilesMenu::isSpecialItem(int index) const
{
    return isSeparator(index) || isClearMenu(index);
}

bool RecentFilesMenu::isSeparator(int index) const
{
    return nameAt(index) == kSeparator;
}

bool RecentFilesMenu::isClearMenu(int index) const
{
    return nameAt(index) == kClear;
}

void RecentFilesMenu::addRecentFile(const QString &filePath)
{
    const rv::document::OpenableType type = rv::document::openableTypeForPath(filePath);
    // CSV files and unknown types never enter the list, and the store stays untouched.
    if (type == rv::document::OpenableType::Unknown || type == rv::document::OpenableType::Csv)
        return;
    const QString path = rv::base::localPathFromUrlString(filePath);
    qDebug() << "RecentFilesMenu::addRecentFile:" << path;
    noteRecentDocument(path);
    refresh();
}

void RecentFilesMenu::clearRecentFiles()
{
    qDebug() << "RecentFilesMenu::clearRecentFiles";
    clearRecentDocuments();
    refresh();
}

// Empty for the separator row, the clear row and any index out of range.
QString RecentFilesMenu::getRecentFilePath(int index) const
{
    return index >= 0 && index < m_recentFilePaths.size() ? m_recentFilePaths.at(index) : QString();
}

QUrl RecentFilesMenu::getRecentFileUrl(int index) const
{
    const QString path = getRecentFilePath(index);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void RecentFilesMenu::refresh()
{
    QStringList names;
    QStringList paths;
    paths = readRecentDocuments();
    QStringList fileNames;
    for (const QString &path : std::as_const(paths))
        fileNames.append(QFileInfo(path).fileName());
    // Two documents of one name are told apart by their folders.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // "/x/a.svg" and "/y/a.svg" show as "a.svg (/x)" and "a.svg (/y)" on a system with forward
        // slashes.
        const bool shared = fileNames.count(fileNames[i]) > 1;
        names.append(shared ? QStringLiteral("%1 (%2)").arg(
                         fileNames[i], QDir::toNativeSeparators(QFileInfo(paths[i]).absolutePath()))
                            : fileNames[i]);
    }
    // Counted before the marker rows go in, as they lengthen the path list too.
    const qsizetype documents = paths.size();
    if (documents > 0) {
        names.append(kSeparator);
        paths.append(QString());
    }
    names.append(kClear);
    paths.append(QString());
    // Names are built from the paths alone, so equal paths mean an unchanged menu and no signal is
    // needed.
    if (paths == m_recentFilePaths)
        return;
    // Both lists are replaced before either signal, so a handler that reads back sees names and
    // paths that match.
    m_recentFileNames = names;
    m_recentFilePaths = paths;
    qDebug() << "RecentFilesMenu: Updated with" << documents << "files";
    Q_EMIT recentFileNamesChanged();
    Q_EMIT recentFilesCountChanged();
}

}  // namespace rv::app
