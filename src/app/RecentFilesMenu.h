#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace rv::app {

// Feeds the "Open Recent" submenu: the recent documents' file names followed
// by the pseudo items "__SEPARATOR__" (only when there are documents) and
// "__CLEAR__". The list itself lives in the settings store, newest first,
// without duplicates, at most kMaxRecentFiles entries.
class RecentFilesMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList recentFileNames READ recentFileNames NOTIFY recentFileNamesChanged)
    Q_PROPERTY(int recentFilesCount READ recentFilesCount NOTIFY recentFilesCountChanged)

public:
    static constexpr int kMaxRecentFiles = 10;
    // Top-level key of the stored list, outside the "v0/" settings.
    static const QString &storeKey();

    explicit RecentFilesMenu(QObject *parent = nullptr);

    QStringList recentFileNames() const { return m_recentFileNames; }
    // The number of real documents, without the pseudo items.
    int recentFilesCount() const;

    Q_INVOKABLE bool isSpecialItem(int index) const;
    Q_INVOKABLE bool isSeparator(int index) const;
    Q_INVOKABLE bool isClearMenu(int index) const;
    // A plain path or a "file://" URL text; CSV and unknown files are not kept.
    Q_INVOKABLE void addRecentFile(const QString &filePath);
    Q_INVOKABLE void clearRecentFiles();
    // Empty for a pseudo item or an index out of range.
    Q_INVOKABLE QString getRecentFilePath(int index) const;
    Q_INVOKABLE QUrl getRecentFileUrl(int index) const;

Q_SIGNALS:
    void recentFileNamesChanged();
    void recentFilesCountChanged();

private:
    void refresh();
    QString nameAt(int index) const;

    QStringList m_recentFileNames;
    QStringList m_recentFilePaths;
};

}  // namespace rv::app
