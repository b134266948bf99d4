/*
 * Keeps one prototype per mode id in a map and hands out either the stored object, through find,
 * or an independent copy, through clone. The presentation order is a separate fixed list, so it
 * can name ids for which find returns null.
 */
#include "imagetool/ModeRegistry.h"

#include <QDebug>

namespace rv::imagetool {

ModeRegistry::ModeRegistry()
    : orderedModeIds {QStringLiteral("lines"), QStringLiteral("paint-by-numbers-v5"),
        QStringLiteral("paint-shades"), QStringLiteral("paint-shades-v2")}
{ }

ModeRegistry &ModeRegistry::instance()
{
    // Built on the first call, so a registrar running before main in another source file still
    // finds a constructed registry.
    static ModeRegistry registry;
    return registry;
}

void ModeRegistry::registerMode(std::unique_ptr<IModeConfig> config)
{
    if (!config) {
        qWarning() << "ModeRegistry: Attempted to register null mode config";
        return;
    }
    // The id and the display name are read while config still owns the object; the move into the
    // map leaves it null.
    const QString id = config->modeId();
    if (modes.contains(id))
        qWarning() << "ModeRegistry: Mode" << id << "already registered, replacing";
    qDebug() << "ModeRegistry: Registered mode" << id << "(" << config->displayName() << ")";
    modes[id] = std::move(config);
}

IModeConfig *ModeRegistry::find(const QString &modeId) const
{
    const auto found = modes.find(modeId);
    return found == modes.end() ? nullptr : found->second.get();
}

bool ModeRegistry::contains(const QString &modeId) const
{
    return modes.contains(modeId);
}

std::unique_ptr<IModeConfig> ModeRegistry::clone(const QString &modeId) const
{
    const IModeConfig *prototype = find(modeId);
    return prototype ? prototype->clone() : nullptr;
}

QStringList ModeRegistry::registeredIds() const
{
    QStringList ids;
    for (const auto &entry : modes)
        ids.append(entry.first);
    return ids;
}

QStringList ModeRegistry::orderedIds() const
{
    return orderedModeIds;
}

}  // namespace rv::imagetool
