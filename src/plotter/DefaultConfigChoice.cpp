#include "plotter/DefaultConfigChoice.h"

#include <QFileInfo>

#include <algorithm>

#include "plotter/NetworkingLog.h"
#include "settings/FirmwareConfigIndex.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

DefaultConfigChoice::DefaultConfigChoice(std::unique_ptr<Link> link)
    : m_link(std::move(link))
{ }

DefaultConfigChoice::~DefaultConfigChoice() = default;

void DefaultConfigChoice::setChoice(int choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    m_link->choiceChanged();
    m_link->nameChanged();
    m_link->candidatesChanged();
}

QString DefaultConfigChoice::name() const
{
    const QList<FirmwareConfigEntry> entries = firmwareConfigsFor(savedPlotterVersion(), savedToolhead());
    if (entries.isEmpty())
        return QStringLiteral("Error: Plotter hardware not supported");
    const int index = std::clamp(m_choice, 0, int(entries.size()) - 1);
    return QFileInfo(entries.at(index).path).fileName();
}

QStringList DefaultConfigChoice::candidates() const
{
    QStringList names;
    for (const FirmwareConfigEntry &entry : firmwareConfigsFor(savedPlotterVersion(), savedToolhead()))
        names.append(entry.product + QStringLiteral(" (") + entry.board + QLatin1Char(')'));
    return names;
}

QString DefaultConfigChoice::bundledCommit() const
{
    return bundledFirmwareConfigsCommit();
}

void DefaultConfigChoice::savedHardwareChanged()
{
    m_link->nameChanged();
    m_link->candidatesChanged();
}

std::optional<QString> DefaultConfigChoice::pathToUpload() const
{
    const int machine = savedPlotterVersion();
    const int toolhead = savedToolhead();
    const QList<FirmwareConfigEntry> entries
        = machine == 0 ? QList<FirmwareConfigEntry> {} : firmwareConfigsFor(machine, toolhead);
    if (entries.isEmpty()) {
        qCWarning(logNetworking).noquote()
            << "Upload Default Config Error - no bundled config for" << plotterVersionDisplayName(machine)
            << "with toolhead" << toolheadDisplayName(toolhead);
        return std::nullopt;
    }
    const FirmwareConfigEntry &entry = entries.at(std::clamp(m_choice, 0, int(entries.size()) - 1));
    qCInfo(logNetworking).noquote() << "Upload Default Config - uploading" << entry.path << "(" << entry.key
                                    << ", shared-data" << bundledFirmwareConfigsCommit() << ")";
    return entry.path;
}

}  // namespace rv::plotter
