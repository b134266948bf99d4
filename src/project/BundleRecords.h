#pragma once

#include <QByteArray>
#include <QString>

namespace rv {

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

}  // namespace rv
