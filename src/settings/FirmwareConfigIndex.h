#pragma once

#include <QList>
#include <QString>

namespace rv::settings {

// One firmware configuration shipped in the resources, as its index lists it.
struct FirmwareConfigEntry
{
    QString key;
    QString product;  // user-facing product name
    QString path;  // resource root + "/" + file name
    QString meta;  // version label of the configuration
    QString sha256;  // digest of the file, carried but not compared on upload
    QString set;  // "release" or the set of another index
    qint32 machineId = 0;
    qint32 toolhead = 0;
    QString board;

    bool operator==(const FirmwareConfigEntry &) const = default;
};

struct BundledFirmwareConfigs
{
    QList<FirmwareConfigEntry> entries;  // release root first, then pre-release
    QString commit;  // "shared_data_commit" of the release index
};

// The built-in index, read from the resources once per process.
const BundledFirmwareConfigs &bundledFirmwareConfigs();
// Entries for a machine and toolhead in index order; Any (0) asks for every
// toolhead, and an entry for Any suits every toolhead.
QList<FirmwareConfigEntry> firmwareConfigsFor(int machineId, int toolhead);
// Empty when the release index could not be read.
QString bundledFirmwareConfigsCommit();
// Reads the release root and then the optional pre-release root.
BundledFirmwareConfigs loadBundledFirmwareConfigs();
// Entries of root + "/index.json". A missing file gives none and leaves *commit
// alone; malformed JSON gives none and an empty commit.
QList<FirmwareConfigEntry> parseFirmwareConfigIndex(const QString &root, QString *commit = nullptr);

// Exact, case-sensitive; any other text gives 0.
int machineIdFromString(const QString &text);
int toolheadFromString(const QString &text);

}  // namespace rv::settings
