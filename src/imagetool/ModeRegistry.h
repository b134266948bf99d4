#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QStringList>

#include "imagetool/IModeConfig.h"

namespace rv::imagetool {

// One prototype configuration per render mode, registered at start-up and
// only read afterwards.
class ModeRegistry
{
public:
    static ModeRegistry &instance();

    // Takes the configuration over; a second one under the same id replaces
    // (and deletes) the first, with a warning. A null one is refused.
    void registerMode(std::unique_ptr<IModeConfig> config);

    IModeConfig *find(const QString &modeId) const;
    bool contains(const QString &modeId) const;
    // A copy of the prototype, or null.
    std::unique_ptr<IModeConfig> clone(const QString &modeId) const;
    // Ascending, case-sensitive.
    QStringList registeredIds() const;
    // The presentation order, whatever was registered.
    QStringList orderedIds() const;

    ModeRegistry(const ModeRegistry &) = delete;
    ModeRegistry &operator=(const ModeRegistry &) = delete;

private:
    ModeRegistry();

    std::map<QString, std::unique_ptr<IModeConfig>> modes;
    const QStringList orderedModeIds;
};

}  // namespace rv::imagetool
