/*
 * Brings the root of an older "meta.json" up to a wanted format. Each public function passes the
 * root down to the one for the format below until one finds it new enough; on the way back up each
 * level stamps its own version. The layout changes happen at the bottom, in migrateProjectToV3, by
 * way of version1To2 and version2To3. The caller's root is never altered, because the steps work
 * on copies.
 */
#include "project/ProjectMigrations.h"

#include <QJsonArray>

#include "project/BundleJson.h"

namespace rv::project {

namespace {

using namespace bundlejson;

const QString kMeta = QStringLiteral("meta");
const QString kFormatVersion = QStringLiteral("formatVersion");
const QString kSnapshots = QStringLiteral("snapshots");

QJsonObject withFormatVersion(QJsonObject root, int version)
{
    // The object read here is a copy, so it has to be inserted again after the change. Other keys
    // of meta survive.
    QJsonObject meta = objectOf(root, kMeta);
    meta.insert(kFormatVersion, version);
    root.insert(kMeta, meta);
    return root;
}

// Format 1 kept one placement for all files in the settings, spelled
// "svgXoffset"; format 2 gives each file its own snapshot.
QJsonObject version1To2(QJsonObject root)
{
    const QJsonArray files = arrayOf(root, QStringLiteral("files"));
    const QJsonObject settings = objectOf(root, QStringLiteral("settings"));
    const double scale = numberOf(settings, QStringLiteral("svgScale"), 1.0);
    const double x = numberOf(settings, QStringLiteral("svgXoffset"), 0.0);
    const double y = numberOf(settings, QStringLiteral("svgYoffset"), 0.0);
    const int rotation = intOf(settings, QStringLiteral("svgRotation"), 0);

    QJsonArray snapshots;
    for (const QJsonValue &file : files) {
        // Each file gets the same placement, now spelled with a capital O: two files and an
        // svgXoffset of 5 give two snapshots with svgXOffset 5.
        snapshots.append(QJsonObject {
            {QStringLiteral("filePath"), file.toString()},
            {QStringLiteral("svgScale"), scale},
            {QStringLiteral("svgXOffset"), x},
            {QStringLiteral("svgYOffset"), y},
            {QStringLiteral("svgRotation"), rotation},
        });
    }
    root.insert(kSnapshots, snapshots);
    root.remove(QStringLiteral("files"));
    return withFormatVersion(root, 2);
}

// Moves machineSelection from the root into meta, splits each snapshot's filePath into
// originalFilePath and zipEntry, and fills in what a format 3 root holds besides. It stamps the
// version itself because it rewrites meta anyway.
QJsonObject version2To3(QJsonObject root)
{
    const QString machineSelection = QStringLiteral("machineSelection");
    QJsonObject meta = objectOf(root, kMeta);
    if (root.contains(machineSelection)) {
        meta.insert(machineSelection, root.value(machineSelection));
        root.remove(machineSelection);
    }
    meta.insert(kFormatVersion, 3);
    root.insert(kMeta, meta);

    QJsonArray snapshots = arrayOf(root, kSnapshots);
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        QJsonObject snapshot = snapshots.at(i).toObject();
        const QString path = stringOf(snapshot, QStringLiteral("filePath"));
        // The path must be copied to both new keys before filePath is removed: "a.svg" gives
        // originalFilePath "a.svg" and zipEntry "files/a.svg".
        snapshot.insert(QStringLiteral("originalFilePath"), path);
        snapshot.insert(QStringLiteral("zipEntry"), QStringLiteral("files/") + path);
        snapshot.remove(QStringLiteral("filePath"));
        const std::pair<const char *, QJsonValue> defaults[] = {
            {"mergeRowNumber", -1},
            {"randSeed", 0},
            {"seedValidationToken", 0},
            {"textBodyString", QString()},
            {"textDocumentFontSize", 0.0},
            {"flowStartWord", -1},
        };
        // Defaults go only where a key is absent, so a value the older bundle did record is kept.
        for (const auto &[key, value] : defaults) {
            if (!snapshot.contains(QLatin1String(key)))
                snapshot.insert(QLatin1String(key), value);
        }
        // The loop changes a copy of the element; without this the array would keep the old
        // snapshot.
        snapshots.replace(i, snapshot);
    }
    root.insert(kSnapshots, snapshots);
    // The mode follows from the number of snapshots: none or one gives SingleFile, two or more
    // FileBatch.
    root.insert(QStringLiteral("documentMode"),
        snapshots.size() < 2 ? QStringLiteral("SingleFile") : QStringLiteral("FileBatch"));
    root.insert(QStringLiteral("activeFileIndex"), 0);
    if (!root.contains(QStringLiteral("baseSeed")))
        root.insert(QStringLiteral("baseSeed"), 0);
    return root;
}

using Step = QJsonObject (*)(const QJsonObject &, int);

// The step below gets the bundle's own version, not target - 1, so it can tell where to stop. For
// version 6 and target 9 the calls go down to migrateProjectToV6, which returns the root as it is;
// then 7, 8 and 9 are stamped in turn.
QJsonObject stepTo(int target, Step previous, const QJsonObject &root, int version)
{
    if (version >= target)
        return root;
    return withFormatVersion(previous(root, version), target);
}

}  // namespace

QJsonObject migrateProjectToV3(const QJsonObject &root, int version)
{
    if (version > 2)
        return root;
    // Just version 1 needs the extra step first; 0 or a negative number is handled like 2.
    return version2To3(version == 1 ? version1To2(root) : root);
}

QJsonObject migrateProjectToV4(const QJsonObject &root, int version)
{
    return stepTo(4, migrateProjectToV3, root, version);
}

QJsonObject migrateProjectToV5(const QJsonObject &root, int version)
{
    return stepTo(5, migrateProjectToV4, root, version);
}

QJsonObject migrateProjectToV6(const QJsonObject &root, int version)
{
    return stepTo(6, migrateProjectToV5, root, version);
}

QJsonObject migrateProjectToV7(const QJsonObject &root, int version)
{
    return stepTo(7, migrateProjectToV6, root, version);
}

QJsonObject migrateProjectToV8(const QJsonObject &root, int version)
{
    return stepTo(8, migrateProjectToV7, root, version);
}

QJsonObject migrateProjectToV9(const QJsonObject &root, int version)
{
    return stepTo(9, migrateProjectToV8, root, version);
}

}  // namespace rv::project
