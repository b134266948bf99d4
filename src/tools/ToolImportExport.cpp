// Export of tools, toolsets and palettes to files the user chooses, and
// their import as new items or over existing ones.
#include "tools/ToolImportExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "base/FileReplacing.h"
#include "tools/LogCategories.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/RvVersionNumber.h"
#include "tools/ToolPaths.h"
#include "tools/ToolStore.h"

namespace rv::tools {

namespace {

// Toolsets and palettes carry their ID under "uuid", tools under "uniqueID"; the two keys aren't
// interchangeable.
const QString kUuidKey = QStringLiteral("uuid");
const QString kUniqueIdKey = QStringLiteral("uniqueID");
const QString kToolsKey = QStringLiteral("tools");
const QString kNameKey = QStringLiteral("name");

// Reads a file that may turn out not to be usable and logs nothing about it. An unopened file,
// broken JSON and a top-level array all give nullopt, so callers can't tell these cases apart.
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

// The text form has braces, which is what QUuid::toString gives by default and what the IDs
// returned to callers here also use.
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
    // toObject() returns a copy, so each changed tool has to be assigned back through the
    // reference. An entry that isn't an object becomes one holding nothing but its new ID.
    for (QJsonValueRef entry : tools) {
        QJsonObject tool = entry.toObject();
        tool.insert(kUniqueIdKey, freshId());
        entry = tool;
    }
    // The array above is a detached copy as well, so the new IDs would be lost without this
    // insert. An object without a tool list doesn't gain an empty one.
    if (object.contains(kToolsKey))
        object.insert(kToolsKey, tools);
    return object;
}

// A failed export leaves any earlier file whole and no partial one behind.
[[nodiscard]] bool writeExport(const QString &path, QJsonObject object, quint32 major, quint32 minor,
    quint32 patch, QString *errorString)
{
    // The object was passed by value, so stamping the version changes neither the tool nor the
    // toolset it came from. A version already in the JSON is replaced.
    object.insert(QStringLiteral("versionNumber"), RvVersionNumber(major, minor, patch).toJson());
    return rv::base::writeFileReplacing(
        path, [&object] { return QJsonDocument(object).toJson(QJsonDocument::Indented); }, errorString);
}

}  // namespace

// The import methods call mainListChanged and toolsetsChanged without testing them, so both have
// to be set.
ToolImportExport::ToolImportExport(ToolStore &store, Ties ties)
    : m_store(store)
    , m_ties(std::move(ties))
{ }

bool ToolImportExport::exportToolToFile(
    RvTool *tool, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    if (!tool) {
        qCWarning(logTools) << "Cannot export null tool";
        return false;
    }
    QString error;
    // The report runs only after a failed write, and its result then becomes the result of the
    // export.
    return writeExport(filePath, tool->toJson(), major, minor, patch, &error)
        || m_store.reportFailure(tr("Export Tool"), error);
}

bool ToolImportExport::exportGroupingToFile(
    RvToolGrouping *grouping, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    if (!grouping) {
        qCWarning(logTools) << "Cannot export null grouping";
        return false;
    }
    QString error;
    return writeExport(filePath, grouping->toJson(), major, minor, patch, &error)
        || m_store.reportFailure(tr("Export Toolset"), error);
}

// Adds the file's tool to the given toolset, or to the main list when targetGrouping is null. The
// tool is marked custom and edited before either list receives it.
bool ToolImportExport::importToolFromFile(const QString &filePath, RvToolGrouping *targetGrouping)
{
    std::optional<QJsonObject> object = ToolStore::readJsonObjectFile(
        filePath, "Failed to open file for reading:", "Invalid JSON format in file:");
    if (!object)
        return false;
    // Replaced before parsing, so importing the same file twice gives two separate tools rather
    // than two with one ID.
    object->insert(kUniqueIdKey, freshId());
    RvTool *tool = m_store.makeNewTool();
    if (!tool->fromJson(*object)) {
        qCWarning(logTools) << "Failed to parse tool from file:" << filePath;
        delete tool;
        return false;
    }
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    if (targetGrouping) {
        // Until the toolset accepts the tool, this method still owns it and has to delete it on
        // failure.
        if (!targetGrouping->addToolInstance(tool)) {
            qCWarning(logTools) << "Failed to add imported tool to grouping";
            delete tool;
            return false;
        }
        // When the write fails the tool stays in the toolset, so the views are told of the change
        // either way and false means "not on disk" rather than "not added".
        const bool saved = m_store.saveToolsetFile(*targetGrouping, tr("Import Tool"));
        m_ties.toolsetsChanged();
        return saved;
    }
    if (!m_store.insertIntoMainList(tool, "Failed to add imported tool to model"))
        return false;
    m_ties.mainListChanged();
    return true;
}

// Tells how an import would meet the toolsets already present: 0 for no clash or an unusable file,
// 1 for the same ID and name, 2 for the same ID under another name. A toolset with an equal name
// but a different ID counts as 0.
int ToolImportExport::checkImportCollision(const QString &filePath) const
{
    const std::optional<QJsonObject> object = readObjectSilently(filePath);
    if (!object || !m_store.groupingModel())
        return 0;
    const QUuid uuid = QUuid::fromString(object->value(kUuidKey).toString());
    // A missing or malformed ID parses to a null QUuid and is never looked up.
    const RvToolGrouping *existing = uuid.isNull() ? nullptr : m_store.groupingModel()->getGroupingByID(uuid);
    if (!existing)
        return 0;
    return existing->name() == object->value(kNameKey).toString() ? 1 : 2;
}

// Imports the file as an additional toolset, even if one with its ID exists, and returns the new
// ID. The ID in the file is therefore of no use for finding the result.
QString ToolImportExport::importGroupingFromFile(const QString &filePath)
{
    const std::optional<QJsonObject> object = readObjectSilently(filePath);
    if (!object || !m_store.groupingModel())
        return {};
    RvToolGrouping *toolset = m_store.readGrouping(withFreshIds(*object));
    if (!toolset)
        return {};
    toolset->setIsCustom(true);
    // A refused toolset has no other owner yet, so it is deleted here.
    if (!m_store.groupingModel()->addGrouping(toolset)) {
        delete toolset;
        return {};
    }
    m_ties.toolsetsChanged();
    // Kept in the list (written again at quit); no ID tells the caller the
    // import isn't on disk.
    return m_store.saveToolsetFile(*toolset, tr("Import Toolset")) ? toolset->uuid().toString() : QString();
}

// With overwrite set, merges the file into the toolset that has its ID; without it, or when no
// toolset matches, falls back to the plain import with fresh IDs. The file is checked first so
// that a bad one leaves a warning, which the plain import wouldn't do.
QString ToolImportExport::importGroupingFromFileWithOverwrite(const QString &filePath, bool overwrite)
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
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: No grouping model";
        return {};
    }
    const QJsonObject object = document.object();
    RvToolGrouping *existing
        = m_store.groupingModel()->getGroupingByID(QUuid::fromString(object.value(kUuidKey).toString()));
    if (!existing)
        return importGroupingFromFile(filePath);
    // Parsed with its IDs unchanged, as it is just a source to copy from. It never enters the
    // model and is freed on return, so the merge must not keep pointers into it.
    const std::unique_ptr<RvToolGrouping> imported(m_store.readGrouping(object));
    if (!imported) {
        qCWarning(logTools) << "importGroupingFromFileWithOverwrite: Failed to parse imported grouping";
        return {};
    }
    overwriteGrouping(*existing, *imported);
    const bool saved = m_store.saveToolsetFile(*existing, tr("Import Toolset"));
    m_ties.toolsetsChanged();
    return saved ? existing->uuid().toString() : QString();
}

// Merges by tool name rather than replacing the list. With Fine and Bold present and Bold and Wash
// imported, Fine stays as it was, Bold takes the imported settings and Wash is added. Matched
// tools are changed in place, so pointers to them stay valid.
void ToolImportExport::overwriteGrouping(RvToolGrouping &existing, const RvToolGrouping &imported)
{
    // If existing tools share a name, the later one replaces the earlier in this table and is the
    // one overwritten.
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
        // The caller frees the imported toolset, so a new tool has to be added as a clone.
        RvTool *copy = m_store.adoptClone(*tool);
        if (!existing.addToolInstance(copy))
            delete copy;
    }
    existing.setName(imported.name());
}

// An empty list stands in for a missing model, so groupingByName can loop without a check of its
// own.
QList<RvToolGrouping *> ToolImportExport::groupingsForImport() const
{
    return m_store.groupingModel() ? m_store.groupingModel()->getGroupings() : QList<RvToolGrouping *>();
}

// Names aren't unique keys: the first exact, case-sensitive match wins, and null means none.
RvToolGrouping *ToolImportExport::groupingByName(const QString &name) const
{
    for (RvToolGrouping *toolset : groupingsForImport()) {
        if (toolset && toolset->name() == name)
            return toolset;
    }
    return nullptr;
}

// Brings a toolset stored in a project into the library. The result holds the ID of the toolset to
// use and a map from the project's tool IDs to the installed ones; an empty ID means failure.
GroupingImportResult ToolImportExport::importGroupingFromProjectJson(const QJsonObject &object)
{
    GroupingImportResult result;
    if (object.isEmpty())
        return result;
    const QUuid uuid = QUuid::fromString(object.value(kUuidKey).toString());
    if (const RvToolGrouping *builtIn = m_store.defaultGroupingModel()->getGroupingByID(uuid)) {
        // Identical content means the built-in toolset can serve directly. Its tool IDs equal the
        // project's, so the map stays empty. Any difference, even under the same ID, goes on to
        // the import.
        if (builtIn->toJson() == object) {
            result.groupingId = builtIn->uuid().toString();
            return result;
        }
    }
    // A private folder with an unpredictable name, removed on return.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return result;
    // The import works on files, so the object is written out and read back through the same path
    // a chosen file takes.
    const QString path = folder.filePath(QStringLiteral("imported_grouping.json"));
    if (!rv::base::writeFileReplacing(
            path, [&object] { return QJsonDocument(object).toJson(); }, nullptr,
            rv::base::FileReplacer::Kind::PrivateToThisRun))
        return result;
    // Overwriting lets a project opened again update the toolset with its ID. Where none has that
    // ID, the toolset is installed under new IDs, which is why the tool map is needed.
    result.groupingId = importGroupingFromFileWithOverwrite(path, true);
    if (const RvToolGrouping *installed = result.groupingId.isEmpty()
            ? nullptr
            : m_store.groupingModel()->getGroupingByID(QUuid::fromString(result.groupingId)))
        result.toolIdMap = projectToolMap(object.value(kToolsKey).toArray(), *installed);
    return result;
}

// Maps each project tool ID that the installed toolset lacks to its counterpart there. Tools
// without a counterpart are left out, so callers must expect missing entries.
QHash<QUuid, QUuid> ToolImportExport::projectToolMap(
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
        // An ID that is already installed needs no translation, and a null one can't serve as a
        // key.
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
        // Equal sizes also keep the position in range. If two installed tools are called Fine, the
        // project's second tool maps to the second installed one, but only when both lists have
        // the same length; after a merge that kept extra tools it may stay unmapped.
        if (matches != 1)
            counterpart = projectTools.size() == tools.size() ? tools.at(position) : nullptr;
        if (counterpart)
            map.insert(projectId, QUuid::fromString(counterpart->uniqueID()));
    }
    return map;
}

// Rows of the combined model that aren't RvPaletteWrapper objects are skipped, so list positions
// needn't match model rows.
QList<RvPaletteWrapper *> ToolImportExport::allPalettes() const
{
    QList<RvPaletteWrapper *> palettes;
    for (int row = 0; row < m_store.combinedPaletteModel().rowCount(); ++row) {
        if (auto *palette = qobject_cast<RvPaletteWrapper *>(m_store.combinedPaletteModel().paletteAt(row)))
            palettes.append(palette);
    }
    return palettes;
}

// Returns the trimmed name if it is free, otherwise appends one more than the highest number in
// use. With "Ink" and "Ink (3)" present, "Ink" becomes "Ink (4)"; gaps aren't filled.
QString ToolImportExport::generateUniquePaletteName(const QString &baseName) const
{
    const QString base = baseName.trimmed();
    if (base.isEmpty())
        return QStringLiteral("Palette");
    const QList<RvPaletteWrapper *> palettes = allPalettes();
    const bool taken = std::any_of(palettes.cbegin(), palettes.cend(),
        [&base](const RvPaletteWrapper *palette) { return palette->name() == base; });
    if (!taken)
        return base;
    // The name is escaped because its own parentheses or dots would otherwise act as pattern
    // syntax. The anchors keep "Ink Soft (5)" from counting towards "Ink".
    const QRegularExpression numbered(
        QStringLiteral("^%1\\s*\\((\\d+)\\)$").arg(QRegularExpression::escape(base)));
    int highest = 0;
    for (const RvPaletteWrapper *palette : palettes) {
        const QRegularExpressionMatch match = numbered.match(palette->name());
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());  // too large reads as 0
    }
    return QStringLiteral("%1 (%2)").arg(base).arg(highest + 1);
}

// The palette returned belongs to the store's owner object but is in no model yet; the caller has
// to install or delete it.
RvPaletteWrapper *ToolImportExport::loadPaletteFile(const QString &filePath)
{
    auto *palette = new RvPaletteWrapper(&m_store.owner());
    if (palette->loadFromDisk(filePath))
        return palette;
    delete palette;
    return nullptr;
}

// Adds the palette to the user model and writes its file, undoing the addition if either the
// folder or the file fails. The UUID must be final before the call, since it names the file;
// callers must drop their pointer when this returns false.
bool ToolImportExport::installUserPalette(RvPaletteWrapper *palette, const QString &operation)
{
    m_store.userPalettesModel().addPalette(palette);
    const QString folder = ToolPaths::userPalettesFolder();
    // Takes out the last row, which relies on addPalette having put the new palette at the end and
    // on nothing being added in between.
    const auto removeAgain
        = [this] { m_store.userPalettesModel().removePalette(m_store.userPalettesModel().rowCount() - 1); };
    if (!QDir().mkpath(folder)) {
        removeAgain();
        return m_store.reportFailure(operation, tr("Couldn't create the folder \"%1\".").arg(folder));
    }
    const QString path = folder + QLatin1Char('/') + palette->uuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".json");
    QString error;
    if (!palette->saveToDisk(path, true, &error)) {
        removeAgain();
        return m_store.reportFailure(operation, error);
    }
    return true;
}

bool ToolImportExport::importPaletteFromFile(const QString &filePath)
{
    RvPaletteWrapper *palette = loadPaletteFile(filePath);
    if (!palette)
        return false;
    // The file's UUID is kept when it is free. A taken one is replaced before installing, because
    // the file name is built from it.
    if (m_store.combinedPaletteModel().findPaletteByUuid(palette->uuid()))
        palette->generateNewUUID();
    const QString unique = generateUniquePaletteName(palette->name());
    // A name that differs from the free one just by surrounding spaces is left as it is.
    if (unique != palette->name().trimmed())
        palette->setName(unique);
    return installUserPalette(palette, tr("Import Palette"));
}

bool ToolImportExport::importPaletteFromFileWithOverwrite(const QString &filePath, bool overwrite)
{
    RvPaletteWrapper *loaded = loadPaletteFile(filePath);
    if (!loaded)
        return false;
    // As a separate copy the palette gets a new UUID even if its own is free, unlike in
    // importPaletteFromFile.
    if (!overwrite) {
        loaded->generateNewUUID();
        loaded->setName(generateUniquePaletteName(loaded->name()));
        return installUserPalette(loaded, tr("Import Palette"));
    }
    // Taken over only after the branch above, where the palette goes to the model instead. From
    // here on it is a source to copy from and is freed on each return.
    const std::unique_ptr<RvPaletteWrapper> incoming(loaded);
    RvPaletteWrapper *existing = nullptr;
    // Searches the user palettes alone, so a palette found just in the combined model is never
    // overwritten.
    for (int row = 0; row < m_store.userPalettesModel().rowCount() && !existing; ++row) {
        RvPaletteWrapper *palette = m_store.userPalettesModel().getPaletteAt(row);
        if (palette && palette->uuid() == incoming->uuid())
            existing = palette;
    }
    if (!existing) {
        qCWarning(logTools) << "importPaletteFromFileWithOverwrite: no user palette found with UUID"
                            << incoming->uuid() << "-- nothing to overwrite";
        return false;
    }
    // Has to be filled before the next copy. If the write fails, it gives the palette in use its
    // earlier content back.
    RvPaletteWrapper backup;
    backup.copyFrom(existing);
    existing->copyFrom(incoming.get());
    QString error;
    if (existing->saveToDisk(existing->sourcePath(), true, &error))
        return true;
    existing->copyFrom(&backup);
    return m_store.reportFailure(tr("Import Palette"), error);
}

bool ToolImportExport::exportPaletteToFile(RvPaletteWrapper *palette, const QString &filePath)
{
    if (!palette) {
        qCWarning(logTools) << "Cannot export null palette";
        return false;
    }
    QString error;
    return palette->saveToDisk(filePath, false, &error) || m_store.reportFailure(tr("Export Palette"), error);
}

// Copying "Ink" gives "Ink (Copy)", and copying it again gives "Ink (Copy) (1)". Returns null when
// the copy couldn't be saved, as it has then been taken out of the model.
RvPaletteWrapper *ToolImportExport::duplicatePalette(RvPaletteWrapper *sourcePalette)
{
    if (!sourcePalette) {
        qCWarning(logTools) << "Cannot duplicate null palette";
        return nullptr;
    }
    auto *palette = new RvPaletteWrapper(&m_store.owner());
    palette->copyFrom(sourcePalette);
    // copyFrom comes first, so that the new UUID and name are set on the finished copy.
    palette->generateNewUUID();
    palette->setName(generateUniquePaletteName(sourcePalette->name() + QStringLiteral(" (Copy)")));
    return installUserPalette(palette, tr("Duplicate Palette")) ? palette : nullptr;
}

// Each early return hands back the defaults, so an unreadable file and a free UUID both read as
// "no collision". All three keys are present in every case.
QVariantMap ToolImportExport::checkPaletteImportCollision(const QString &filePath) const
{
    QVariantMap result {{QStringLiteral("collision"), false}, {QStringLiteral("existingName"), QString()},
        {QStringLiteral("existingIsReadOnly"), false}};
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    // For a document that isn't an object, object() yields an empty one, so the text is empty and
    // the check below covers both cases.
    const QString uuidText = document.object().value(QStringLiteral("uuid")).toString();
    if (!document.isObject() || uuidText.isEmpty())
        return result;
    // Looks in the combined model, so a read-only palette is reported too. The flag matters to the
    // caller because overwriting works on user palettes alone.
    const RvPaletteWrapper *existing
        = m_store.combinedPaletteModel().findPaletteByUuid(QUuid::fromString(uuidText));
    if (!existing)
        return result;
    result.insert(QStringLiteral("collision"), true);
    result.insert(QStringLiteral("existingName"), existing->name());
    result.insert(QStringLiteral("existingIsReadOnly"), existing->isReadOnly());
    return result;
}

}  // namespace rv::tools
