/*
 * Builds a blank-state setup of settings, tool library, profiles and generator, then turns SVG
 * text into generation runs. The constructor wires the parts in a fixed order, loading an SVG
 * hands the parsed document to the generator and collects its colour keys, and job() gathers it
 * all into one GenerationJob. Both generate() overloads and makeSettings() go through job(), so
 * each such call repeats the automatic tool assignment.
 */
#include "StandaloneGeneration.h"

#include "gcodecore/svg/DocumentParse.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

namespace rv::test {

namespace {

// QFile::copy does not overwrite an existing file, so fixtures win only because the constructor
// removes the target folder first.
void copyFixtures(const QString &fixtureFolder, const QString &targetFolder)
{
    QDir().mkpath(targetFolder);
    for (const QFileInfo &file : QDir(fixtureFolder).entryInfoList({QStringLiteral("*.json")}, QDir::Files))
        QFile::copy(file.filePath(), targetFolder + QLatin1Char('/') + file.fileName());
}

}  // namespace

// Constructing an instance deletes both ToolPaths folders with all their contents, so toolsets
// saved there earlier play no part. This has to happen before the fixtures are copied and the
// library loads.
StandaloneGeneration::StandaloneGeneration(int machineType, const QString &toolsetFixtures)
    : m_machineType(machineType)
{
    QDir(rv::tools::ToolPaths::appDataFolder()).removeRecursively();
    QDir(rv::tools::ToolPaths::toolsetFolder()).removeRecursively();
    settings.clear();
    versionManager.setVisibilityLevel(0);
    versionManager.setSettings(&settings);
    versionManager.setSelectedMachine(rv::settings::Machine::MachineID(machineType));
    if (!toolsetFixtures.isEmpty())
        copyFixtures(toolsetFixtures, rv::tools::ToolPaths::toolsetFolder());

    library = std::make_unique<rv::tools::RvToolLibrary>();
    library->setVersionManager(&versionManager);
    library->setSettings(&settings);
    library->ensureCustomToolsGrouping();
    library->loadMachineDefaults(machineType);
    profiles.setSettings(&settings);
    profiles.setVersionManager(&versionManager);
    profiles.loadProfiles();
    profiles.setMachineType(machineType);
    rv::tools::RvToolGroupingModel *toolsets
        = toolsetFixtures.isEmpty() ? library->defaultGroupingModel() : library->groupingModel();
    // With no groupings there is no first entry to read, so the selection stays as it was.
    if (toolsets->numGroupings() > 0)
        library->setSelectedGroupingID(toolsets->getGroupingAt(0)->uuid().toString());
    // The generator gets plain pointers to objects owned here, so it must not be run after this
    // instance is gone.
    generator.toolLibrary = library.get();
    generator.colorMap = &colorMap;
}

bool StandaloneGeneration::loadSvgText(std::string text)
{
    // The shared pointer takes over the parsed image and frees it with nsvgDelete. If the parser
    // gave no image, document becomes null and the function returns false.
    document.reset(rvsvgcore::parseDocumentText(std::move(text)).image.release(), rvsvgcore::nsvgDelete);
    generator.takeDocument(document);
    // The colour keys in order of first appearance, read while the generator's
    // shapes are still in document order (a run sorts them).
    m_documentKeys.clear();
    const std::vector<rvsvgcore::NSVGshape *> &shapes = generator.shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        gcode::prefetchShapeAhead(shapes, i);
        // The mask drops the top byte, so 0xFF0000FF and 0x800000FF both give the key 0x0000FF and
        // count as one colour.
        const auto key = static_cast<std::int32_t>(shapes[i]->stroke.color & 0xFFFFFFu);
        if (std::find(m_documentKeys.begin(), m_documentKeys.end(), key) == m_documentKeys.end())
            m_documentKeys.push_back(key);
    }
    return document != nullptr;
}

bool StandaloneGeneration::loadSvgFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadSvgText(file.readAll().toStdString());
}

gcode::GenerationJob StandaloneGeneration::job(const QString &outputFile)
{
    gcode::GenerationJob job;
    job.machine = m_machineType;
    job.settings = &settings;
    job.versionManager = &versionManager;
    job.toolLibrary = library.get();
    job.grouping = rv::tools::RvToolAssignmentManager::Colors;
    job.keys = assignKeys();
    // assignKeys() has already run, so tools are still assigned by first appearance; keyOrder
    // replaces only the key list the job carries.
    if (keyOrder)
        job.keys = *keyOrder;
    job.outputFile = outputFile;
    if (document) {
        job.documentWidth = document->width;
        job.documentHeight = document->height;
    }
    // Uses the document size, so it must follow the block above; without a drawing the job's
    // initial width and height are used.
    job.placementCentre = gcode::unmovedPlacementCentre(&settings, job.documentWidth, job.documentHeight);
    job.missingGlyphs = missingGlyphs;
    return job;
}

gcode::GenerationOutcome StandaloneGeneration::generate(const QString &outputFile)
{
    return gcode::runGeneration(generator, job(outputFile));
}

gcode::GenerationSettings StandaloneGeneration::makeSettings(const std::string &outputPath)
{
    const gcode::GenerationJob j = job(QString::fromStdString(outputPath));
    gcode::GenerationSettings s = gcode::generationSettingsFor(j);
    s.toolGroups = gcode::toolGroupsFor(j);
    return s;
}

int StandaloneGeneration::generate(
    const std::string &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust)
{
    gcode::prepareGeneration(generator, job(QString::fromStdString(outputPath)));
    // The change has to come after prepareGeneration, which fills generator.settings, and before
    // run() reads them.
    if (adjust)
        adjust(generator.settings);
    return generator.run();
}

std::vector<std::int32_t> StandaloneGeneration::assignKeys()
{
    rv::tools::RvToolAssignmentManager *manager = library->toolAssignmentManager();
    QStringList keyTexts;
    for (std::int32_t key : m_documentKeys)
        keyTexts << manager->keyText(rv::tools::RvToolAssignmentManager::Colors, key);
    QVariantList tools;
    for (rv::tools::RvTool *tool : library->fillToolsInOrder())
        tools.append(QVariant::fromValue(tool));
    manager->autoAssignTools(keyTexts, tools, false);
    return m_documentKeys;
}

}  // namespace rv::test
