/*
 * Converts a profile record to and from its JSON file. Loading reads and parses the file and hands
 * the object to fromJson, which marks the record valid; a failure on the way gives a default
 * record with isValid false, so callers test that flag before using it. Saving goes through
 * toJson, which writes the same keys that fromJson reads.
 */
#include "tools/profiles/RvProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "base/FileReplacing.h"

namespace rv::tools {

namespace {

// An integral JSON number, 0 for anything else.
int integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const int integer = value.toInt();
    return integer == number ? integer : 0;
}

}  // namespace

RvProfile::RvProfile(const QString &name, const QList<int> &machineTypes)
    : name(name)
    , uuid(QUuid::createUuid())
    , machineTypes(machineTypes)
    , isValid(true)
{ }

RvProfile RvProfile::fromJson(const QJsonObject &object)
{
    RvProfile profile;
    // A missing version reads as 0, and 0 > 1 is false, so such an object still loads; version 2
    // returns here with isValid false.
    if (integerOf(object.value(QLatin1String("formatVersion"))) > kFormatVersion)
        return profile;
    profile.isValid = true;
    profile.uuid = QUuid::fromString(object.value(QLatin1String("uuid")).toString());
    profile.name = object.value(QLatin1String("name")).toString();
    profile.isDefault = object.value(QLatin1String("isDefault")).toBool(false);
    // An entry that isn't an integral number is kept as 0: [3, "x"] gives {3, 0}.
    for (const QJsonValue &type : object.value(QLatin1String("machineTypes")).toArray())
        profile.machineTypes.append(integerOf(type));
    profile.settings = object.value(QLatin1String("settings")).toObject();
    return profile;
}

QJsonObject RvProfile::toJson() const
{
    QJsonArray types;
    for (int type : machineTypes)
        types.append(type);
    return QJsonObject {
        {QLatin1String("formatVersion"), kFormatVersion},
        {QLatin1String("uuid"), uuidText()},
        {QLatin1String("name"), name},
        {QLatin1String("isDefault"), isDefault},
        {QLatin1String("machineTypes"), types},
        {QLatin1String("settings"), settings},
    };
}

RvProfile RvProfile::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    return fromJson(document.object());
}

bool RvProfile::saveToFile(const QString &path, QString *errorString) const
{
    return rv::base::writeFileReplacing(
        path, [this] { return QJsonDocument(toJson()).toJson(QJsonDocument::Indented); }, errorString);
}

// Settings, machine types and validity carry over. The fresh UUID gives the copy its own file name
// and lets the list model accept it beside the source.
RvProfile RvProfile::duplicate(const QString &newName) const
{
    RvProfile copy = *this;
    copy.name = newName;
    copy.uuid = QUuid::createUuid();
    copy.isDefault = false;
    return copy;
}

}  // namespace rv::tools
