#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

#include "project/BundleRecords.h"

namespace rv {

// Everything one bundle read gave, held between reading a project and
// applying or dropping it. It exists while it owns the extraction folder,
// which its extracted paths point into.
struct PendingProject
{
    QJsonObject meta;
    QJsonObject settings;
    QJsonObject toolGrouping;
    QJsonObject palette;
    QJsonObject toolAssignments;
    QList<QUrl> extractedSources;
    QString bundlePath;
    std::unique_ptr<QTemporaryDir> extractionFolder;
    int formatVersion = 1;
    QList<BundleSnapshotEntry> snapshots;
    QMap<QString, QString> originalPathBySource;
    int documentMode = 0;
    int activeFileIndex = 0;
    int baseSeed = 0;
    QJsonArray documentSeeds;
    int activeDocument = 1;
    int activeDocPage = 1;
    QString flowDigestPath;
    QMap<int, QByteArray> templateBlobs;
    QMap<QPair<int, int>, QByteArray> resolvedBlobs;
    QMap<QString, QByteArray> editorTemplates;
    QStringList warnings;
    std::optional<BundleMergeInfo> merge;
    QList<int> placeholderIndices;

    bool exists() const { return extractionFolder != nullptr; }
};

}  // namespace rv
