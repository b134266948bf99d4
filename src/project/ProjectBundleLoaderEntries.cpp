// The archive steps of a load: editor templates, page sources, the merge
// CSV, the flow digest and the text blobs. Each opens its own reader.
#include <QFileInfo>
#include <QRegularExpression>

#include "document/ZipArchiveReader.h"
#include "project/BundleJson.h"
#include "project/ProjectBundleLoader.h"
#include "project/ProjectFormat.h"
#include "project/ProjectLog.h"
#include "template/TemplateJson.h"

namespace rv::project {

namespace {

using namespace bundlejson;

// Serves both as the single warning about skipped templates and as the opening of a page's error
// when its template was among them.
const QString kTemplateSkipped
    = QStringLiteral("A template saved in this project could not be read and was skipped.");
constexpr qint64 kBytesPerMegabyte = 1'048'576;

QString lastComponent(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the whole string is returned; a path that ends in a
    // slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A previous open's extraction folder: "<application name>-" and six random
// letters or digits, as the temporary folder names it.
bool liesInExtractionFolder(const QString &path)
{
    static const QRegularExpression kFolder(QStringLiteral("^Rivvel Vantor-[A-Za-z0-9]{6}$"));
    return !path.isEmpty() && kFolder.match(QFileInfo(QFileInfo(path).path()).fileName()).hasMatch();
}

// Drops the page index the writer put before the file name ("3_a.svg");
// files of an extraction folder already carry one from their first save.
QString extractedFileName(const QString &zipEntry, bool fromExtractionFolder)
{
    static const QRegularExpression kIndex(QStringLiteral("^\\d+_"));
    QString name = lastComponent(zipEntry);
    // Runs once for an ordinary source and until no index is left for one from an extraction
    // folder. "3_1_a.svg" becomes "1_a.svg" in the first case and "a.svg" in the second.
    do {
        const QRegularExpressionMatch match = kIndex.match(name);
        // A name that is nothing but an index, such as "3_", is kept, since removing it would
        // leave no file name.
        if (!match.hasMatch() || match.capturedLength() >= name.size())
            break;
        name = name.mid(match.capturedLength());
    } while (fromExtractionFolder);
    return name;
}

// Fills only what the JSON holds. sourcePath, hasOriginal and isPlaceholder depend on how the
// extraction goes and are set by readSnapshots() or snapshotFailed().
BundleSnapshotEntry snapshotEntryOf(const QJsonObject &object)
{
    BundleSnapshotEntry entry;
    entry.svgScale = float(numberOf(object, QStringLiteral("svgScale"), 1.0));
    entry.svgXOffset = float(numberOf(object, QStringLiteral("svgXOffset"), 0.0));
    entry.svgYOffset = float(numberOf(object, QStringLiteral("svgYOffset"), 0.0));
    entry.svgRotation = intOf(object, QStringLiteral("svgRotation"), 0);
    entry.mergeRowNumber = intOf(object, QStringLiteral("mergeRowNumber"), -1);
    entry.randSeed = intOf(object, QStringLiteral("randSeed"), 0);
    entry.seedValidationToken = intOf(object, QStringLiteral("seedValidationToken"), 0);
    entry.textBodyString = stringOf(object, QStringLiteral("textBodyString")).toUtf8();
    entry.textDocumentFontSize = numberOf(object, QStringLiteral("textDocumentFontSize"), 0.0);
    entry.flowStartWord = intOf(object, QStringLiteral("flowStartWord"), -1);
    entry.illustratorRescaleRequested = boolOf(object, QStringLiteral("illustratorRescaleRequested"), false);
    entry.illustratorScaling = intOf(object, QStringLiteral("illustratorScaling"), 0);
    entry.docId = stringOf(object, QStringLiteral("docId"));
    return entry;
}

QString tooLarge(const QString &format, const QString &name, qint64 size, qint64 limit)
{
    // Sizes are shown in whole megabytes, rounded down: 629145600 bytes appear as 600.
    return format.arg(name).arg(size / kBytesPerMegabyte).arg(limit / kBytesPerMegabyte);
}

}  // namespace

void ProjectBundleLoader::skipEditorEntry(const QString &docId, const QString &message)
{
    qCWarning(logProject).noquote() << "Skipping template entry:" << message;
    // Remembered for snapshotFailed(), which then tells the user that the page's template was lost
    // as well. An empty id is left out, or every page without a docId would match it.
    if (!docId.isEmpty())
        m_skippedDocIds.insert(docId);
    // The user gets one warning however many templates are skipped; the log has a line for each.
    if (!m_skipWarningGiven) {
        m_skipWarningGiven = true;
        warnings.append(kTemplateSkipped);
    }
}

void ProjectBundleLoader::readEditorEntries(const QJsonArray &entries)
{
    rv::document::ZipArchiveReader zip(m_source);
    // A reader that fails to open doesn't end the step: each listed template still goes through
    // skipEditorEntry(), so its id is known when the snapshots are read.
    const bool open = zip.open();
    for (const QJsonValue &value : entries) {
        const QJsonObject element = value.toObject();
        const QString docId = stringOf(element, QStringLiteral("docId"));
        const QString entry = stringOf(element, QStringLiteral("entry"));
        // The entry name must be exactly the one built from the id. For "abc" that is
        // "editor/abc.json", so the manifest can't pair an id with some other entry of the
        // archive.
        if (!isPlainDocumentId(docId) || entry != QStringLiteral("editor/%1.json").arg(docId)) {
            skipEditorEntry(docId, QStringLiteral("invalid entry %1 for %2").arg(entry, docId));
            continue;
        }
        if (!open || !zip.contains(entry)) {
            skipEditorEntry(docId, QStringLiteral("%1 is missing from the archive").arg(entry));
            continue;
        }
        if (zip.fileSize(entry) > kMaxJsonEntryBytes) {
            skipEditorEntry(docId, QStringLiteral("%1 is too large").arg(entry));
            continue;
        }
        const QByteArray bytes = zip.extract(entry, kMaxJsonEntryBytes);
        std::string error;
        // The parsed model is thrown away; parsing only proves the template usable, and the raw
        // bytes are what is kept.
        if (!tmpl::templateModelFromJson(bytes.toStdString(), &error)) {
            skipEditorEntry(docId, QStringLiteral("%1: %2").arg(entry, QString::fromStdString(error)));
            continue;
        }
        // If an id is listed twice, the later usable template replaces the earlier one.
        editorTemplates.insert(docId, bytes);
    }
}

bool ProjectBundleLoader::readSnapshots(const QJsonArray &array)
{
    // Only in the file batch (1) and merge batch (2) may a page that can't be restored stand
    // empty; in the other modes it ends the load.
    const bool batch = documentMode == 1 || documentMode == 2;
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open()) {
        errors.append(QStringLiteral("Could not open ZIP for snapshot extraction: %1").arg(zip.lastError()));
        return false;
    }
    for (int i = 0; i < array.size(); ++i) {
        // An element that isn't an object is passed over with no entry and no error.
        if (!array.at(i).isObject())
            continue;
        const QJsonObject object = array.at(i).toObject();
        BundleSnapshotEntry entry = snapshotEntryOf(object);
        const QString zipEntry = stringOf(object, QStringLiteral("zipEntry"));
        const QString originalFilePath = stringOf(object, QStringLiteral("originalFilePath"));
        // True means the page was taken in some other way, as a template page or a placeholder,
        // and the loop goes on to the next. False means the reason is in errors and the load has
        // to stop.
        const auto failed = [&](const QString &message) {
            return snapshotFailed(entry, i, zipEntry, originalFilePath, message, batch);
        };

        if (zipEntry.isEmpty()) {
            if (!failed(QStringLiteral("Snapshot is missing 'zipEntry' field.")))
                return false;
            continue;
        }
        if (!zip.contains(zipEntry)) {
            if (!failed(QStringLiteral("Snapshot file not found in archive: %1").arg(zipEntry)))
                return false;
            continue;
        }
        const qint64 size = zip.fileSize(zipEntry);
        // Tested on the declared size, so an oversized page is refused before any of it is
        // inflated.
        if (size > kMaxSnapshotBytes) {
            if (!failed(tooLarge(QStringLiteral("SVG %1 is too large (%2 MB, max %3 MB)"), zipEntry, size,
                    kMaxSnapshotBytes)))
                return false;
            continue;
        }
        QByteArray bytes = zip.extract(zipEntry, kMaxSnapshotBytes);
        // An empty page source counts as a failed read, even if the archive holds it as an empty
        // entry.
        if (bytes.isEmpty()) {
            if (!failed(QStringLiteral("Could not read snapshot file from archive: %1").arg(zipEntry)))
                return false;
            continue;
        }

        const bool fromExtractionFolder = liesInExtractionFolder(originalFilePath);
        const QString name = extractedFileName(zipEntry, fromExtractionFolder);
        // The subfolder per page keeps equal names apart once their index is gone: "0_a.svg" and
        // "1_a.svg" become "0/a.svg" and "1/a.svg".
        const QString path = extractionPath(QString::number(i) + QLatin1Char('/') + name);
        const bool written = writeExtracted(path, bytes);
        bytes.clear();
        if (!written) {
            if (!failed(QStringLiteral("Could not create temp file: %1").arg(path)))
                return false;
            continue;
        }
        entry.sourcePath = path;
        extractedSources.append(QUrl::fromLocalFile(path));
        snapshots.append(entry);
        // A path in an earlier extraction folder means nothing to the user, so the bare name is
        // shown for it, as it is when no original path was saved.
        originalPathBySource.insert(
            path, fromExtractionFolder || originalFilePath.isEmpty() ? name : originalFilePath);
    }
    return true;
}

bool ProjectBundleLoader::snapshotFailed(BundleSnapshotEntry &entry, int index, const QString &zipEntry,
    const QString &originalFilePath, const QString &message, bool batch)
{
    // The name to show for a rebuilt page: its saved original path, or else the file name from the
    // archive. If both are empty, the template can't be used below.
    const QString candidate = originalFilePath.isEmpty() ? lastComponent(zipEntry) : originalFilePath;
    // Tried before the batch rule, so a page with a usable template is rebuilt in every mode and
    // becomes neither a placeholder nor an error.
    if (!entry.docId.isEmpty() && editorTemplates.contains(entry.docId) && !candidate.isEmpty()) {
        // A page with no archive entry at all is rebuilt without a log line; only one whose listed
        // source couldn't be used is reported.
        if (!zipEntry.isEmpty())
            qCWarning(logProject).noquote()
                << message << "- opening snapshot" << index << "from its template";
        entry.sourcePath = candidate;
        entry.hasOriginal = false;
        // This path goes into extractedSources although nothing was extracted to it; hasOriginal
        // set to false tells the two kinds apart.
        extractedSources.append(QUrl::fromLocalFile(candidate));
        snapshots.append(entry);
        return true;
    }
    const QString text
        = m_skippedDocIds.contains(entry.docId) ? kTemplateSkipped + QLatin1Char(' ') + message : message;
    if (batch) {
        qCWarning(logProject).noquote() << text << "Marking snapshot" << index << "as placeholder.";
        entry.isPlaceholder = true;
        placeholderIndices.append(index);
        // A placeholder is added to snapshots but not to extractedSources, so the two lists can
        // differ in length and must not be walked with one index.
        snapshots.append(entry);
        return true;
    }
    errors.append(text);
    return false;
}

std::optional<QByteArray> ProjectBundleLoader::readOptionalEntry(
    rv::document::ZipArchiveReader &zip, const QString &name)
{
    // Like the JSON entries, none of these may make the load inflate more
    // than the limit, whatever the archive declares.
    const qint64 size = zip.fileSize(name);
    if (size > kMaxJsonEntryBytes) {
        qCWarning(logProject).noquote() << "Skipping" << name << "- declared" << size
                                        << "bytes, more than the" << kMaxJsonEntryBytes << "allowed";
        return std::nullopt;
    }
    const QByteArray bytes = zip.extract(name, kMaxJsonEntryBytes);
    // An empty result is a failure only if the archive declares some bytes. An entry that is
    // really empty is returned as an empty array, which callers can tell from nullopt.
    if (bytes.isEmpty() && size != 0) {
        qCWarning(logProject).noquote() << "Skipping" << name << "-" << zip.lastError();
        return std::nullopt;
    }
    return bytes;
}

void ProjectBundleLoader::readMerge(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    BundleMergeInfo info;
    info.csvOriginalPath = stringOf(object, QStringLiteral("csvOriginalPath"));
    info.csvZipEntry = stringOf(object, QStringLiteral("csvZipEntry"));
    info.rowStart = intOf(object, QStringLiteral("rowStart"), 0);
    info.rowEnd = intOf(object, QStringLiteral("rowEnd"), 0);
    info.previewMerge = boolOf(object, QStringLiteral("previewMerge"), false);
    // Stored before the CSV is looked at, so the row range and the original path survive any
    // failure below.
    merge = info;
    if (info.csvZipEntry.isEmpty())
        return;

    // The merge then opens without its rows, which the user has to be told.
    const QString unread = QStringLiteral("The CSV file saved in this project (%1) could not be read, so the "
                                          "merge has no data. Choose the CSV file again in the Text tab's "
                                          "Merge section.")
                               .arg(lastComponent(info.csvZipEntry));
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open() || !zip.contains(info.csvZipEntry)) {
        qCWarning(logProject).noquote() << "Manifest lists" << info.csvZipEntry << "but the archive lacks it";
        warnings.append(unread);
        return;
    }
    const std::optional<QByteArray> bytes = readOptionalEntry(zip, info.csvZipEntry);
    // The log already has the reason from readOptionalEntry(); this adds what the user sees.
    if (!bytes) {
        warnings.append(unread);
        return;
    }
    // A CSV saved empty isn't a read failure, so there is no warning and extractedCsvPath stays
    // empty.
    if (bytes->isEmpty())
        return;
    // Only the last part of the entry name is used, which puts the CSV at the top of the folder,
    // apart from the numbered page subfolders.
    const QString path = extractionPath(lastComponent(info.csvZipEntry));
    if (writeExtracted(path, *bytes)) {
        // Set on the member, because info was copied into merge earlier and changes to it no
        // longer count.
        merge->extractedCsvPath = path;
    } else {
        qCWarning(logProject).noquote() << "Could not write CSV to temp dir:" << path;
        warnings.append(unread);
    }
}

void ProjectBundleLoader::readFlowDigest()
{
    rv::document::ZipArchiveReader zip(m_source);
    // The digest is optional: without it flowDigestPath is left as it was, with no warning to the
    // user.
    if (!zip.open() || !zip.contains(flowDigestZipEntry))
        return;
    const std::optional<QByteArray> bytes = readOptionalEntry(zip, flowDigestZipEntry);
    if (!bytes)
        return;
    // The file gets a fixed name, whatever the entry is called in the archive.
    const QString path = extractionPath(QStringLiteral("flow_digest.bin"));
    if (writeExtracted(path, *bytes))
        flowDigestPath = path;
    else
        qCWarning(logProject).noquote() << "Could not write flow digest to temp dir:" << path;
}

void ProjectBundleLoader::readTemplateBlobs()
{
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open())
        return;
    // Each listed id is handled by itself, so one missing or oversized blob costs only its own
    // place in the map. Id 4 is looked up as "templates/4.bin".
    for (const int id : std::as_const(templateEntries)) {
        const QString name = QStringLiteral("templates/%1.bin").arg(id);
        if (!zip.contains(name)) {
            qCWarning(logProject).noquote()
                << "Manifest lists template entry" << id << "but" << name << "is missing from the archive";
            continue;
        }
        if (const std::optional<QByteArray> bytes = readOptionalEntry(zip, name))
            templateBlobs.insert(id, *bytes);
    }
}

void ProjectBundleLoader::readResolvedBlobs()
{
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open())
        return;
    for (const QPair<int, int> &key : std::as_const(resolvedEntries)) {
        // The name is built from the pair in the order document, row: (2, 7) gives
        // "resolved/2_7.bin".
        const QString name = QStringLiteral("resolved/%1_%2.bin").arg(key.first).arg(key.second);
        if (!zip.contains(name)) {
            qCWarning(logProject).noquote()
                << "Manifest lists resolved entry" << key.first << "/" << key.second << "but" << name
                << "is missing; will re-resolve on next need";
            continue;
        }
        // A blob that can't be read is simply absent from the map, whereas an empty one is stored
        // as an empty array.
        if (const std::optional<QByteArray> bytes = readOptionalEntry(zip, name))
            resolvedBlobs.insert(key, *bytes);
    }
}

// Unlike readSnapshots(), a bad name here doesn't stop the rest: it adds an error and is left out.
// The result can be shorter than the list given, so its positions don't match those of names.
QList<QUrl> ProjectBundleLoader::extractSnapshotFiles(const QJsonArray &names)
{
    rv::document::ZipArchiveReader zip(m_source);
    if (!zip.open()) {
        errors.append(QStringLiteral("Could not open ZIP for file extraction: %1").arg(zip.lastError()));
        return {};
    }
    QList<QUrl> urls;
    for (const QJsonValue &value : names) {
        const QString name = value.toString();
        const QString bare = lastComponent(name);
        // Comparing with the last component refuses any name with a slash, so "sub/a.svg" fails.
        // The ".." test looks anywhere in the name, which also refuses one like "a..b.svg".
        if (bare.isEmpty() || bare.contains(QLatin1String("..")) || bare != name) {
            errors.append(
                QStringLiteral("Invalid filename in archive (possible path traversal): %1").arg(name));
            continue;
        }
        const QString entry = QStringLiteral("files/") + name;
        if (!zip.contains(entry)) {
            errors.append(QStringLiteral("Could not find file in archive: %1").arg(entry));
            continue;
        }
        const qint64 size = zip.fileSize(entry);
        if (size > kMaxSnapshotBytes) {
            errors.append(tooLarge(QStringLiteral("SVG file %1 is too large (%2 MB, max %3 MB)"), name, size,
                kMaxSnapshotBytes));
            continue;
        }
        // The reader refuses data beyond the limit, so more can't arrive here.
        const QByteArray bytes = zip.extract(entry, kMaxSnapshotBytes);
        if (bytes.isEmpty()) {
            errors.append(QStringLiteral("Could not read file from archive: %1").arg(name));
            continue;
        }
        const QString path = extractionPath(name);
        // Also fails when the extraction folder is gone or was never valid, since extractionPath()
        // then gives an empty path.
        if (!writeExtracted(path, bytes)) {
            errors.append(QStringLiteral("Could not create temp file: %1").arg(path));
            continue;
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

}  // namespace rv::project
