// The tool library's objects: loading the user's tools, toolsets, templates
// and palettes, saving tools and toolsets, the machine context every tool
// carries, and the lookups the library's parts share.
#include "tools/ToolStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/LocalPathFromUrl.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/VersionManager.h"
#include "tools/LogCategories.h"
#include "tools/RvCombinedProxyModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolMachineStamp.h"
#include "tools/ToolPaths.h"

namespace rv::tools {

namespace {

const QString kTemplatesFolder = QStringLiteral(":/default_tools/templates");
// Shared by the tool and toolset loaders as the first part of the log line; the path follows it.
const char *const kOpenFailure = "Failed to open file:";
const char *const kFormatFailure = "Invalid JSON format in file:";

// Both spellings of a Qt resource path count, since resources can be read but not created.
bool isResourcePath(const QString &path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:/"));
}

// Plain, visible "*.json" files in listing order; the pattern ignores case.
QStringList jsonFilesIn(const QString &folder)
{
    // QDir::Unsorted makes no promise about order, so nothing may depend on which file comes
    // first. Each path keeps the folder in front and can be opened directly.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.json")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList paths;
    for (const QFileInfo &entry : entries)
        paths.append(entry.filePath());
    return paths;
}

}  // namespace

// The models become children of the owner, which deletes them if tearDown() hasn't done so
// already. The combined models only present their two sources, so a toolset or palette is added to
// a source and not to the combination.
ToolStore::ToolStore(QObject &owner, Ties ties)
    : m_owner(owner)
    , m_ties(std::move(ties))
    , m_machineStamp(std::make_unique<ToolMachineStamp>())
{
    m_model = new RvToolModel(&owner);
    m_templateModel = new RvToolModel(&owner);
    m_groupingModel = new RvToolGroupingModel(&owner);
    m_defaultGroupingModel = new RvToolGroupingModel(&owner);

    m_combinedGroupingModel = new RvCombinedProxyModel(&owner);
    m_combinedGroupingModel->addGroupingSourceModel(m_defaultGroupingModel);
    m_combinedGroupingModel->addGroupingSourceModel(m_groupingModel);

    m_combinedPaletteModel.addPaletteSourceModel(&m_defaultPalettesModel);
    m_combinedPaletteModel.addPaletteSourceModel(&m_userPalettesModel);
}

// Defined here, where ToolMachineStamp is a complete type, as deleting it through the smart
// pointer requires.
ToolStore::~ToolStore() = default;

// Call it once: afterwards the model pointers are null, and this function uses them without a
// check. The lookups and heldTools() do check, so they answer "nothing" while announce() runs and
// later.
void ToolStore::tearDown(const std::function<void()> &announce)
{
    // Taken out first, so nothing reads a half-destroyed model meanwhile.
    RvToolModel *model = std::exchange(m_model, nullptr);
    RvToolGroupingModel *groupingModel = std::exchange(m_groupingModel, nullptr);
    RvToolGroupingModel *defaultGroupingModel = std::exchange(m_defaultGroupingModel, nullptr);
    RvToolModel *templateModel = std::exchange(m_templateModel, nullptr);
    RvCombinedProxyModel *combinedGroupingModel = std::exchange(m_combinedGroupingModel, nullptr);

    // Listeners let go of their models here, while the old objects still exist.
    announce();

    // Cuts the outgoing signals, so the deletions below don't reach receivers through these
    // objects.
    for (QObject *object : std::initializer_list<QObject *> {model, templateModel, combinedGroupingModel})
        object->disconnect();
    for (RvToolGroupingModel *toolsets : {groupingModel, defaultGroupingModel}) {
        for (int row = 0; row < toolsets->numGroupings(); ++row) {
            if (RvToolGrouping *toolset = toolsets->getGroupingAt(row))
                toolset->disconnect();
        }
    }

    // The proxy goes before the two toolset models it reads from.
    delete combinedGroupingModel;
    delete model;
    delete templateModel;
    delete groupingModel;
    delete defaultGroupingModel;
}

std::optional<QJsonObject> ToolStore::readJsonObjectFile(
    const QString &path, const char *openFailure, const char *formatFailure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logTools) << openFailure << path;
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that doesn't parse gives a null document; valid JSON with an array at the top is
    // refused as well, since callers read keys.
    if (document.isNull() || !document.isObject()) {
        qCWarning(logTools) << formatFailure << path;
        return std::nullopt;
    }
    return document.object();
}

// Each part runs even when an earlier one failed, so a broken tool file doesn't keep the toolsets,
// templates or palettes from loading. The user palettes have no part in the result.
bool ToolStore::load()
{
    const bool toolsLoaded = loadToolsFromFolder(ToolPaths::toolFolder(), m_model);
    const bool groupingsLoaded = loadGroupingsFromFolder(ToolPaths::toolsetFolder(), m_groupingModel);
    const bool templatesLoaded = loadToolTemplates();
    m_userPalettesModel.loadUserPalettes(ToolPaths::userPalettesFolder());

    if (!toolsLoaded)
        qCWarning(logTools) << "Failed to load tools from" << ToolPaths::toolFolder();
    if (!groupingsLoaded)
        qCWarning(logTools) << "Failed to load groupings from" << ToolPaths::toolsetFolder();
    if (!templatesLoaded)
        qCWarning(logTools) << "Failed to load tool templates from QRC";
    return toolsLoaded && groupingsLoaded && templatesLoaded;
}

// The rows are filled directly and announced once at the end; a bad file
// stops the folder, keeping the tools read before it.
bool ToolStore::loadToolsFromFolder(const QString &folder, RvToolModel *model)
{
    if (!ensureDirectory(folder))
        return false;
    // The folder's content replaces the list, whereas loadGroupingsFromFolder() adds to what its
    // model holds.
    model->clear();
    for (const QString &path : jsonFilesIn(folder)) {
        const std::optional<QJsonObject> object = readJsonObjectFile(path, kOpenFailure, kFormatFailure);
        if (!object)
            return false;
        auto *tool = new RvTool(&m_owner);
        // Settings and machine are set before parsing, so fromJson() already runs with them in
        // place.
        adoptTool(tool);
        if (!tool->fromJson(*object)) {
            qCWarning(logTools) << "Failed to parse tool from file:" << path;
            delete tool;
            return false;
        }
        // Both containers must be filled together: one serves lookups by ID, the other keeps the
        // row order.
        model->toolsById.insert(tool->uniqueID(), tool);
        model->tools.append(tool);
    }
    model->announceReset();
    // Runs for the templates too, because loadToolTemplates() uses this function.
    m_ties.toolsReloaded();
    return true;
}

// A toolset that doesn't parse is skipped; a file that isn't JSON stops the
// folder; of two toolsets with one UUID the first read stays.
bool ToolStore::loadGroupingsFromFolder(const QString &folder, RvToolGroupingModel *model)
{
    if (!ensureDirectory(folder))
        return false;
    for (const QString &path : jsonFilesIn(folder)) {
        const std::optional<QJsonObject> object = readJsonObjectFile(path, kOpenFailure, kFormatFailure);
        if (!object)
            return false;
        RvToolGrouping *toolset = readGrouping(*object);
        if (!toolset) {
            qCWarning(logTools) << "Failed to parse grouping from file:" << path;
            continue;
        }
        // A refused toolset belongs to no model, so it is deleted here instead of lingering until
        // the owner goes.
        if (!model->addGrouping(toolset))
            delete toolset;
    }
    return true;
}

// The folder lies in the program's resources, so the check can only confirm that it exists.
bool ToolStore::loadToolTemplates()
{
    if (!ensureDirectory(kTemplatesFolder)) {
        qCWarning(logTools) << "Failed to check/create directory:" << kTemplatesFolder;
        return false;
    }
    return loadToolsFromFolder(kTemplatesFolder, m_templateModel);
}

bool ToolStore::ensureDirectory(const QString &path)
{
    if (isResourcePath(path)) {
        // Converted to a local path first, because QFileInfo understands ":/" but not "qrc:/".
        if (QFileInfo(rv::base::localPathFromUrlString(path)).isDir())
            return true;
        qCWarning(logTools) << "QRC resource path does not exist:" << path;
        return false;
    }
    // mkpath() also creates missing parent folders, as on a first start with no data folder at
    // all.
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return true;
    qCWarning(logTools) << "Failed to create directory:" << path;
    return false;
}

// Returns a toolset that is in no model yet, or null when the JSON doesn't parse; the caller adds
// it to a model or deletes it.
RvToolGrouping *ToolStore::readGrouping(const QJsonObject &object)
{
    auto *toolset = new RvToolGrouping(&m_owner);
    if (!toolset->fromJson(object)) {
        delete toolset;
        return nullptr;
    }
    // Adopted after parsing, unlike a single tool, because fromJson() is what creates these tools.
    for (RvTool *tool : toolset->toolModel()->getTools())
        adoptTool(tool);
    return toolset;
}

// Works before settings or a machine are known: stamp() then does nothing, and setSettings() and
// applyMachineContext() catch up later for the tools in the models.
void ToolStore::adoptTool(RvTool *tool)
{
    tool->setSettings(m_settings);
    stamp(tool);
}

// The tool is in no list yet; the caller puts it into one.
RvTool *ToolStore::makeNewTool()
{
    auto *tool = new RvTool(&m_owner);
    adoptTool(tool);
    return tool;
}

RvTool *ToolStore::adoptClone(const RvTool &source)
{
    // Owned by the library like a new tool until a toolset takes it; the main
    // list doesn't own its tools.
    RvTool *copy = source.clone().release();
    copy->setParent(&m_owner);
    // Gives the copy the current settings and machine instead of relying on those of the source.
    adoptTool(copy);
    return copy;
}

// Takes the tool over in either case: after false it has been deleted, and the caller must not
// touch its pointer again.
bool ToolStore::insertIntoMainList(RvTool *tool, const char *refusal)
{
    if (m_model->addTool(tool))
        return true;
    qCWarning(logTools) << refusal;
    delete tool;
    return false;
}

void ToolStore::keepEditCopy(RvTool *copy)
{
    // Copies deleted elsewhere have turned into null pointers; dropping them here keeps the list
    // from growing with each edit.
    m_editCopies.removeAll(QPointer<RvTool>());
    m_editCopies.append(copy);
}

// Only ends the tracking and leaves the copy alive. False means it wasn't tracked.
bool ToolStore::forgetEditCopy(RvTool *copy)
{
    const qsizetype row = m_editCopies.indexOf(copy);
    if (row < 0)
        return false;
    m_editCopies.removeAt(row);
    return true;
}

settings::JSettings *ToolStore::settings() const
{
    return m_settings;
}

settings::VersionManager *ToolStore::versionManager() const
{
    return m_versionManager;
}

void ToolStore::setVersionManager(settings::VersionManager *versionManager)
{
    m_versionManager = versionManager;
}

// Kept for tools made later and handed to those already in the models.
void ToolStore::setSettings(settings::JSettings *settings)
{
    m_settings = settings;
    for (RvTool *tool : heldTools())
        tool->setSettings(settings);
}

// Null while the version manager or its configuration manager is missing. The shared pointer keeps
// the description alive for the caller even if another one becomes current.
std::shared_ptr<const settings::PlotterConfig> ToolStore::currentMachine() const
{
    if (!m_versionManager || !m_versionManager->plotterConfigManager())
        return nullptr;
    return m_versionManager->plotterConfigManager()->currentConfig();
}

void ToolStore::stamp(RvTool *tool)
{
    const std::shared_ptr<const settings::PlotterConfig> machine = currentMachine();
    // Null tools are expected: applyMachineContext() passes edit copies that may have been
    // deleted. Without a machine the tool keeps its earlier stamp.
    if (!tool || !machine)
        return;
    m_machineStamp->stamp(*tool, *machine);
}

void ToolStore::applyMachineContext()
{
    // Must come first: the geometry is cached by machine type, so an edited description of the
    // same machine would otherwise stamp the old values.
    m_machineStamp->forgetGeometry();
    for (RvTool *tool : heldTools())
        stamp(tool);
    // Edit copies sit in no model, so heldTools() doesn't return them.
    for (const QPointer<RvTool> &copy : std::as_const(m_editCopies))
        stamp(copy);
    // Comes last, so listeners find every tool stamped already.
    m_ties.machineContextApplied();
}

// Returns false in every case, so a save can end in "saved || reportFailure(...)" and report only
// when it failed.
bool ToolStore::reportFailure(const QString &operation, const QString &errorMessage)
{
    qCWarning(logTools).noquote() << operation + QStringLiteral(": ") + errorMessage;
    m_ties.failed(operation, errorMessage);
    return false;
}

bool ToolStore::saveToolFile(RvTool &tool, const QString &operation)
{
    QString error;
    return tool.saveJsonToFile(tool.fileName(), &error) || reportFailure(operation, error);
}

bool ToolStore::saveToolsetFile(RvToolGrouping &toolset, const QString &operation)
{
    QString error;
    return toolset.saveToFile(&error) || reportFailure(operation, error);
}

// Goes on after a failure, so one unwritable file doesn't keep the rest from being saved. All
// errors end up in a single report, one per line, and errorString is written only when something
// failed.
bool ToolStore::saveAllToDisk(QString *errorString)
{
    QStringList failures;
    const auto note = [&failures](bool saved, const QString &error) {
        if (!saved)
            failures.append(error);
    };
    for (RvTool *tool : m_model->getTools()) {
        // Unchanged tools are skipped, while the toolsets below are written each time.
        if (!tool || !tool->isEdited())
            continue;
        QString error;
        // note() takes the error by reference, so it sees the text written by the save, whichever
        // argument is evaluated first.
        note(tool->saveJsonToFile(tool->fileName(), &error), error);
    }
    for (int row = 0; row < m_groupingModel->numGroupings(); ++row) {
        RvToolGrouping *toolset = m_groupingModel->getGroupingAt(row);
        if (!toolset)
            continue;
        // Set before saving, so the flag already holds when the toolset is written.
        toolset->setIsCustom(true);
        QString error;
        note(toolset->saveToFile(&error), error);
    }
    if (failures.isEmpty())
        return true;
    const QString message = failures.join(QLatin1Char('\n'));
    if (errorString)
        *errorString = message;
    return reportFailure(tr("Save Tool Library"), message);
}

// Collects the main list, the templates, then user and built-in toolsets into a new list, so
// callers may change the models while they go through it. Edit copies are not included.
QList<RvTool *> ToolStore::heldTools() const
{
    QList<RvTool *> tools;
    for (const RvToolModel *model : {m_model, m_templateModel}) {
        if (model)
            tools += model->getTools();
    }
    for (const RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        const int rows = model ? model->numGroupings() : 0;
        for (int row = 0; row < rows; ++row) {
            if (const RvToolGrouping *toolset = model->getGroupingAt(row))
                tools += toolset->toolModel()->getTools();
        }
    }
    return tools;
}

RvTool *ToolStore::mainListTool(const QString &toolID) const
{
    // Null after tearDown(), when a late lookup simply finds nothing.
    return m_model ? m_model->getToolByID(toolID) : nullptr;
}

// Toolsets are found by UUID value (any text form); user toolsets first.
RvToolGrouping *ToolStore::findGrouping(const QString &groupingID) const
{
    const QUuid uuid = QUuid::fromString(groupingID);
    for (RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        if (!model)
            continue;
        if (RvToolGrouping *toolset = model->getGroupingByID(uuid))
            return toolset;
    }
    return nullptr;
}

RvPaletteWrapper *ToolStore::findPalette(const QUuid &uuid) const
{
    return m_combinedPaletteModel.findPaletteByUuid(uuid);
}

// Called for every tool of a G-code job: no list is built on the way.
RvTool *ToolStore::findToolInAnyGrouping(const QString &id) const
{
    // User toolsets come first, so their tool is returned when a built-in toolset holds the same
    // ID.
    for (const RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        const int rows = model ? model->numGroupings() : 0;
        for (int row = 0; row < rows; ++row) {
            const RvToolGrouping *toolset = model->getGroupingAt(row);
            if (RvTool *tool = toolset ? toolset->getToolByID(id) : nullptr)
                return tool;
        }
    }
    return nullptr;
}

// Reads the palettes by their row in the combined model, so it has to run while rows first to last
// are still there. Without settings, or with last below first, nothing happens.
void ToolStore::forgetRemovedPaletteChoices(int first, int last)
{
    if (!m_settings || last < first)
        return;
    // A local copy, so removing entries from the settings below doesn't disturb the loop over it.
    const QVariantMap lastChoices = m_settings->lastSelectedPaletteIDs();
    for (int row = first; row <= last; ++row) {
        const auto *palette = qobject_cast<RvPaletteWrapper *>(m_combinedPaletteModel.paletteAt(row));
        if (!palette)
            continue;
        // Text with braces; a stored choice matches only in exactly this form.
        const QString id = palette->uuid().toString();
        for (auto choice = lastChoices.cbegin(); choice != lastChoices.cend(); ++choice) {
            bool isNumber = false;
            const int machineType = choice.key().toInt(&isNumber);
            // Keys are machine types as text, such as "3"; others are left alone. The loop doesn't
            // stop at a match, because several machines may have chosen the same palette.
            if (isNumber && choice.value().toString() == id)
                m_settings->removeLastSelectedPaletteForID(machineType);
        }
    }
}

}  // namespace rv::tools
