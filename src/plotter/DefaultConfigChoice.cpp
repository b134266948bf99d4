/*
 * Resolves the user's choice, an index, to one of the configurations listed for the saved machine
 * and toolhead. The list is fetched anew on each call and never kept, so savedHardwareChanged()
 * must be called after the saved hardware changes for listeners to read it again.
 */
#include "plotter/DefaultConfigChoice.h"

#include <QFileInfo>

#include <algorithm>

#include "plotter/NetworkingLog.h"
#include "settings/FirmwareConfigIndex.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

DefaultConfigChoice::DefaultConfigChoice() = default;

DefaultConfigChoice::~DefaultConfigChoice() = default;

void DefaultConfigChoice::setChoice(int choice)
{
    if (choice == m_choice)
        return;
    // Kept as given, even beyond the list; it is clamped where it is used, so it survives a switch
    // to hardware with fewer entries.
    m_choice = choice;
    Q_EMIT choiceChanged();
    Q_EMIT nameChanged();
    Q_EMIT candidatesChanged();
}

QString DefaultConfigChoice::name() const
{
    const QList<rv::settings::FirmwareConfigEntry> entries = rv::settings::firmwareConfigsFor(
        rv::settings::savedPlotterVersion(), rv::settings::savedToolhead());
    if (entries.isEmpty())
        return QStringLiteral("Error: Plotter hardware not supported");
    // With three entries, choice 5 gives index 2 and choice -1 gives 0. The empty check has to
    // come first, as clamping between 0 and -1 is undefined.
    const int index = std::clamp(m_choice, 0, int(entries.size()) - 1);
    return QFileInfo(entries.at(index).path).fileName();
}

QStringList DefaultConfigChoice::candidates() const
{
    QStringList names;
    // The names keep the order of the entries, so a row in this list is the index setChoice()
    // expects.
    for (const rv::settings::FirmwareConfigEntry &entry :
        rv::settings::firmwareConfigsFor(rv::settings::savedPlotterVersion(), rv::settings::savedToolhead()))
        names.append(entry.product + QStringLiteral(" (") + entry.board + QLatin1Char(')'));
    return names;
}

QString DefaultConfigChoice::bundledCommit() const
{
    return rv::settings::bundledFirmwareConfigsCommit();
}

void DefaultConfigChoice::savedHardwareChanged()
{
    Q_EMIT nameChanged();
    Q_EMIT candidatesChanged();
}

std::optional<QString> DefaultConfigChoice::pathToUpload() const
{
    // Machine 0 counts as having no configuration, without a lookup.
    const int machine = rv::settings::savedPlotterVersion();
    const int toolhead = rv::settings::savedToolhead();
    const QList<rv::settings::FirmwareConfigEntry> entries = machine == 0
        ? QList<rv::settings::FirmwareConfigEntry> {}
        : rv::settings::firmwareConfigsFor(machine, toolhead);
    if (entries.isEmpty()) {
        qCWarning(logNetworking).noquote() << "Upload Default Config Error - no bundled config for"
                                           << rv::settings::plotterVersionDisplayName(machine)
                                           << "with toolhead" << rv::settings::toolheadDisplayName(toolhead);
        return std::nullopt;
    }
    // The same clamp as in name(), so for the same saved hardware the file uploaded is the one
    // shown.
    const rv::settings::FirmwareConfigEntry &entry
        = entries.at(std::clamp(m_choice, 0, int(entries.size()) - 1));
    qCInfo(logNetworking).noquote() << "Upload Default Config - uploading" << entry.path << "(" << entry.key
                                    << ", shared-data" << rv::settings::bundledFirmwareConfigsCommit() << ")";
    return entry.path;
}

}  // namespace rv::plotter
