#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

#include "project/BundleRecords.h"

class QIODevice;
class QTemporaryDir;

namespace rv::document {
class ZipArchiveReader;
}  // namespace rv::document

namespace rv::project {

// Reads one project bundle: validates "meta.json", refuses newer formats,
// migrates older ones, and extracts page sources, the CSV and the flow
// digest into a private folder the document controller can open them from.
// It changes no application state; the caller copies the results (taking
// the extraction folder over) and drops the loader.
class ProjectBundleLoader : public QObject, public BundleContents
{
    Q_OBJECT

public:
    static constexpr int kNewestFormatVersion = 9;
    static constexpr qint64 kMaxJsonEntryBytes = 52'428'800;
    static constexpr qint64 kMaxSnapshotBytes = 524'288'000;
    // What a whole bundle may unpack to: a few pages at the snapshot limit,
    // far from what a ZIP bomb of many entries just under it declares.
    static constexpr qint64 kMaxUnpackedBytes = 1'073'741'824;
    // Nor may it unpack to more than this many times its own size (pages of
    // SVG text shrink to a tenth or so), unless it stays within the floor:
    // any bundle may unpack to that much, metadata at its limit included.
    static constexpr qint64 kMaxUnpackRatio = 100;
    static constexpr qint64 kUnpackRatioFloorBytes = 67'108'864;

    // The device is not owned; load() opens it.
    explicit ProjectBundleLoader(QIODevice *source, QObject *parent = nullptr);
    ~ProjectBundleLoader() override;

    // The whole read; on false errors holds why and loadError was emitted.
    bool load();

    QJsonObject readJsonEntry(const QString &name);
    bool validateMeta(const QJsonObject &meta);
    static QByteArray checkVersionCompatibility(
        int fileVersion, const QByteArray &appVersion, int supportedVersion);
    // Extracts bare file names of "files/" straight into the extraction folder.
    QList<QUrl> extractSnapshotFiles(const QJsonArray &names);

    // Hands the folder over; its files then stay until the new owner drops it.
    std::unique_ptr<QTemporaryDir> takeExtractionFolder();
    QString extractionFolderPath() const;

    // Results besides the contents, complete after load() returned true.
    int formatVersion = 0;
    QString flowDigestZipEntry;
    QList<int> templateEntries;
    QList<QPair<int, int>> resolvedEntries;
    QStringList errors;

signals:
    void loadProgress(int percent, const QString &status);
    void loadError(const QString &error);

private:
    bool fail();
    // Refuses an archive whose directory declares too much, before any extraction.
    bool expansionWithinLimits();
    void readDocumentFields(const QJsonObject &root);
    void readEditorEntries(const QJsonArray &entries);
    void skipEditorEntry(const QString &docId, const QString &message);
    bool readSnapshots(const QJsonArray &array);
    bool snapshotFailed(BundleSnapshotEntry &entry, int index, const QString &zipEntry,
        const QString &originalFilePath, const QString &message, bool batch);
    void readMerge(const QJsonValue &value);
    void readFlowDigest();
    void readTemplateBlobs();
    void readResolvedBlobs();
    // An optional entry within the JSON limit, or nothing with a log line.
    std::optional<QByteArray> readOptionalEntry(rv::document::ZipArchiveReader &zip, const QString &name);
    // A path inside the extraction folder; empty when the folder is missing.
    QString extractionPath(const QString &relativePath) const;
    static bool writeExtracted(const QString &path, const QByteArray &bytes);

    QIODevice *m_source = nullptr;
    std::unique_ptr<QTemporaryDir> m_extractionFolder;
    QSet<QString> m_skippedDocIds;
    bool m_skipWarningGiven = false;
};

}  // namespace rv::project
