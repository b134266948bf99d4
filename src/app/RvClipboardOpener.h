#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QMimeData;

namespace rv::app {

// What the clipboard holds, in the order it is looked for.
struct ClipboardContent
{
    enum Kind : int {
        Nothing = 0,
        SvgFile = 1,
        ImageFile = 2,
        TextFile = 3,  // plain text or RTF
        CsvFile = 4,
        ProjectFile = 5,
        SvgMarkup = 6,
        Picture = 7,
        RichText = 8,  // "text/rtf"
        Html = 9,
        PlainText = 10,
    };

    int kind = Nothing;
    QString text;  // a file kind's URL, or the markup, HTML or plain text
};

ClipboardContent classifyClipboard(const QMimeData *data);
// Optional blanks and XML declaration, then an svg start tag (any case).
bool looksLikeSvgMarkup(const QString &text);

// "Open from Clipboard": tells QML, by file URL, what kind of document the
// clipboard holds. Content that is not a file yet is written to a temporary
// file first; those files are removed when the application quits.
class RvClipboardOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application (App)")

public:
    explicit RvClipboardOpener(QObject *parent = nullptr);

    // Returns at once; the clipboard is read on the next event-loop turn.
    Q_INVOKABLE void openFromClipboard();
    // Puts plain text on the clipboard (the views' "Copy" buttons).
    Q_INVOKABLE void copyText(const QString &text);

Q_SIGNALS:
    void openSvgFile(QString fileUrl);
    void openImageFile(QString fileUrl);
    // Plain text, RTF and HTML documents.
    void openTextFile(QString fileUrl);
    void openCsvFile(QString url);
    void openProjectFile(QString url);
    void clipboardEmpty();
    void parseFailed(QString reason);

private:
    void openClipboardContent();
    // Each returns the written file's URL text, or an empty string on failure.
    QString writeTextTempFile(const QString &suffix, const QString &text);
    QString writeBytesTempFile(const QString &suffix, const QByteArray &bytes);
    QString writePngTempFile(const QImage &image);
    QString rememberTempFile(const QString &path);
    void removeTempFiles();

    QStringList m_tempFiles;
};

}  // namespace rv::app
