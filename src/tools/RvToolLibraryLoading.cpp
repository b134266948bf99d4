// Loading the user's tools, toolsets, templates and palettes at
// construction, and saving tools and toolsets.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

namespace {

// Fills the library from its folders and built-in resources, and writes tools and toolsets back.
// The loaders turn JSON files into objects owned by the library, pass the tools through adoptTool
// for settings and machine context, and put the results in the matching model. Files are parsed
// through readJsonObjectFile, which logs what it can't read. Saving uses the writer of the tool or
// toolset itself, and a failure ends in reportFailure, which logs it and emits operationFailed.
const QString kTemplatesFolder = QStringLiteral(":/default_tools/templates");
const char *const kOpenFailure = "Failed to open file:";
const char *const kFormatFailure = "Invalid JSON format in file:";

// Qt names a resource ":/" as a file path and "qrc:/" as a URL. Both are read-only, so
// ensureDirectory checks such a folder but can't create it.
bool isResourcePath(const QString &path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:/"));
}

// Plain, visible "*.json" files in listing order; the pattern ignores case.
QStringList jsonFilesIn(const QString &folder)
{
    // Unsorted leaves the order to the directory listing, so which of two files with the same UUID
    // is read first isn't fixed.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.json")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList paths;
    for (const QFileInfo &entry : entries)
        paths.append(entry.filePath());
    return paths;
}

}  // namespace

// The two texts come from the caller, so the log describes the failure in its terms, followed by
// the path. An empty JSON object passes; a top-level array is refused.
std::optional<QJsonObject> RvToolLibrary::readJsonObjectFile(
    const QString &path, const char *openFailure, const char *formatFailure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logTools) << openFailure << path;
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull() || !document.isObject()) {
        qCWarning(logTools) << formatFailure << path;
        return std::nullopt;
    }
    return document.object();
}

// The three results are kept in variables because chaining the calls with && would skip the
// remaining folders after the first failure. Palette loading hands back nothing here, so it has no
// influence on the return value.
bool RvToolLibrary::loadLibrary()
{
    const bool toolsLoaded = loadToolsFromFolder(ToolPaths::toolFolder(), m_model);
    const bool groupingsLoaded = loadGroupingsFromFolder(groupingsPath(), m_groupingModel);
    const bool templatesLoaded = loadToolTemplates();
    m_userPalettesModel.loadUserPalettes(userPalettesPath());

    if (!toolsLoaded)
        qCWarning(logTools) << "Failed to load tools from" << ToolPaths::toolFolder();
    if (!groupingsLoaded)
        qCWarning(logTools) << "Failed to load groupings from" << groupingsPath();
    if (!templatesLoaded)
        qCWarning(logTools) << "Failed to load tool templates from QRC";

    connectPaletteRemovalHandlers();
    return toolsLoaded && groupingsLoaded && templatesLoaded;
}

// The rows are filled directly and announced once at the end; a bad file
// stops the folder, keeping the tools read before it.
bool RvToolLibrary::loadToolsFromFolder(const QString &folder, RvToolModel *model)
{
    if (!ensureDirectory(folder))
        return false;
    model->clear();
    for (const QString &path : jsonFilesIn(folder)) {
        const std::optional<QJsonObject> object = readJsonObjectFile(path, kOpenFailure, kFormatFailure);
        if (!object)
            return false;
        auto *tool = new RvTool(this);
        // Adopted before parsing here, whereas readGrouping adopts afterwards, because the tools
        // of a toolset don't exist until its JSON has been read.
        adoptTool(tool);
        if (!tool->fromJson(*object)) {
            qCWarning(logTools) << "Failed to parse tool from file:" << path;
            delete tool;
            return false;
        }
        // The ID is read after parsing, so the lookup uses the one from the file. The lookup and
        // the row list have to be filled together, as both describe the same tools.
        model->toolsById.insert(tool->uniqueID(), tool);
        model->tools.append(tool);
    }
    model->announceReset();
    emit modelChanged();
    return true;
}

// A toolset that doesn't parse is skipped; a file that isn't JSON stops the
// folder; of two toolsets with one UUID the first read stays.
bool RvToolLibrary::loadGroupingsFromFolder(const QString &folder, RvToolGroupingModel *model)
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
        // A refused toolset is still owned here and would otherwise live on as a child of the
        // library.
        if (!model->addGrouping(toolset))
            delete toolset;
    }
    return true;
}

// Templates go through the same loader as the user's tools, so loading them emits modelChanged
// too.
bool RvToolLibrary::loadToolTemplates()
{
    if (!ensureDirectory(kTemplatesFolder)) {
        qCWarning(logTools) << "Failed to check/create directory:" << kTemplatesFolder;
        return false;
    }
    return loadToolsFromFolder(kTemplatesFolder, m_templateModel);
}

// Makes sure that the folder exists on a true return. An ordinary path is created along with its
// missing parents.
bool RvToolLibrary::ensureDirectory(const QString &path)
{
    if (isResourcePath(path)) {
        // QFileInfo doesn't understand the "qrc:/" form, so the path is converted first.
        if (QFileInfo(rv::localPathFromUrlString(path)).isDir())
            return true;
        qCWarning(logTools) << "QRC resource path does not exist:" << path;
        return false;
    }
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return true;
    qCWarning(logTools) << "Failed to create directory:" << path;
    return false;
}

// Returns null if the JSON doesn't parse. A returned toolset is in no model yet, and the caller
// has to add it to one or delete it.
RvToolGrouping *RvToolLibrary::readGrouping(const QJsonObject &object)
{
    auto *toolset = new RvToolGrouping(this);
    if (!toolset->fromJson(object)) {
        delete toolset;
        return nullptr;
    }
    for (RvTool *tool : toolset->toolModel()->getTools())
        adoptTool(tool);
    return toolset;
}

// Without a current machine the tool gets just its settings; a later applyMachineContext stamps
// the tools the library holds by then.
void RvToolLibrary::adoptTool(RvTool *tool)
{
    tool->setSettings(m_settings);
    applyMachineContextToTool(tool);
}

QString RvToolLibrary::groupingsPath() const
{
    return ToolPaths::toolsetFolder();
}

QString RvToolLibrary::userPalettesPath() const
{
    return ToolPaths::userPalettesFolder();
}

// Has to run after the toolsets are loaded: before that the count is 0, and a user with toolsets
// on disk would get an extra one.
void RvToolLibrary::ensureCustomToolsGrouping()
{
    if (!m_settings || !m_settings->showSplashScreen() || m_groupingModel->numGroupings() > 0)
        return;
    if (!createNewGrouping(QStringLiteral("Custom tools")))
        qCWarning(logTools) << "Failed to create 'Custom tools' grouping";
}

// Writes no file; the toolset reaches the disk with the next saveToolsetFile or saveAllToDisk.
bool RvToolLibrary::createNewGrouping(const QString &name)
{
    if (!m_groupingModel) {
        qCWarning(logTools) << "Cannot create grouping: grouping model is null";
        return false;
    }
    auto *toolset = new RvToolGrouping(this);
    toolset->setIsCustom(true);
    toolset->setName(name);
    if (!m_groupingModel->addGrouping(toolset)) {
        qCWarning(logTools) << "Failed to add new grouping to model";
        delete toolset;
        return false;
    }
    emit groupingModelChanged();
    return true;
}

// The constant false lets a save read "saved || reportFailure(...)", which reports only a failure
// and still returns the outcome.
bool RvToolLibrary::reportFailure(const QString &operation, const QString &errorMessage)
{
    qCWarning(logTools).noquote() << operation + QStringLiteral(": ") + errorMessage;
    emit operationFailed(operation, errorMessage);
    return false;
}

// Writes whether or not the tool is edited; checking that flag is left to the caller, as
// saveToFile does.
bool RvToolLibrary::saveToolFile(RvTool &tool, const QString &operation)
{
    QString error;
    return tool.saveJsonToFile(tool.fileName(), &error) || reportFailure(operation, error);
}

bool RvToolLibrary::saveToolsetFile(RvToolGrouping &toolset, const QString &operation)
{
    QString error;
    return toolset.saveToFile(&error) || reportFailure(operation, error);
}

// False covers a null or unedited tool as well as a failed write, but only the failed write emits
// operationFailed.
bool RvToolLibrary::saveToFile(RvTool *tool)
{
    if (!tool || !tool->isEdited())
        return false;
    return saveToolFile(*tool, tr("Save Tool"));
}

// Carries on after a failed write, so one bad file doesn't keep the rest from being saved.
// Unedited tools are skipped, while toolsets are written regardless. Two failures among five items
// give one message of two lines and a single operationFailed.
bool RvToolLibrary::saveAllToDisk(QString *errorString)
{
    QStringList failures;
    const auto note = [&failures](bool saved, const QString &error) {
        if (!saved)
            failures.append(error);
    };
    for (RvTool *tool : m_model->getTools()) {
        if (!tool || !tool->isEdited())
            continue;
        QString error;
        // The tool's writer is called directly, since saveToolFile would emit operationFailed for
        // each failing item.
        note(tool->saveJsonToFile(tool->fileName(), &error), error);
    }
    for (int row = 0; row < m_groupingModel->numGroupings(); ++row) {
        RvToolGrouping *toolset = m_groupingModel->getGroupingAt(row);
        if (!toolset)
            continue;
        toolset->setIsCustom(true);
        QString error;
        note(toolset->saveToFile(&error), error);
    }
    if (failures.isEmpty())
        return true;
    const QString message = failures.join(QLatin1Char('\n'));
    // The output string is optional; the failure is logged and signalled with or without it.
    if (errorString)
        *errorString = message;
    return reportFailure(tr("Save Tool Library"), message);
}
