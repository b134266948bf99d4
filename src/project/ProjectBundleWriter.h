#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "project/ProjectFormat.h"
#include "project/ProjectSaveData.h"

class QIODevice;

namespace rv::document {
class ZipArchiveWriter;
}  // namespace rv::document

namespace rv::project {

// Writes one project bundle from a filled ProjectSaveData: the page sources,
// editor templates, merge CSV, text blobs, the support slice and
// "meta.json" last. The archive is built in memory; the device receives
// bytes only when the whole bundle succeeded. One writer serves one save.
class ProjectBundleWriter
{
public:
    explicit ProjectBundleWriter(const ProjectSaveData *data);

    // Opens the device for writing unless it is open already (a replacing
    // write's temporary). On false errors() says why and the device has
    // received nothing.
    [[nodiscard]] bool writeProjectBundle(QIODevice *device);
    QStringList errors() const { return m_errors; }

    // Computed on the first call, then the same for the rest of the save.
    int requiredProjectFormatVersion();
    QJsonObject projectMetaObject();
    QJsonObject currentSettingsJson();

private:
    bool fail(const QString &message);
    QStringList liveDocumentIds() const;
    QList<std::pair<QString, const tmpl::TemplateModel *>> editorTemplatesToSave() const;
    bool hasLiveEditorTemplate(const QString &docId) const;
    bool anyTemplateBlobIsTct2() const;

    struct PageValues;
    bool writePage(
        rv::document::ZipArchiveWriter &zip, int index, const PageValues &page, QJsonArray &snapshots);
    bool writePages(rv::document::ZipArchiveWriter &zip, QJsonArray &snapshots);
    bool writeEditorTemplates(rv::document::ZipArchiveWriter &zip, QJsonArray &editorEntries);
    bool writeMergeCsv(rv::document::ZipArchiveWriter &zip, QJsonObject &merge);
    bool writeTextBlobs(
        rv::document::ZipArchiveWriter &zip, QJsonArray &templateEntries, QJsonArray &resolvedEntries);
    void writeSupportSlice(rv::document::ZipArchiveWriter &zip);

    const ProjectSaveData *m_data;
    QStringList m_errors;
    int m_version = -1;
};

}  // namespace rv::project
