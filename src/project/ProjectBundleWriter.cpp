#include "project/ProjectBundleWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "document/PageSnapshot.h"
#include "document/ZipArchiveWriter.h"
#include "project/ProjectLog.h"
#include "template/TemplateJson.h"
#include "text/ResolvedTextStore.h"
#include "text/TextTemplateStore.h"
#include "tools/Palette.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::project {

namespace {

const QString kNoProfileManager
    = QStringLiteral("saveProject: m_profileManager is null; cannot serialize settings");

bool startsWithTct2(const std::string &bytes)
{
    return bytes.size() >= 4 && bytes.compare(0, 4, "TCT2") == 0;
}

// Reads at most the four bytes the test needs.
bool fileStartsWithTct2(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TCT2";
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

// One page's values as the page object writes them.
struct ProjectBundleWriter::PageValues
{
    QString docId;
    QString sourcePath;
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    int rotation = 0;
    int mergeRowNumber = -1;
    int randSeed = 0;
    int seedValidationToken = 0;
    int flowStartWord = -1;
    bool rescaleRequested = false;
    int rescaleState = 0;
    QString textBody;
    double textDocumentFontSize = 0.0;
};

ProjectBundleWriter::ProjectBundleWriter(const ProjectSaveData *data)
    : m_data(data)
{ }

bool ProjectBundleWriter::fail(const QString &message)
{
    m_errors.append(message);
    return false;
}

QStringList ProjectBundleWriter::liveDocumentIds() const
{
    QStringList ids;
    if (m_data->pages && !m_data->pages->empty()) {
        for (const auto &page : *m_data->pages) {
            if (page && !page->inputFile.isEmpty() && !ids.contains(page->docId))
                ids.append(page->docId);
        }
        return ids;
    }
    if (!m_data->singleSourcePath.isEmpty() && !m_data->singleDocId.isEmpty())
        ids.append(m_data->singleDocId);
    return ids;
}

QList<std::pair<QString, const tmpl::TemplateModel *>> ProjectBundleWriter::editorTemplatesToSave() const
{
    QList<std::pair<QString, const tmpl::TemplateModel *>> models;
    if (!m_data->editorTemplates)
        return models;
    for (const QString &docId : liveDocumentIds()) {
        const auto found = m_data->editorTemplates->find(docId);
        if (found != m_data->editorTemplates->end())
            models.append({docId, &found->second});
    }
    return models;
}

bool ProjectBundleWriter::hasLiveEditorTemplate(const QString &docId) const
{
    return m_data->editorTemplates && m_data->editorTemplates->contains(docId)
        && liveDocumentIds().contains(docId);
}

bool ProjectBundleWriter::anyTemplateBlobIsTct2() const
{
    if (!m_data->textTemplates || !m_data->resolvedTexts)
        return false;
    for (const text::ResolvedTextKey &key : m_data->resolvedTexts->keys()) {
        if (startsWithTct2(m_data->textTemplates->blob(key.docId)))
            return true;
    }
    return false;
}

int ProjectBundleWriter::requiredProjectFormatVersion()
{
    if (m_version >= 0)
        return m_version;

    ProjectFormatFeatures features;
    features.nonFlow = m_data->documentMode < 3;
    features.flowDigest = !m_data->flowDigestPath.isEmpty();
    features.baseSeed = m_data->baseSeed;
    features.rescale = m_data->singleRescaleRequested;
    if (m_data->pages) {
        for (const auto &page : *m_data->pages) {
            if (!page)
                continue;
            features.flowStartWords = features.flowStartWords || page->flowStartWord != -1;
            features.rescale = features.rescale || page->illustratorRescaleRequested;
        }
    }
    features.seeds = !m_data->documentSeeds.isEmpty();
    features.activeDocument = m_data->activeDocument;
    features.activeDocumentPage = m_data->activeDocumentPage;
    features.textOverflow = currentSettingsJson().value(QLatin1String("textOverflow")).toInt(0);

    const auto templates = editorTemplatesToSave();
    features.editor = !templates.isEmpty();
    for (const auto &[docId, model] : templates) {
        const int schema = tmpl::requiredSchemaVersion(*model);
        features.schema2 = features.schema2 || schema >= 2;
        features.schema3 = features.schema3 || schema >= 3;
    }

    features.tct2 = (m_data->resolvedTexts && m_data->resolvedTexts->anyUnderline())
        || anyTemplateBlobIsTct2()
        || (!m_data->flowDigestPath.isEmpty() && fileStartsWithTct2(m_data->flowDigestPath));

    m_version = formatVersionForFeatures(features);
    return m_version;
}

QJsonObject ProjectBundleWriter::projectMetaObject()
{
    QJsonObject meta;
    meta.insert(QStringLiteral("formatVersion"), requiredProjectFormatVersion());
    meta.insert(QStringLiteral("appVersion"), m_data->applicationVersion);
    meta.insert(QStringLiteral("creationDate"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    meta.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    meta.insert(QStringLiteral("machineSelection"), m_data->machineSelection);
    if (m_data->machineId > 0)
        meta.insert(QStringLiteral("machineId"), m_data->machineId);
    return meta;
}

QJsonObject ProjectBundleWriter::currentSettingsJson()
{
    if (!m_data->profileManager) {
        qCWarning(logProject).noquote() << kNoProfileManager;
        m_errors.append(kNoProfileManager);
        return {};
    }
    return m_data->profileManager->currentWorkingCopyAsJson();
}

bool ProjectBundleWriter::writePage(
    rv::document::ZipArchiveWriter &zip, int index, const PageValues &page, QJsonArray &snapshots)
{
    QString zipEntry;
    if (m_data->docIdsWithoutOriginal.contains(page.docId) || !QFile::exists(page.sourcePath)) {
        if (!hasLiveEditorTemplate(page.docId))
            return fail(QStringLiteral("SVG file does not exist: %1").arg(page.sourcePath));
    } else {
        zipEntry = QStringLiteral("files/%1_%2").arg(index).arg(fileNameOf(page.sourcePath));
        QFile source(page.sourcePath);
        if (!source.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Could not open SVG file: %1").arg(page.sourcePath));
        if (!zip.addFileFromDevice(zipEntry, &source))
            return fail(
                QStringLiteral("Could not add SVG to archive: %1 - %2").arg(zipEntry, zip.lastError()));
    }

    const int version = requiredProjectFormatVersion();
    QJsonObject object;
    object.insert(
        QStringLiteral("originalFilePath"), m_data->originalPaths.value(page.sourcePath, page.sourcePath));
    if (!zipEntry.isEmpty())
        object.insert(QStringLiteral("zipEntry"), zipEntry);
    object.insert(QStringLiteral("svgScale"), page.scale);
    object.insert(QStringLiteral("svgXOffset"), page.xOffset);
    object.insert(QStringLiteral("svgYOffset"), page.yOffset);
    object.insert(QStringLiteral("svgRotation"), page.rotation);
    object.insert(QStringLiteral("mergeRowNumber"), page.mergeRowNumber);
    object.insert(QStringLiteral("randSeed"), page.randSeed);
    object.insert(QStringLiteral("seedValidationToken"), page.seedValidationToken);
    object.insert(QStringLiteral("textBodyString"), page.textBody);
    object.insert(QStringLiteral("textDocumentFontSize"), page.textDocumentFontSize);
    if (version >= 4)
        object.insert(QStringLiteral("flowStartWord"), page.flowStartWord);
    if (version >= 5) {
        object.insert(QStringLiteral("illustratorRescaleRequested"), page.rescaleRequested);
        object.insert(QStringLiteral("illustratorScaling"), page.rescaleState);
    }
    if (version >= 6)
        object.insert(QStringLiteral("docId"), page.docId);
    snapshots.append(object);
    return true;
}

bool ProjectBundleWriter::writePages(rv::document::ZipArchiveWriter &zip, QJsonArray &snapshots)
{
    if (m_data->pages && !m_data->pages->empty()) {
        const auto &pages = *m_data->pages;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const rv::document::PageSnapshot *page = pages[i].get();
            if (!page || page->inputFile.isEmpty())
                continue;
            const PageValues values {page->docId, page->inputFile, page->scale, page->xOffset, page->yOffset,
                page->rotation, page->mergeRowNumber, page->randSeed, page->seedValidationToken,
                page->flowStartWord, page->illustratorRescaleRequested, page->illustratorScaling,
                QString::fromUtf8(page->textBodyString), page->textDocumentFontSize};
            if (!writePage(zip, static_cast<int>(i), values, snapshots))
                return false;
        }
        return true;
    }
    if (m_data->singleSourcePath.isEmpty())
        return true;
    const PageValues single {m_data->singleDocId, m_data->singleSourcePath, m_data->singleScale,
        m_data->singleXOffset, m_data->singleYOffset, m_data->singleRotation, -1, m_data->singleRandSeed,
        m_data->singleSeedValidationToken, -1, m_data->singleRescaleRequested, m_data->singleRescaleState,
        m_data->singleTextBody, m_data->singleTextDocumentFontSize};
    return writePage(zip, 0, single, snapshots);
}

bool ProjectBundleWriter::writeEditorTemplates(rv::document::ZipArchiveWriter &zip, QJsonArray &editorEntries)
{
    const auto templates = editorTemplatesToSave();
    if (requiredProjectFormatVersion() < 6 || templates.isEmpty())
        return true;
    if (!zip.addDirectory(QStringLiteral("editor")))
        return fail(QStringLiteral("Could not create editor directory: %1").arg(zip.lastError()));
    for (const auto &[docId, model] : templates) {
        if (!isPlainDocumentId(docId))
            return fail(QStringLiteral("write: a template has an invalid document id: %1").arg(docId));
        const QString entry = QStringLiteral("editor/%1.json").arg(docId);
        if (!zip.addFile(entry, QByteArray::fromStdString(tmpl::templateModelToJson(*model))))
            return fail(QStringLiteral("write: failed to embed %1 - %2").arg(entry, zip.lastError()));
        editorEntries.append(
            QJsonObject {{QStringLiteral("docId"), docId}, {QStringLiteral("entry"), entry}});
    }
    return true;
}

bool ProjectBundleWriter::writeMergeCsv(rv::document::ZipArchiveWriter &zip, QJsonObject &merge)
{
    const bool mergeMode = m_data->documentMode == 2 || m_data->documentMode == 4;
    if (!mergeMode || m_data->csvPath.isEmpty())
        return true;
    if (!QFile::exists(m_data->csvPath))
        return fail(QStringLiteral("CSV file does not exist: %1").arg(m_data->csvPath));
    QFile csv(m_data->csvPath);
    if (!csv.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not open CSV file: %1").arg(m_data->csvPath));
    if (!zip.addDirectory(QStringLiteral("merge")))
        return fail(QStringLiteral("Could not create merge directory: %1").arg(zip.lastError()));
    const QString entry = QStringLiteral("merge/") + fileNameOf(m_data->csvPath);
    if (!zip.addFileFromDevice(entry, &csv))
        return fail(QStringLiteral("Could not add CSV to archive: %1 - %2").arg(entry, zip.lastError()));
    merge.insert(QStringLiteral("csvOriginalPath"), m_data->csvPath);
    merge.insert(QStringLiteral("csvZipEntry"), entry);
    merge.insert(QStringLiteral("rowStart"), m_data->rowStart);
    merge.insert(QStringLiteral("rowEnd"), m_data->rowEnd);
    merge.insert(QStringLiteral("previewMerge"), m_data->previewMerge);
    return true;
}

bool ProjectBundleWriter::writeTextBlobs(
    rv::document::ZipArchiveWriter &zip, QJsonArray &templateEntries, QJsonArray &resolvedEntries)
{
    if (m_data->textTemplates) {
        for (const int docNumber : m_data->textTemplates->docIds()) {
            const QString entry = QStringLiteral("templates/%1.bin").arg(docNumber);
            if (!zip.addFile(entry, QByteArray::fromStdString(m_data->textTemplates->blob(docNumber))))
                return fail(QStringLiteral("write: failed to embed template %1").arg(docNumber));
            templateEntries.append(docNumber);
        }
    }
    if (m_data->resolvedTexts) {
        for (const text::ResolvedTextKey &key : m_data->resolvedTexts->keys()) {
            const QString entry = QStringLiteral("resolved/%1_%2.bin").arg(key.docId).arg(key.row);
            if (!zip.addFile(entry, QByteArray::fromStdString(m_data->resolvedTexts->serializeEntry(key))))
                return fail(QStringLiteral("write: failed to embed %1").arg(entry));
            resolvedEntries.append(
                QJsonObject {{QStringLiteral("file"), key.docId}, {QStringLiteral("row"), key.row}});
        }
    }
    return true;
}

// Diagnostics are a courtesy: nothing here fails the save.
void ProjectBundleWriter::writeSupportSlice(rv::document::ZipArchiveWriter &zip)
{
    if (m_data->supportSlice.isEmpty())
        return;
    if (!zip.addDirectory(QStringLiteral("support"))) {
        qCWarning(logProject) << "support: could not create directory; skipping slice";
        return;
    }
    for (const auto &[name, bytes] : m_data->supportSlice) {
        if (!name.isEmpty() && !zip.addFile(name, bytes))
            qCWarning(logProject).noquote() << "support: could not embed" << name << "; skipping";
    }
}

bool ProjectBundleWriter::writeProjectBundle(QIODevice *device)
{
    m_errors.clear();
    if (!m_data->profileManager)
        return fail(kNoProfileManager);
    const int version = requiredProjectFormatVersion();

    if (!device->isOpen() && !device->open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Could not open destination: %1").arg(device->errorString()));
    // Destroyed unfinished on every early return: the device then gets nothing.
    rv::document::ZipArchiveWriter zip(device);
    if (!zip.open())
        return fail(QStringLiteral("Could not create ZIP archive: %1").arg(zip.lastError()));
    if (!zip.addDirectory(QStringLiteral("files")))
        return fail(QStringLiteral("Could not create files directory: %1").arg(zip.lastError()));

    QJsonArray snapshots;
    QJsonArray editorEntries;
    QJsonObject merge;
    QJsonArray templateEntries;
    QJsonArray resolvedEntries;
    QString flowDigestEntry;
    if (!writePages(zip, snapshots) || !writeEditorTemplates(zip, editorEntries)
        || !writeMergeCsv(zip, merge))
        return false;
    if (version >= 4 && !m_data->flowDigestPath.isEmpty()) {
        QFile digest(m_data->flowDigestPath);
        if (digest.open(QIODevice::ReadOnly)) {
            flowDigestEntry = QStringLiteral("flow_digest.bin");
            if (!zip.addFileFromDevice(flowDigestEntry, &digest))
                return fail(QStringLiteral("write: failed to embed flow digest"));
        }
    }
    if (version >= 4 && !writeTextBlobs(zip, templateEntries, resolvedEntries))
        return false;
    writeSupportSlice(zip);

    QJsonObject root;
    root.insert(QStringLiteral("meta"), projectMetaObject());
    root.insert(QStringLiteral("documentMode"), documentModeName(m_data->documentMode));
    root.insert(QStringLiteral("activeFileIndex"), m_data->activeFileIndex);
    if (version >= 4) {
        root.insert(QStringLiteral("baseSeed"), m_data->baseSeed);
        root.insert(QStringLiteral("flowDigestZipEntry"), flowDigestEntry);
        root.insert(QStringLiteral("documentSeeds"), m_data->documentSeeds);
        root.insert(QStringLiteral("activeDocument"), m_data->activeDocument);
        root.insert(QStringLiteral("activeDocPage"), m_data->activeDocumentPage);
        if (!templateEntries.isEmpty())
            root.insert(QStringLiteral("templateEntries"), templateEntries);
        if (!resolvedEntries.isEmpty())
            root.insert(QStringLiteral("resolvedEntries"), resolvedEntries);
    }
    if (!editorEntries.isEmpty())
        root.insert(QStringLiteral("editorEntries"), editorEntries);
    root.insert(QStringLiteral("settings"), currentSettingsJson());
    if (m_data->toolset)
        root.insert(QStringLiteral("toolGrouping"), m_data->toolset->toJson());
    if (m_data->palette) {
        const rv::tools::RvPaletteWrapper &palette = *m_data->palette;
        root.insert(QStringLiteral("palette"),
            QJsonObject {{QStringLiteral("uuid"), palette.uuid().toString(QUuid::WithBraces)},
                {QStringLiteral("name"), palette.name()}, {QStringLiteral("svgFile"), palette.svgFile()},
                {QStringLiteral("realWidthMM"), palette.realWidthMM()},
                {QStringLiteral("realHeightMM"), palette.realHeightMM()},
                {QStringLiteral("palette"), palette.palette().toJson()}});
    }
    if (m_data->toolAssignmentManager)
        root.insert(QStringLiteral("toolAssignments"), m_data->toolAssignmentManager->toJson());
    root.insert(QStringLiteral("snapshots"), snapshots);
    if (!merge.isEmpty())
        root.insert(QStringLiteral("merge"), merge);

    if (!zip.addFile(QStringLiteral("meta.json"), QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return fail(QStringLiteral("Could not create meta.json in archive: %1").arg(zip.lastError()));
    if (!zip.finalize())
        return fail(QStringLiteral("Could not finalize archive: %1").arg(zip.lastError()));
    return true;
}

}  // namespace rv::project
