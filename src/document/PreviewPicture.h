#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;

namespace rv::document {

// The preview picture of the page: captured from the registered preview
// item (or loaded from a file), at most 480 pixels high, kept as base64 PNG
// text for the setup sheets. GUI thread only.
class PreviewPicture : public QObject
{
    Q_OBJECT

public:
    explicit PreviewPicture(QObject *parent = nullptr);

    QString base64() const { return m_base64; }
    bool hasPicture() const { return m_hasPicture; }
    QQuickItem *renderer() const;
    // Anything that is not a Qt Quick item clears it.
    void setRenderer(QObject *renderer);
    // A loaded picture file is deleted only when it lies inside this folder.
    // Empty: nothing is deleted.
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }

    // Forgets the stored picture; emits nothing.
    void clear();
    void encode(QImage image);
    // Encodes a picture file given as a path or URL text.
    void loadAndEncode(const QString &imagePath);
    // Grabs the renderer and waits at most timeoutMs for the picture; true
    // when one was stored. Empties the stored picture first.
    bool capture(int timeoutMs);

signals:
    void base64Changed(const QString &base64Data);

private:
    QString m_base64;
    bool m_hasPicture = false;
    QPointer<QQuickItem> m_renderer;
    QString m_tempFolder;
};

}  // namespace rv::document
