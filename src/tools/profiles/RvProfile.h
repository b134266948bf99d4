#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

namespace rv::tools {

// A named snapshot of profile-governed settings for one or more machine types.
class RvProfile
{
public:
    static constexpr int kFormatVersion = 1;

    QString name;
    QUuid uuid;
    QList<int> machineTypes;  // order kept as read
    QJsonObject settings;  // an absent key is not governed by the profile
    bool isDefault = false;  // built in: never saved to, renamed or deleted
    bool isValid = false;  // read from a file of a supported format version

    RvProfile() = default;
    // A new profile made in memory: fresh UUID, no settings, valid.
    RvProfile(const QString &name, const QList<int> &machineTypes);

    // An object whose "formatVersion" is 2 or more gives an invalid record.
    static RvProfile fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // A file that can't be read, doesn't parse or holds no object gives an
    // empty, invalid record.
    static RvProfile loadFromFile(const QString &path);
    // Writes through a temporary file; false when any step failed, in which
    // case the file that was there is left as it was and errorString (when
    // given) names the file and the cause.
    [[nodiscard]] bool saveToFile(const QString &path, QString *errorString = nullptr) const;

    // A copy with a new name and UUID, not default, of the same validity.
    RvProfile duplicate(const QString &newName) const;
    bool listsMachineType(int machineType) const { return machineTypes.contains(machineType); }

    // The UUID as profile files and file names write it: lower case, no braces.
    QString uuidText() const { return uuid.toString(QUuid::WithoutBraces); }
};

}  // namespace rv::tools
