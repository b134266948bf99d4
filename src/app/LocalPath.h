#pragma once

#include <QObject>
#include <QString>

namespace rv {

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
};

}  // namespace rv
