#pragma once

#include "gcode/GenerationSettings.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace rv::settings {
class JSettings;
class VersionManager;
}  // namespace rv::settings
namespace rv::tools {
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::gcode {

class GCodeGenerator;

// One generation: the document the generator holds, drawn with the library's
// tools and assignments, under the user's settings, on a machine. The window
// and the command-line driver both run it through runGeneration, so both make
// the same program from the same inputs.
struct GenerationJob
{
    int machine = 0;  // MachineID
    // The user's settings; none leaves the record's own values.
    const rv::settings::JSettings *settings = nullptr;
    // The machine's standard paper sizes, for the media size's name.
    const rv::settings::VersionManager *versionManager = nullptr;
    rv::tools::RvToolLibrary *toolLibrary = nullptr;
    int grouping = 0;
    // The keys of the grouping in the user's order: colours as 24-bit RGB,
    // layer or group numbers.
    std::vector<std::int32_t> keys;
    QString inputFile;
    QString outputFile;
    // The loaded document as placed on the page.
    float documentWidth = 0.0f;
    float documentHeight = 0.0f;
    bool textDocument = false;
    QPointF placementCentre;
    bool placementCentreFlag = false;
    std::uint32_t renderSeed = 0;
    // What the document's text render drew with a font's missing glyph, one text per font.
    std::vector<std::string> missingGlyphs;
    // The text render's words for text it left out.
    std::vector<std::string> skippedText;
};

enum class GenerationResult {
    Done,
    Cancelled,
    // The run wrote nothing: no key had a tool, or all of it lay in the margins.
    NothingToDraw,
    // The run failed; nothing stands at the output path.
    Failed,
    // The output path can't be written under its name; nothing ran.
    NotStarted,
};

struct GenerationOutcome
{
    GenerationResult result = GenerationResult::NotStarted;
    // Why no program was written, as the window tells it; empty when done or cancelled.
    QString message;
    // The pens the keys were given.
    int toolCount = 0;
};

// The centre of the artwork on the page before the user moves it: the
// document at the settings' scale and quarter turns, its corner at the page's.
QPointF unmovedPlacementCentre(
    const rv::settings::JSettings *settings, float documentWidth, float documentHeight);
// The settings record of the job, the user's settings over the machine's defaults.
GenerationSettings generationSettingsFor(const GenerationJob &job);
// The pens of the keys: one per tool, numbered in order of first use.
std::vector<ToolGroup> toolGroupsFor(const GenerationJob &job);
// Resets the generator and installs the job's record, pens and keys, as a run
// or an export render reads them; returns the number of pens. What the
// generator holds across runs stays: the document and its shapes (see
// GCodeGenerator::takeDocument), the tool library the shapes' tools come from
// (the job's own in the window) and the colour map.
int prepareGeneration(GCodeGenerator &generator, const GenerationJob &job);
// Prepares and runs the job.
GenerationOutcome runGeneration(GCodeGenerator &generator, const GenerationJob &job);
// "G-code generation failed.": a failure without a reason of its own.
QString generationFailedMessage();

}  // namespace rv::gcode
