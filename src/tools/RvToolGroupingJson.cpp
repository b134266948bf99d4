// The toolset's JSON object and its file in the toolset folder.

#include <QFile>
#include <QJsonArray>

#include <memory>

#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/StoredNames.h"
#include "tools/ToolPaths.h"

namespace rv::tools {

namespace {

const QString kNameKey = QStringLiteral("name");
const QString kDescriptionKey = QStringLiteral("description");
const QString kUuidKey = QStringLiteral("uuid");
const QString kIsCustomKey = QStringLiteral("isCustom");
const QString kToolsKey = QStringLiteral("tools");
const QString kCompatibleMachinesKey = QStringLiteral("compatibleMachines");
const QString kToolsetVersionKey = QStringLiteral("toolsetVersion");

// Texts that are no usable UUID name one anyway, the same on every read.
const QUuid kNameNamespace = QUuid::fromString(u"{9f7eab0e-7c2c-5f02-a6d2-f9c0b6d4b111}");

// Text that parses to a non-null UUID is used as it is. Otherwise one outer pair of braces is
// dropped before hashing, so "{abc}" and "abc" lead to the same identity.
QUuid uuidFromText(QString text)
{
    const QUuid parsed = QUuid::fromString(text);
    if (!parsed.isNull())
        return parsed;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        text = text.mid(1, text.size() - 2);
    return QUuid::createUuidV5(kNameNamespace, text.toUtf8());
}

}  // namespace

QJsonObject RvToolGrouping::toJson() const
{
    QJsonArray machines;
    for (int machine : m_compatibleMachines)
        machines.append(machine);
    // The identity is written in the braced form that fileName() uses and uuidFromText() parses
    // directly, so a toolset with a non-null UUID finds its own file again after reading.
    return {
        {kNameKey, m_name},
        {kDescriptionKey, m_description},
        {kUuidKey, m_uuid.toString(QUuid::WithBraces)},
        {kIsCustomKey, m_isCustom},
        {kToolsKey, m_toolModel.toJsonArray()},
        {kCompatibleMachinesKey, machines},
        {kToolsetVersionKey, m_toolsetVersion.toJson()},
    };
}

bool RvToolGrouping::fromJson(const QJsonObject &json)
{
    // The copy keeps the pointers at hand once the model is cleared. Clearing comes before
    // deleting, so the model lists no tool that is already gone.
    const QList<RvTool *> formerMembers = m_toolModel.getTools();
    m_toolModel.clear();
    qDeleteAll(formerMembers);

    m_name = boundedStoredName(json.value(kNameKey).toString(), "Toolset");
    m_description = json.value(kDescriptionKey).toString();
    // Without the key each read gives a new random identity; with unusable text the derived one
    // stays the same from read to read.
    m_uuid = json.contains(kUuidKey) ? uuidFromText(json.value(kUuidKey).toString()) : QUuid::createUuid();
    m_isCustom = json.value(kIsCustomKey).toBool(false);
    readTools(json);

    m_compatibleMachines.clear();
    // An entry that is no whole number becomes 0 instead of being dropped, so a list of bad
    // entries does not shrink to the empty list that stands for every machine.
    for (const QJsonValue machine : json.value(kCompatibleMachinesKey).toArray())
        m_compatibleMachines.append(machine.toInt(0));
    const QJsonValue version = json.value(kToolsetVersionKey);
    if (version.isObject())
        m_toolsetVersion.fromJson(version.toObject());

    emit toolCountChanged();
    emit toolModelChanged();
    emit hasBrushToolsChanged();
    return true;
}

void RvToolGrouping::readTools(const QJsonObject &json)
{
    for (const QJsonValue element : json.value(kToolsKey).toArray()) {
        if (!element.isObject())
            continue;
        // The tool has two owners until it is accepted. When it is refused, the pointer deletes
        // it, which also detaches it from the toolset; release() leaves an accepted one to its Qt
        // parent.
        auto tool = std::make_unique<RvTool>(this);
        // A second tool under an identity already read is dropped like an
        // unreadable one rather than left behind as a stray child.
        if (!tool->fromJson(element.toObject()) || !m_toolModel.appendLoadedTool(tool.get(), QString()))
            continue;
        watchMember(tool.release());
    }
}

QString RvToolGrouping::fileName() const
{
    return ToolPaths::toolsetFolder() + QLatin1Char('/') + m_uuid.toString(QUuid::WithBraces)
        + QStringLiteral(".json");
}

bool RvToolGrouping::saveToFile(QString *errorString)
{
    // Saving is what makes a toolset the user's own; no signal.
    const bool wasCustom = m_isCustom;
    // Set before writing because toJson() stores the flag in the file; a failed write restores the
    // former value.
    m_isCustom = true;
    if (writeJsonFile(
            fileName(), [this] { return toJson(); }, errorString))
        return true;
    m_isCustom = wasCustom;
    return false;
}

bool RvToolGrouping::deleteFromDisk() const
{
    const QString path = fileName();
    return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace rv::tools
