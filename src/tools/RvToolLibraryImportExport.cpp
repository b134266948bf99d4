// Export of tools and toolsets to files the user chooses, and their import
// as new items or over an existing user toolset.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include "settings/FileReplacing.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/RvVersionNumber.h"

namespace {

// Writes tools and toolsets as indented JSON stamped with a version number, and reads such files
// back into the library. A tool, or a toolset imported as new, gets fresh IDs before it is parsed,
// so it shares none with an item already held. An overwriting import uses the file's UUID to find
// the installed toolset and merges the file's tools into it by name. A toolset from project JSON
// takes that same path through a temporary file and then yields a map from project tool IDs to
// installed ones. An import that changes a toolset also saves it, and the result tells whether the
// save worked.
const QString kUuidKey = QStringLiteral("uuid");
const QString kUniqueIdKey = QStringLiteral("uniqueID");
const QString kToolsKey = QStringLiteral("tools");
const QString kNameKey = QStringLiteral("name");

// Logs nothing, unlike readJsonObjectFile. Callers see nullopt for an unopenable file, broken JSON
// and a top-level array alike.
std::optional<QJsonObject> readObjectSilently(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString freshId()
{
    return QUuid::createUuid().toString();
}

// The object as a new, unrelated toolset: new IDs for it and every tool, so
// the tool list is keyed by the new IDs from the start.
QJsonObject withFreshIds(QJsonObject object)
{
    object.insert(kUuidKey, freshId());
    QJsonArray tools = object.value(kToolsKey).toArray();
    // Assigning to the reference writes into the local array, which is a copy of the one in the
    // object and has to be inserted again afterwards.
    for (QJsonValueRef entry : tools) {
        // An entry that isn't an object reads as an empty one here and leaves the loop as an
        // object holding just an ID.
        QJsonObject tool = entry.toObject();
        tool.insert(kUniqueIdKey, freshId());
        entry = tool;
    }
    // A file without a tool list stays without one instead of gaining an empty array.
    if (object.contains(kToolsKey))
        object.insert(kToolsKey, tools);
    return object;
}

// A failed export leaves any earlier file whole and no partial one behind.
[[nodiscard]] bool writeExport(const QString &path, QJsonObject object, quint32 major, quint32 minor,
    quint32 patch, QString *errorString)
{
    // The object was passed by value, so the stamp reaches the file but not the caller's data. A
    // versionNumber already present is replaced.
    object.insert(QStringLiteral("versionNumber"), RvVersionNumber(major, minor, patch).toJson());
    return writeFileReplacing(
        path, [&object] { return QJsonDocument(object).toJson(QJsonDocument::Indented); }, errorString);
}

}  // namespace

bool RvToolLibrary::exportToolToFile(
    RvTool *tool, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    if (!tool) {
        qCWarning(logTools) << "Cannot export null tool";
        return false;
    }
    QString error;
    // The left side of || runs first, so the error text is filled in before reportFailure reads
    // it.
    return writeExport(filePath, tool->toJson(), major, minor, patch, &error)
        || reportFailure(tr("Export Tool"), error);
}

// Works as exportToolToFile does, with its own operation name for a failed write. A null toolset
// is logged and refused without operationFailed being emitted.
bool RvToolLibrary::exportGroupingToFile(
    RvToolGrouping *grouping, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    if (!grouping) {
        qCWarning(logTools) << "Cannot export null grouping";
        return false;
    }
    QString error;
    return writeExport(filePath, grouping->toJson(), major, minor, patch, &error)
        || reportFailure(tr("Export Toolset"), error);
}

bool RvToolLibrary::importToolFromFile(const QString &filePath)
{
    return importToolFromFile(filePath, nullptr);
}

// With a target, the tool joins that toolset, which is saved at once; with null it goes to the
// main list. Until one of them has taken the tool it belongs to this method, which deletes it when
// parsing fails or the toolset refuses it.
bool RvToolLibrary::importToolFromFile(const QString &filePath, RvToolGrouping *targetGrouping)
{
    std::optional<QJsonObject> object
        = readJsonObjectFile(filePath, "Failed to open file for reading:", "Invalid JSON format in file:");
    if (!object)
        return false;
    // The new ID has to be in the JSON before fromJson reads it. Importing one file twice thus
    // gives two tools with different IDs.
    object->insert(kUniqueIdKey, freshId());
    RvTool *tool = makeNewTool();
    if (!tool->fromJson(*object)) {
        qCWarning(logTools) << "Failed to parse tool from file:" << filePath;
        delete tool;
        return false;
    }
    tool->setIsCustom(true);
    // saveToFile and saveAllToDisk pass over a tool that isn't edited, so without this flag they
    // wouldn't write an import in the main list.
    tool->setIsEdited(true);
    if (targetGrouping) {
        if (!targetGrouping->addToolInstance(tool)) {
            qCWarning(logTools) << "Failed to add imported tool to grouping";
            delete tool;
            return false;
        }
        // The tool stays in the toolset even if the save fails, so listeners are told either way
        // and false means that it isn't on disk.
        const bool saved = saveToolsetFile(*targetGrouping, tr("Import Tool"));
        emit groupingModelChanged();
        return saved;
    }
    if (!insertIntoMainList(tool, "Failed to add imported tool to model"))
        return false;
    emit modelChanged();
    return true;
}

// Returns 0 when no installed toolset has the file's UUID, 1 when one has it under the same name
// and 2 when its name differs. An unreadable file or a missing model gives 0 as well, so 0 doesn't
// promise that an import will work.
int RvToolLibrary::checkImportCollision(const QString &filePath) const
{
    const std::optional<QJsonObject> object = readObjectSilently(filePath);
    if (!object || !m_groupingModel)
        return 0;
    const QUuid uuid = QUuid::fromString(object->value(kUuidKey).toString());
    // Missing or malformed text parses to a null UUID, which mustn't be looked up as if it were a
    // real one.
    const RvToolGrouping *existing = uuid.isNull() ? nullptr : m_groupingModel->getGroupingByID(uuid);
    if (!existing)
        return 0;
    // The comparison is exact: with "Basic" installed, a file naming it "Basic" gives 1 and one
    // naming it "basic" gives 2.
    return existing->name() == object->value(kNameKey).toString() ? 1 : 2;
}

// Adds the file's toolset beside the existing ones, even if the same file was imported before. The
// result is the new UUID, not the one in the file.
QString RvToolLibrary::importGroupingFromFile(const QString &filePath)
{
    const std::optional<QJsonObject> object = readObjectSilently(filePath);
    if (!object || !m_groupingModel)
        return {};
    RvToolGrouping *toolset = readGrouping(withFreshIds(*object));
    if (!toolset)
        return {};
    toolset->setIsCustom(true);
    if (!m_groupingModel->addGrouping(toolset)) {
        delete toolset;
        return {};
    }
    emit groupingModelChanged();
    // Kept in the list (written again at quit); no ID tells the caller the
    // import isn't on disk.
    return saveToolsetFile(*toolset, tr("Import Toolset")) ? toolset->uuid().toString() : QString();
}

// Parses the file up front so that a bad one is logged, which importGroupingFromFile doesn't do.
// Without overwrite, or with no installed toolset under the file's UUID, the import goes on as a
// new toolset; otherwise the returned ID is the existing toolset's.
QString RvToolLibrary::importGroupingFromFileWithOverwrite(const QString &filePath, bool overwrite)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: Failed to open file";
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isObject()) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: Invalid JSON";
        return {};
    }
    if (!overwrite)
        return importGroupingFromFile(filePath);
    if (!m_groupingModel) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: No grouping model";
        return {};
    }
    const QJsonObject object = document.object();
    RvToolGrouping *existing
        = m_groupingModel->getGroupingByID(QUuid::fromString(object.value(kUuidKey).toString()));
    if (!existing)
        return importGroupingFromFile(filePath);
    // This toolset is just the source of the merge and is deleted on return, so its tools must be
    // copied out of it, not handed over.
    const std::unique_ptr<RvToolGrouping> imported(readGrouping(object));
    if (!imported) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: Failed to parse imported grouping";
        return {};
    }
    overwriteGrouping(*existing, *imported);
    const bool saved = saveToolsetFile(*existing, tr("Import Toolset"));
    emit groupingModelChanged();
    return saved ? existing->uuid().toString() : QString();
}

// Updates a tool of the same name in place, clones in a tool with a new name and keeps installed
// tools that the import doesn't name. With A and B installed and B and C imported, the result is
// A, the updated B and C. Saving and signalling are left to the caller.
void RvToolLibrary::overwriteGrouping(RvToolGrouping &existing, const RvToolGrouping &imported)
{
    // Of two installed tools with one name, the later replaces the earlier in this table and
    // becomes the match. Clones added below aren't entered, so two imported tools sharing a new
    // name both come in as separate tools.
    QHash<QString, RvTool *> byName;
    for (RvTool *tool : existing.toolModel()->getTools()) {
        if (tool)
            byName.insert(tool->name(), tool);
    }
    for (const RvTool *tool : imported.toolModel()->getTools()) {
        if (!tool)
            continue;
        if (RvTool *match = byName.value(tool->name())) {
            match->copyFrom(tool);
            match->setIsEdited(true);
            continue;
        }
        RvTool *copy = adoptClone(*tool);
        if (!existing.addToolInstance(copy))
            delete copy;
    }
    existing.setName(imported.name());
}

// Gives an empty list when there is no model, so getGroupingByName can loop over it without a
// check.
QList<RvToolGrouping *> RvToolLibrary::getGroupingsForImport() const
{
    return m_groupingModel ? m_groupingModel->getGroupings() : QList<RvToolGrouping *>();
}

// The name must match exactly, and the first match in list order wins.
RvToolGrouping *RvToolLibrary::getGroupingByName(const QString &name) const
{
    for (RvToolGrouping *toolset : getGroupingsForImport()) {
        if (toolset && toolset->name() == name)
            return toolset;
    }
    return nullptr;
}

// An empty groupingId means empty input or a failed import. The tool map stays empty for an
// unchanged built-in toolset, whose tool IDs are valid as they are.
GroupingImportResult RvToolLibrary::importGroupingFromProjectJson(const QJsonObject &object)
{
    GroupingImportResult result;
    if (object.isEmpty())
        return result;
    const QUuid uuid = QUuid::fromString(object.value(kUuidKey).toString());
    if (const RvToolGrouping *builtIn = m_defaultGroupingModel->getGroupingByID(uuid)) {
        // The UUID alone doesn't settle it: a built-in toolset that was altered in the project has
        // different JSON and goes on to the import below.
        if (builtIn->toJson() == object) {
            result.groupingId = builtIn->uuid().toString();
            return result;
        }
    }
    // A private folder with an unpredictable name, removed on return.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return result;
    const QString path = folder.filePath(QStringLiteral("imported_grouping.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0)
        return result;
    // Closing flushes the data, which the import needs because it opens the same path anew.
    file.close();
    result.groupingId = importGroupingFromFileWithOverwrite(path, true);
    if (const RvToolGrouping *installed = result.groupingId.isEmpty()
            ? nullptr
            : m_groupingModel->getGroupingByID(QUuid::fromString(result.groupingId)))
        result.toolIdMap = projectToolMap(object.value(kToolsKey).toArray(), *installed);
    return result;
}

// Pairs each project tool ID with the ID of its installed counterpart. Null IDs and IDs already
// installed are left out, as are tools without a counterpart, so a missing key doesn't tell these
// cases apart.
QHash<QUuid, QUuid> RvToolLibrary::projectToolMap(
    const QJsonArray &projectTools, const RvToolGrouping &installed)
{
    const QList<RvTool *> &tools = installed.toolModel()->getTools();
    QSet<QUuid> installedIds;
    for (const RvTool *tool : tools)
        installedIds.insert(QUuid::fromString(tool->uniqueID()));
    QHash<QUuid, QUuid> map;
    for (qsizetype position = 0; position < projectTools.size(); ++position) {
        const QJsonObject entry = projectTools.at(position).toObject();
        const QUuid projectId = QUuid::fromString(entry.value(kUniqueIdKey).toString());
        if (projectId.isNull() || installedIds.contains(projectId))
            continue;
        // The name decides first: a tool moved within its toolset keeps its
        // pen; the position only breaks a missing or ambiguous name.
        const QString name = entry.value(kNameKey).toString();
        const RvTool *counterpart = nullptr;
        int matches = 0;
        for (const RvTool *tool : tools) {
            if (tool->name() == name) {
                counterpart = tool;
                ++matches;
            }
        }
        // With Pen, Cut, Cut on both sides, the name settles Pen, while Cut matches twice and each
        // one takes the tool at its own position. If the lists differ in length, positions don't
        // correspond and the tool stays unmapped.
        if (matches != 1)
            counterpart = projectTools.size() == tools.size() ? tools.at(position) : nullptr;
        if (counterpart)
            map.insert(projectId, QUuid::fromString(counterpart->uniqueID()));
    }
    return map;
}
