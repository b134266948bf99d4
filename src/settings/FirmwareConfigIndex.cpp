/*
 * Turns the JSON indexes of two resource folders into one list of firmware configurations and
 * answers queries on it. bundledFirmwareConfigs loads the release index and then the pre-release
 * one on its first call and keeps the result for the rest of the process; the machine query and
 * the commit getter read that shared copy. Machine and toolhead names become numbers during
 * parsing, and a name that matches nothing leaves its entry in the list with a fallback number.
 */
#include "settings/FirmwareConfigIndex.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

#include "settings/MachineID.h"
#include "settings/PlotterConfig.h"

namespace rv::settings {

namespace {

const QString kReleaseRoot = QStringLiteral(":/firmware/configs");
const QString kPrereleaseRoot = QStringLiteral(":/firmware/configs-prerelease");

// A result of 0 stands for "not found". For toolheads 0 is also Any, so an entry with an unlisted
// toolhead name matches every toolhead asked for in firmwareConfigsFor.
int lookUp(const std::map<QString, int> &table, const QString &text)
{
    const auto it = table.find(text);
    return it == table.end() ? 0 : it->second;
}

FirmwareConfigEntry entryFromJson(const QJsonObject &object, const QString &root, const QString &set)
{
    FirmwareConfigEntry entry;
    // A missing member reads as an empty string, so an incomplete entry is kept with blanks
    // instead of being dropped.
    entry.key = object.value(QLatin1String("key")).toString();
    entry.product = object.value(QLatin1String("product")).toString();
    entry.path = root + QLatin1Char('/') + object.value(QLatin1String("file")).toString();
    entry.meta = object.value(QLatin1String("meta")).toString();
    entry.sha256 = object.value(QLatin1String("sha256")).toString();
    entry.set = set;
    entry.machineId = machineIdFromString(object.value(QLatin1String("machine_id")).toString());
    entry.toolhead = toolheadFromString(object.value(QLatin1String("toolhead")).toString());
    entry.board = object.value(QLatin1String("board")).toString();
    return entry;
}

}  // namespace

int machineIdFromString(const QString &text)
{
    // Settled before the search, so that a catalogue model with an empty firmwareIndexName cannot
    // match an entry that names no machine.
    if (text.isEmpty())
        return Machine::NoMachine;
    const std::string name = text.toStdString();
    for (const auto &model : machineCatalogue()) {
        if (model->firmwareIndexName == name)
            return model->machineType;
    }
    return Machine::NoMachine;
}

int toolheadFromString(const QString &text)
{
    static const std::map<QString, int> table {
        {QStringLiteral("any"), Toolhead::Any},
        {QStringLiteral("BeltDriveMulti"), Toolhead::BeltDriveMulti},
        {QStringLiteral("CamHead"), Toolhead::CamHead},
    };
    return lookUp(table, text);
}

QList<FirmwareConfigEntry> parseFirmwareConfigIndex(const QString &root, QString *commit)
{
    QFile file(root + QLatin1String("/index.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Bytes that fail to parse give an empty object here, so the lookups below yield empty values
    // and the loop runs zero times without an error path of its own.
    const QJsonObject index = QJsonDocument::fromJson(file.readAll()).object();
    if (commit)
        *commit = index.value(QLatin1String("shared_data_commit")).toString();
    const QString set = index.value(QLatin1String("set")).toString();
    QList<FirmwareConfigEntry> entries;
    for (const QJsonValue &config : index.value(QLatin1String("configs")).toArray())
        entries.append(entryFromJson(config.toObject(), root, set));
    return entries;
}

BundledFirmwareConfigs loadBundledFirmwareConfigs()
{
    BundledFirmwareConfigs index;
    index.entries = parseFirmwareConfigIndex(kReleaseRoot, &index.commit);
    // No commit pointer is passed, so the pre-release index cannot replace the commit taken from
    // the release one.
    index.entries.append(parseFirmwareConfigIndex(kPrereleaseRoot));
    return index;
}

const BundledFirmwareConfigs &bundledFirmwareConfigs()
{
    // The local static is initialised once even if several threads arrive together, and the
    // reference handed out stays valid between calls.
    static const BundledFirmwareConfigs index = loadBundledFirmwareConfigs();
    return index;
}

QList<FirmwareConfigEntry> firmwareConfigsFor(int machineId, int toolhead)
{
    QList<FirmwareConfigEntry> matches;
    for (const FirmwareConfigEntry &entry : bundledFirmwareConfigs().entries) {
        if (entry.machineId != machineId)
            continue;
        // An entry is dropped only when both sides name a toolhead and the two differ. Asking for
        // CamHead keeps the CamHead and Any entries and drops BeltDriveMulti.
        if (toolhead != Toolhead::Any && entry.toolhead != Toolhead::Any && entry.toolhead != toolhead)
            continue;
        matches.append(entry);
    }
    return matches;
}

QString bundledFirmwareConfigsCommit()
{
    return bundledFirmwareConfigs().commit;
}

}  // namespace rv::settings
