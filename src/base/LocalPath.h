#pragma once

#include <QObject>
#include <QString>

namespace rv::base {

// The one file-URL-to-path conversion, for QML: what a file dialog hands
// over ("file:///tmp/a%20b.gcode") becomes a path QFile can open
// ("/tmp/a b.gcode"), and back: a path becomes a URL that names exactly that
// file, whatever "#", "?" or "%" its name holds.
class LocalPath : public QObject
{
    Q_OBJECT

public:
    explicit LocalPath(QObject *parent = nullptr);

    Q_INVOKABLE QString fromUrl(const QString &url) const;
    Q_INVOKABLE QString toUrl(const QString &path) const;
    // The file's name without its folder, from a path or a URL.
    Q_INVOKABLE QString fileName(const QString &pathOrUrl) const;

    // The file a save dialog's answer names. The dialog joins whatever was
    // typed to its folder, so a typed absolute path ("/home/me/a.gcode") or a
    // path from the home folder ("~/a.gcode") comes back inside the folder:
    // here it stands for itself again.
    Q_INVOKABLE QString savePath(const QString &selectedFileUrl, const QString &currentFolderUrl) const;
    // Why nothing can be saved at the path (its folder is missing, or the path
    // is a folder), for the user; empty when it can be. Folders are never made.
    Q_INVOKABLE QString saveProblem(const QString &path) const;
    Q_INVOKABLE bool fileExists(const QString &path) const;

    // Folders as a folder picker shows and takes them, as local paths.
    // A typed folder: "~" stands for the home folder; the result is clean.
    Q_INVOKABLE QString typedFolder(const QString &typed) const;
    Q_INVOKABLE bool folderExists(const QString &path) const;
    // The folder itself when it exists, else its nearest existing ancestor,
    // else the home folder: where a picker can start without making anything.
    Q_INVOKABLE QString nearestExistingFolder(const QString &path) const;
    // The folder above; empty for the root.
    Q_INVOKABLE QString parentFolder(const QString &path) const;
    // Why the folder can't be written into, for the user; empty when it can.
    Q_INVOKABLE QString folderProblem(const QString &path) const;
};

}  // namespace rv::base
