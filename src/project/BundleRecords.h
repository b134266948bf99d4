#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace rv::project {

// One page snapshot as read from a bundle's "snapshots".
struct BundleSnapshotEntry
{
    // The extracted file, or the path a page rebuilt from its template shows.
    QString sourcePath;
    float svgScale = 1.0f;
    float svgXOffset = 0.0f;
    float svgYOffset = 0.0f;
    int svgRotation = 0;
    int mergeRowNumber = -1;
    int randSeed = 0;
    int seedValidationToken = 0;
    QByteArray textBodyString;
    double textDocumentFontSize = 0.0;
    int flowStartWord = -1;
    bool illustratorRescaleRequested = false;
    int illustratorScaling = 0;
    QString docId;
    // False when the page is rebuilt from its saved editor template.
    bool hasOriginal = true;
    // True when the page couldn't be restored and stands empty.
    bool isPlaceholder = false;
};

// The bundle's "merge" block; extractedCsvPath is where the CSV was written.
struct BundleMergeInfo
{
    QString csvOriginalPath;
    QString csvZipEntry;
    QString extractedCsvPath;
    int rowStart = 0;
    int rowEnd = 0;
    bool previewMerge = false;
};

// What reading one bundle gives, with the extracted paths pointing into the
// reader's extraction folder.
struct BundleContents
{
    // The migrated "meta" object, whole.
    QJsonObject meta;
    QJsonObject settings;
    QJsonObject toolGrouping;
    QJsonObject palette;
    QJsonObject toolAssignments;
    // Extracted snapshot files and template-sourced paths, in snapshot order.
    QList<QUrl> extractedSources;
    QList<BundleSnapshotEntry> snapshots;
    // Extracted file → the path or name to show for it.
    QMap<QString, QString> originalPathBySource;
    // 0 single file, 1 file batch, 2 merge batch, 3 flow document, 4 flow merge.
    int documentMode = 0;
    int activeFileIndex = 0;
    int baseSeed = 0;
    QJsonArray documentSeeds;
    int activeDocument = 1;
    int activeDocPage = 1;
    QString flowDigestPath;
    QMap<int, QByteArray> templateBlobs;
    // By (document number, row).
    QMap<QPair<int, int>, QByteArray> resolvedBlobs;
    // Raw JSON of each usable editor template by document id.
    QMap<QString, QByteArray> editorTemplates;
    QStringList warnings;
    std::optional<BundleMergeInfo> merge;
    // Positions in "snapshots" of the pages that became placeholders.
    QList<int> placeholderIndices;
};

}  // namespace rv::project
