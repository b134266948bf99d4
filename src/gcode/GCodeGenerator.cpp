#include "gcode/GCodeGenerator.h"

#include "gcode/MachineProfile.h"
#include "gcode/PhaseTimer.h"
#include "gcode/checker/LineChunks.h"
#include "gcodecore/svg/FetchAhead.h"
#include "settings/PlotterConfig.h"
#include "tools/LogCategories.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace rv::gcode {

namespace {

constexpr double kLeastDrawnDistance = 10.0;  // millimetres
constexpr std::size_t kCheckerChunkLines = 10'000;
// The flags of what a run left out come from their kinds' table.
constexpr std::uint16_t undrawnFlags()
{
    std::uint16_t flags = 0;
    for (const UndrawnKindInfo &kind : kUndrawnKinds)
        flags |= kind.flag;
    return flags;
}
constexpr std::uint16_t kRunFlags
    = MacroOutOfBounds | LittleDrawingContent | TravelLimitExceeded | undrawnFlags();

void warnVantor(const std::string &message)
{
    qCWarning(rv::tools::logVantor).noquote() << QString::fromStdString(message);
}

}  // namespace

GCodeGenerator::GCodeGenerator()
    : versionText(QCoreApplication::applicationVersion().toStdString())
    , outputFiles(warnVantor)
{ }

void GCodeGenerator::reset()
{
    state = rvsvgcore::GCodeState {};
    toolNumber = -1;
    toolInstalled = false;
    operations.clear();
    currentOperation = -1;
    currentOperationKey.clear();
    currentKeys.clear();
    allKeys.clear();
    mediaBox = MediaBox {};
    resultFlags &= static_cast<std::uint16_t>(~kRunFlags);
    errorText.clear();
    currentTool = nullptr;
    representativeShape = nullptr;
    previousGroupShape = nullptr;
    nextGroupShape = nullptr;
    totalTravelDistance = 0.0;
    clippedLength = 0.0;
    undrawn.clear();
    runDocumentFlags = 0;
    phaseTimes = PhaseTimes {};
}

void GCodeGenerator::noteUndrawn(UndrawnKind kind, std::string detail)
{
    const auto later = std::find_if(undrawn.begin(), undrawn.end(),
        [kind](const UndrawnNote &note) { return static_cast<int>(note.kind) >= static_cast<int>(kind); });
    if (later != undrawn.end() && later->kind == kind)
        later->detail = std::move(detail);
    else
        undrawn.insert(later, {kind, std::move(detail)});
    resultFlags |= undrawnKindInfo(kind).flag;
}

std::optional<UndrawnNote> GCodeGenerator::marginCutNote(double length)
{
    if (length < kLeastCutLength)
        return std::nullopt;
    return UndrawnNote {UndrawnKind::MarginCut, tenthsOfMillimetre(length)};
}

int GCodeGenerator::run()
{
    cancelRequested = false;
    if (!document)
        return kNotRun;
    if (!outputFiles.openMain(settings.outputPath)) {
        errorText = outputFiles.failure();
        return kNotRun;
    }
    if (!toolLibrary)
        return abandonRun(kNotRun);

    rotaryDegrees = rv::settings::machineFacts(settings.machineType).drawsOnRotaryAxes;
    rotaryWrap = rotaryDegrees;
    outputFiles.splitMode = settings.splitByToolset;
    if (settings.splitByToolset)
        outputFiles.splitFolder = settings.splitFolder;
    startChecker();
    startRunEstimate();
    computeArtworkBounds();
    writeHeader();

    assignToolsToShapes();
    if (cancelRequested)
        return abandonRun(stoppedResult());
    if (settings.sortByY)
        sortShapesByHeight();
    if (generateGCode() == kCancelled)
        return abandonRun(stoppedResult());
    if (std::optional<UndrawnNote> cut = marginCutNote(clippedLength))
        noteUndrawn(cut->kind, std::move(cut->detail));
    if (std::optional<UndrawnNote> unlisted
        = unlistedKeysNote(shapes, settings.groupingMode, keyOrder ? &*keyOrder : nullptr))
        noteUndrawn(unlisted->kind, std::move(unlisted->detail));
    for (UndrawnNote &note : undrawnInDocument(*document))
        noteUndrawn(note.kind, std::move(note.detail));
    runDocumentFlags = document->flags;
    if (!missingGlyphs.empty())
        noteUndrawn(UndrawnKind::MissingGlyphs, missingGlyphsDetail(missingGlyphs));
    if (!skippedText.empty())
        noteUndrawn(UndrawnKind::SkippedText, skippedTextDetail(skippedText));
    // A program without one drawing move must not take the place of a good one.
    if (drawnDistance() <= 0.0)
        return abandonRun(kNothingToDraw);

    checkDrawingContent();
    if (!finishChecker())
        return abandonRun(kNotRun);
    writeFooter();
    finishRunEstimate();
    writeSummaryBlocks();
    // A cancel that came after the last group still holds: the text may have stopped short.
    if (cancelRequested)
        return abandonRun(stoppedResult());
    // Looked for before the commit, which replaces the files and forgets this run's names.
    const std::vector<std::string> earlierToolFiles = outputFiles.earlierSplitFiles();
    const std::vector<std::string> othersReplaced = outputFiles.replacedSplitFilesOfOthers();
    if (!outputFiles.commitAll()) {
        errorText = outputFiles.failure();
        return kNotRun;
    }
    // Never deleted: they may be the user's only copy of an earlier program.
    if (!earlierToolFiles.empty())
        noteUndrawn(UndrawnKind::EarlierToolFiles, namesDetail(earlierToolFiles));
    if (!othersReplaced.empty())
        noteUndrawn(UndrawnKind::ReplacedToolFiles, namesDetail(othersReplaced));
    return kDone;
}

void GCodeGenerator::writeOutput(std::string_view text, const std::vector<std::string> &keys)
{
    outputFiles.write(text, keys);
    // A failed write ends the run at once, through the flag the long loops poll:
    // the rest of the program could not reach the disk either.
    if (outputFiles.hasFailed())
        cancelRequested = true;
}

int GCodeGenerator::stoppedResult()
{
    finishQueuedOutput();
    if (!outputFiles.hasFailed())
        return kCancelled;
    errorText = outputFiles.failure();
    return kNotRun;
}

void GCodeGenerator::emitText(std::string_view text, const std::vector<std::string> &keys)
{
    if (!checker) {
        writeOutput(text, keys);
        feedRunEstimate(text);
        return;
    }
    // While the workers have text queued, what follows must queue behind it.
    if (m_checkWorker.running()) {
        m_checkWorker.pushCopy(text, keys);
        return;
    }
    checkText(text, nullptr, keys, CheckedTo::Files);
}

void GCodeGenerator::checkText(std::string_view text, const rvsvgcore::WrittenLines *lines,
    const std::vector<std::string> &keys, CheckedTo to)
{
    const GCodeChecker::WrittenLineSink estimateLine
        = [this](std::string_view line, const GCodeBlock *block) { feedRunEstimateLine(line, block); };
    // Bounded pieces keep the checker's working text small; each filtered piece is one write.
    // A cancelled run is abandoned, so the rest of its text is not worth checking.
    for (const std::string_view chunk : splitAfterLineFeeds(text, kCheckerChunkLines)) {
        if (cancelRequested)
            return;
        m_checkedText.clear();
        {
            // The estimate takes each line with the words the checker already read from it.
            const PhaseTimer timer(phaseTimes.checker);
            checker->process(chunk, m_checkedText, estimateLine,
                lines ? GCodeChecker::Record {lines, static_cast<std::size_t>(chunk.data() - text.data())}
                      : GCodeChecker::Record {});
        }
        // Handing on swaps in a buffer the writer is done with: no new pages per piece.
        if (to == CheckedTo::WriteWorker)
            m_writeWorker.push(m_checkedText, keys);
        else
            writeOutput(m_checkedText, keys);
    }
}

void GCodeGenerator::handOverPassText(std::string &text, rvsvgcore::WrittenLines &lines)
{
    if (checker && useWorkerThreads) {
        m_checkWorker.push(text, lines, currentKeys);
        return;
    }
    if (checker)
        checkText(text, &lines, currentKeys, CheckedTo::Files);
    else
        emitText(text, currentKeys);
    text.clear();
    lines.clear();
}

void GCodeGenerator::finishQueuedOutput()
{
    // A check that failed still lets the writer end before the failure goes on.
    try {
        m_checkWorker.stop();
    } catch (...) {
        m_writeWorker.stop();
        throw;
    }
    m_writeWorker.stop();
}

void GCodeGenerator::startChecker()
{
    finishQueuedOutput();
    checker.reset();
    checker.emplace(machineProfileForType(settings.machineType), GCodeCheckerOptions {false});
}

bool GCodeGenerator::finishChecker()
{
    finishQueuedOutput();
    if (!checker)
        return true;
    GCodeCheckReport report;
    {
        const PhaseTimer timer(phaseTimes.checker);
        report = checker->finish();
    }
    checker.reset();
    // Moves past the travel are the run's flag; any other error means the
    // machine would refuse or misread the program.
    const auto failure = std::find_if(report.diagnostics.begin(), report.diagnostics.end(),
        [](const GCodeDiagnostic &d) { return d.severity == kGCodeError && d.ruleId != kBoundsRuleId; });
    if (failure != report.diagnostics.end()) {
        errorText = "The generated G-code fails its check at line " + std::to_string(failure->line) + ": "
            + failure->message;
        return false;
    }
    if (report.emittedMotionLines == 0)
        resultFlags |= LittleDrawingContent;
    if (report.boundsViolations == 0)
        return true;
    resultFlags |= TravelLimitExceeded;
    const auto bounds = std::find_if(report.diagnostics.begin(), report.diagnostics.end(),
        [](const GCodeDiagnostic &d) { return d.ruleId == kBoundsRuleId; });
    errorText = bounds == report.diagnostics.end() ? std::string() : bounds->message;
    return true;
}

void GCodeGenerator::computeArtworkBounds()
{
    mediaBox = mediaBoxFor(settings);
}

MediaBox GCodeGenerator::mediaBoxFor(const GenerationSettings &s)
{
    const bool quarterTurned = s.rotation == -90 || s.rotation == -270;
    const float extentX = s.artworkScale * (quarterTurned ? s.documentHeight : s.documentWidth);
    const float extentY = s.artworkScale * (quarterTurned ? s.documentWidth : s.documentHeight);

    const MediaBox printable {
        s.leftMargin, s.paperWidth - s.rightMargin, s.paperHeight - s.topMargin, s.bottomMargin};
    if (!s.useDocumentBounds)
        return printable;
    const float cx = s.placementCentre.x + s.svgXoffset;
    const float cy = s.placementCentre.y + s.svgYoffset;
    MediaBox box;
    box.left = std::max(cx - extentX / 2, printable.left);
    box.right = std::min(cx + extentX / 2, printable.right);
    box.top = std::min(cy + extentY / 2, printable.top);
    box.bottom = std::max(cy - extentY / 2, printable.bottom);
    return box;
}

void GCodeGenerator::setDocument(std::shared_ptr<rvsvgcore::NSVGimage> image)
{
    if (document && document != image)
        shapes.clear();
    document = std::move(image);
}

void GCodeGenerator::takeDocument(std::shared_ptr<rvsvgcore::NSVGimage> image)
{
    shapes.clear();
    rvsvgcore::FetchAhead fetch;
    for (rvsvgcore::NSVGshape *shape = image ? image->shapes : nullptr; shape; shape = shape->next) {
        fetch.past(shape);
        shapes.push_back(shape);
    }
    document = std::move(image);
}

// Nothing of a run that did not finish may stand at the output paths.
int GCodeGenerator::abandonRun(int result)
{
    finishQueuedOutput();
    outputFiles.discardAll();
    runEstimator.reset();
    runEstimatePending.clear();
    return result;
}

double GCodeGenerator::drawnDistance() const
{
    double drawn = 0.0;
    for (const OperationRecord &operation : operations)
        drawn += operation.drawnDistance;
    return drawn;
}

void GCodeGenerator::checkDrawingContent()
{
    if (operations.empty() || drawnDistance() < kLeastDrawnDistance)
        resultFlags |= LittleDrawingContent;
}

}  // namespace rv::gcode
