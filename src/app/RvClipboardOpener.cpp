#include "app/RvClipboardOpener.h"

#include <QClipboard>
#include <QFile>
#include <QFileDevice>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

#include "document/OpenableType.h"
#include "document/PrivateTempFiles.h"

namespace rv::app {

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kTempPrefix = QStringLiteral("rvsvg-clip-");

// A copied file by its suffix; a copied HTML file is not opened.
int kindOfCopiedFile(const QString &path)
{
    switch (rv::document::openableTypeForPath(path)) {
    case rv::document::OpenableType::Svg:
        return ClipboardContent::SvgFile;
    case rv::document::OpenableType::Image:
        return ClipboardContent::ImageFile;
    case rv::document::OpenableType::Text:
    case rv::document::OpenableType::Rtf:
        return ClipboardContent::TextFile;
    case rv::document::OpenableType::Csv:
        return ClipboardContent::CsvFile;
    case rv::document::OpenableType::Project:
        return ClipboardContent::ProjectFile;
    case rv::document::OpenableType::Html:
    case rv::document::OpenableType::Unknown:
        break;
    }
    return ClipboardContent::Nothing;
}

QString urlListText(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts.append(url.toString());
    return texts.join(QLatin1Char('\n'));
}

// Copied files first; nothing when files were copied but none is openable
// and the text only repeats their URLs.
std::optional<ClipboardContent> classifyCopiedFiles(const QMimeData &data)
{
    bool sawLocalFile = false;
    const QList<QUrl> urls = data.urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        sawLocalFile = true;
        const int kind = kindOfCopiedFile(url.toLocalFile());
        if (kind != ClipboardContent::Nothing)
            return ClipboardContent {kind, url.toString()};
    }
    if (sawLocalFile && (!data.hasText() || data.text() == urlListText(urls)))
        return ClipboardContent {};
    return std::nullopt;
}

}  // namespace

bool looksLikeSvgMarkup(const QString &text)
{
    static const QRegularExpression kSvgStart(
        QStringLiteral("^\\s*(<\\?xml[^>]*\\?>\\s*)?<svg\\b"), QRegularExpression::CaseInsensitiveOption);
    return kSvgStart.match(text).hasMatch();
}

ClipboardContent classifyClipboard(const QMimeData *data)
{
    if (!data)
        return {};
    if (data->hasUrls()) {
        if (const std::optional<ClipboardContent> files = classifyCopiedFiles(*data))
            return *files;
    }
    if (data->hasText() && looksLikeSvgMarkup(data->text()))
        return {ClipboardContent::SvgMarkup, data->text()};
    if (data->hasImage() && !qvariant_cast<QImage>(data->imageData()).isNull())
        return {ClipboardContent::Picture, {}};
    if (data->hasFormat(kRtfMime) && !data->data(kRtfMime).isEmpty())
        return {ClipboardContent::RichText, QString::fromUtf8(data->data(kRtfMime))};
    if (data->hasHtml() && !data->html().isEmpty())
        return {ClipboardContent::Html, data->html()};
    if (data->hasText())
        return {ClipboardContent::PlainText, data->text()};
    return {};
}

RvClipboardOpener::RvClipboardOpener(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RvClipboardOpener::removeTempFiles);
}

void RvClipboardOpener::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void RvClipboardOpener::openFromClipboard()
{
    QTimer::singleShot(0, this, &RvClipboardOpener::openClipboardContent);
}

void RvClipboardOpener::openClipboardContent()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const ClipboardContent content = classifyClipboard(data);

    // Emits `open` with the URL, or the failure text when nothing was written.
    const auto openWritten
        = [this](const QString &url, void (RvClipboardOpener::*open)(QString), const QString &failure) {
              if (url.isEmpty())
                  Q_EMIT parseFailed(failure);
              else
                  Q_EMIT(this->*open)(url);
          };

    switch (content.kind) {
    case ClipboardContent::SvgFile:
        Q_EMIT openSvgFile(content.text);
        return;
    case ClipboardContent::ImageFile:
        Q_EMIT openImageFile(content.text);
        return;
    case ClipboardContent::TextFile:
        Q_EMIT openTextFile(content.text);
        return;
    case ClipboardContent::CsvFile:
        Q_EMIT openCsvFile(content.text);
        Q_EMIT parseFailed(
            tr("CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge."));
        return;
    case ClipboardContent::ProjectFile:
        Q_EMIT openProjectFile(content.text);
        Q_EMIT parseFailed(tr("Project files are opened with File > Open Project, not as documents."));
        return;
    case ClipboardContent::SvgMarkup:
        openWritten(writeTextTempFile(QStringLiteral("svg"), content.text), &RvClipboardOpener::openSvgFile,
            tr("Couldn't write SVG to temp folder."));
        return;
    case ClipboardContent::Picture:
        openWritten(writePngTempFile(qvariant_cast<QImage>(data->imageData())),
            &RvClipboardOpener::openImageFile, tr("Couldn't write PNG to temp folder."));
        return;
    case ClipboardContent::RichText:
        openWritten(writeBytesTempFile(QStringLiteral("rtf"), data->data(kRtfMime)),
            &RvClipboardOpener::openTextFile, tr("Couldn't write RTF to temp folder."));
        return;
    case ClipboardContent::Html:
        openWritten(writeTextTempFile(QStringLiteral("html"), content.text), &RvClipboardOpener::openTextFile,
            tr("Couldn't write HTML to temp folder."));
        return;
    case ClipboardContent::PlainText:
        openWritten(writeTextTempFile(QStringLiteral("txt"), content.text), &RvClipboardOpener::openTextFile,
            tr("Couldn't write text to temp folder."));
        return;
    default:
        Q_EMIT clipboardEmpty();
        return;
    }
}

QString RvClipboardOpener::writeTextTempFile(const QString &suffix, const QString &text)
{
    // Empty text is still a document; empty RTF bytes are not.
    return rememberTempFile(rv::document::writePrivateTempFile(
        kTempPrefix, rv::document::tempFileStamp(), suffix, text.toUtf8()));
}

QString RvClipboardOpener::writeBytesTempFile(const QString &suffix, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    return rememberTempFile(
        rv::document::writePrivateTempFile(kTempPrefix, rv::document::tempFileStamp(), suffix, bytes));
}

QString RvClipboardOpener::writePngTempFile(const QImage &image)
{
    if (image.isNull())
        return {};
    return rememberTempFile(rv::document::writePrivateTempFile(kTempPrefix, rv::document::tempFileStamp(),
        QStringLiteral("png"), [&image](QFileDevice &file) { return image.save(&file, "PNG"); }));
}

// Keeps a written file for removal at quit and gives its URL text.
QString RvClipboardOpener::rememberTempFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    m_tempFiles.append(path);
    return QUrl::fromLocalFile(path).toString();
}

void RvClipboardOpener::removeTempFiles()
{
    for (const QString &path : std::exchange(m_tempFiles, {}))
        QFile::remove(path);
}

}  // namespace rv::app
