/*
 * Turns an SVG drawing into G-code the way the application does, with the user's folders emptied
 * first. The constructor prepares settings, machine and tool library, a load call fills the
 * document, and generate builds a settings record from both and hands it to the generator.
 * Building the record also assigns the drawing's stroke colours to the selected toolset's tools,
 * so load the document before generate. The generator gets raw pointers to the library and to the
 * document's shapes, both of which stay owned here.
 */
#include "GenerationDriver.h"

#include "base/NativePath.h"
#include "gcodecore/svg/DocumentParse.h"
#include "settings/PlotterVersion.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <filesystem>

namespace rv::test {

namespace {

// Takes only the *.json files lying directly in the folder; subfolders are not entered.
void copyFixtures(const QString &fixtureFolder, const QString &targetFolder)
{
    QDir().mkpath(targetFolder);
    for (const QFileInfo &file : QDir(fixtureFolder).entryInfoList({QStringLiteral("*.json")}, QDir::Files))
        QFile::copy(file.filePath(), targetFolder + QLatin1Char('/') + file.fileName());
}

// The colour key of a shape: its stroke colour as six upper-case hex digits.
std::int32_t colorKey(const rvsvgcore::NSVGshape *shape)
{
    // Dropping the top byte keeps the key non-negative and makes strokes that differ only in alpha
    // share a key: 0xFF0000FF and 0x800000FF both give 0x0000FF.
    return static_cast<std::int32_t>(shape->stroke.color & 0xFFFFFFu);
}

// Pads to six digits, so 0x00FF00 becomes "00FF00". Assignments are stored and looked up under
// this text, so both sides must build it here.
QString keyText(std::int32_t key)
{
    return QStringLiteral("%1").arg(key, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

GenerationDriver::GenerationDriver(int machineType, const QString &toolsetFixtures)
    : m_machineType(machineType)
{
    // Erases whatever folders ToolPaths names, so the process must have pointed them at throwaway
    // locations before a driver is built.
    QDir(rv::tools::ToolPaths::appDataFolder()).removeRecursively();
    QDir(rv::tools::ToolPaths::toolsetFolder()).removeRecursively();
    settings.clear();
    versionManager.setSelectedMachine(rv::settings::Machine::MachineID(machineType));
    if (!toolsetFixtures.isEmpty())
        copyFixtures(toolsetFixtures, rv::tools::ToolPaths::toolsetFolder());

    library = std::make_unique<rv::tools::RvToolLibrary>();
    library->setVersionManager(&versionManager);
    library->setSettings(&settings);
    library->loadMachineDefaults(machineType);
    // Fixtures are looked for among the user's toolsets, otherwise the machine's built-in ones are
    // used. When the chosen model is empty, no toolset is selected here.
    rv::tools::RvToolGroupingModel *toolsets
        = toolsetFixtures.isEmpty() ? library->defaultGroupingModel() : library->groupingModel();
    if (toolsets->numGroupings() > 0)
        library->setSelectedGroupingID(toolsets->getGroupingAt(0)->uuid().toString());
}

bool GenerationDriver::loadSvgText(std::string text)
{
    // The shared pointer takes over the parsed image together with the function that frees it. A
    // failed parse leaves the document null, so the earlier drawing is gone too.
    document.reset(rvsvgcore::parseDocumentText(std::move(text)).image.release(), rvsvgcore::nsvgDelete);
    return document != nullptr;
}

// Unlike a failed parse, a file that can't be opened leaves the current document in place.
bool GenerationDriver::loadSvgFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadSvgText(file.readAll().toStdString());
}

gcode::GenerationSettings GenerationDriver::makeSettings(const std::string &outputPath)
{
    gcode::GenerationSettings s(m_machineType);
    // The constructor picks the machine's configuration but leaves this field at 2 for any type,
    // so it has to be set separately.
    s.machineType = m_machineType;
    s.curveTolerance = gcode::GenerationSettings::curveToleranceFor(s.precision);
    // Zero quarter turns is a rotation of -180 degrees, not 0.
    s.setRotation(gcode::GenerationSettings::rotationFromQuarterTurns(0));
    s.setUseCurves(true);
    // Paper and margins come from the user's settings, as the document controller takes them.
    s.paperWidth = settings.paperX();
    s.paperHeight = settings.paperY();
    s.leftMargin = settings.xMargin();
    s.rightMargin = settings.xMarginRight();
    s.topMargin = settings.yMargin();
    s.bottomMargin = settings.yMarginBottom();
    s.paperXmax = settings.paperXmax();
    s.paperYmax = settings.paperYmax();
    if (document) {
        s.setDocumentSize(document->width, document->height);
        // A new record holds the largest float as its centre. With scale 1, a 100 by 50 document
        // gets (50, 25).
        if (!s.auxPosition.present)
            s.placementCentre = {s.artworkScale * document->width / 2, s.artworkScale * document->height / 2};
    }
    const rv::tools::RvToolGrouping *toolset = library->getSelectedGrouping();
    s.toolsetName = toolset && !toolset->name().isEmpty() ? toolset->name().toStdString() : "Ungrouped Tools";
    s.firmwareVersion = rv::settings::minimumProvisioningFirmwareVersion().toStdString();
    s.toolGroups = assignPens();
    s.outputPath = outputPath;
    // Made absolute first because a bare name such as "out.gcode" has an empty parent path.
    s.splitFolder = std::filesystem::absolute(outputPath).parent_path().string();
    // Must follow the paper and margin assignments, from which the drawable size is computed.
    s.updateDrawableSize();
    return s;
}

int GenerationDriver::generate(
    const std::string &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust)
{
    generator.reset();
    generator.settings = makeSettings(outputPath);
    // Runs last, so it can override any field. If it changes paper or margins, it must call
    // updateDrawableSize again.
    if (adjust)
        adjust(generator.settings);
    generator.toolLibrary = library.get();
    generator.setDocument(document);
    generator.shapes.clear();
    for (rvsvgcore::NSVGshape *shape = document ? document->shapes : nullptr; shape; shape = shape->next)
        generator.shapes.push_back(shape);
    return generator.run();
}

int GenerationDriver::generate(
    const QString &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust)
{
    const std::optional<std::string> path = rv::base::nativePath(outputPath);
    if (path)
        return generate(*path, adjust);
    // The reset comes before the error text, which it could otherwise wipe, and keeps an earlier
    // run's results from passing for this one's.
    generator.reset();
    generator.errorText = rv::base::unrepresentableNameMessage(outputPath).toStdString();
    return gcode::GCodeGenerator::kNotRun;
}

// Looks at the stroke colour of each shape, visible or not. If red and blue share a tool and green
// has its own, drawn in the order red, green, blue, the result is pen 1 with red and blue and pen
// 2 with green.
std::vector<gcode::ToolGroup> GenerationDriver::assignPens()
{
    std::vector<std::int32_t> keys;
    for (const rvsvgcore::NSVGshape *shape = document ? document->shapes : nullptr; shape;
         shape = shape->next) {
        if (std::find(keys.begin(), keys.end(), colorKey(shape)) == keys.end())
            keys.push_back(colorKey(shape));
    }
    QStringList keyTexts;
    for (std::int32_t key : keys)
        keyTexts << keyText(key);
    QVariantList tools;
    if (rv::tools::RvToolGrouping *toolset = library->getSelectedGrouping()) {
        for (rv::tools::RvTool *tool : toolset->toolModel()->getTools())
            tools.append(QVariant::fromValue(tool));
    }
    rv::tools::RvToolAssignmentManager *manager = library->toolAssignmentManager();
    manager->autoAssignTools(keyTexts, tools, true);

    std::vector<gcode::ToolGroup> pens;
    std::vector<QUuid> penTools;
    for (std::int32_t key : keys) {
        const QUuid tool = manager->getToolAssignment(keyText(key));
        // A colour without a tool gets no pen and uses up no pen number.
        if (tool.isNull())
            continue;
        // penTools and pens grow together, so a tool's index in one is its pen's index in the
        // other.
        const auto found = std::find(penTools.begin(), penTools.end(), tool);
        if (found != penTools.end()) {
            pens[static_cast<std::size_t>(found - penTools.begin())].keys.push_back(key);
            continue;
        }
        penTools.push_back(tool);
        pens.push_back({{key}, static_cast<std::int32_t>(pens.size() + 1)});
    }
    return pens;
}

}  // namespace rv::test
