#pragma once

#include "base/UsableCores.h"
#include "gcode/GCodeOutputFiles.h"
#include "gcode/GenerationSettings.h"
#include "gcode/MachineMacros.h"
#include "gcode/MediaBox.h"
#include "gcode/OperationRecord.h"
#include "gcode/OutputWorker.h"
#include "gcode/ShapeGroup.h"
#include "gcode/UndrawnContent.h"
#include "gcode/checker/GCodeChecker.h"
#include "gcode/estimator/GCodeTimeEstimator.h"
#include "gcodecore/CancelPoll.h"
#include "gcodecore/gcode/GCodeLineWriters.h"
#include "gcodecore/gcode/ToolParams.h"
#include "gcodecore/gcode/ToolPass.h"
#include "gcodecore/paths/ShapeExtraction.h"
#include "gcodecore/svg/SvgImage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tools {
class ColorMap;
class IRvToolLibrary;
class RvPaletteWrapper;
class RvTool;
class RvToolAssignmentManager;
}  // namespace rv::tools

namespace rv::gcode {

// Turns the parsed document, the tool assignments and the settings into the
// main G-code program and its split files. Owned by value by the document
// controller, which runs it on the GUI thread through the one generation
// entry (GenerationJob.h), as the developer command does.
class GCodeGenerator
{
public:
    // Results of run().
    static constexpr int kDone = 0;
    static constexpr int kNotRun = 1;
    static constexpr int kCancelled = -2;
    // Not a single drawing move: nothing is written, a good file at the output path stays.
    static constexpr int kNothingToDraw = 2;

    GCodeGenerator();
    GCodeGenerator(const GCodeGenerator &) = delete;
    GCodeGenerator &operator=(const GCodeGenerator &) = delete;

    // Prepares a new run; inputs, settings and output files stay as they are.
    void reset();
    // 0 done (problems in resultFlags), 1 nothing to do or nothing writable,
    // 2 nothing to draw, -2 cancelled. Files at the output paths change only when it returns 0.
    // When an output could not be written, errorText says which and why.
    int run();
    // The single sink of every phase's text; `keys` name the split files it also goes to.
    // After a cancel it drops what is left: that run is abandoned anyway.
    // (Not named "emit": Qt's keyword macro would swallow it in every Qt source.)
    void emitText(std::string_view text, const std::vector<std::string> &keys);
    // The area the artwork may occupy on the machine, from the settings.
    void computeArtworkBounds();
    static MediaBox mediaBoxFor(const GenerationSettings &s);
    // The stroke length the margins would cut from what the last run drew, were the
    // artwork placed as `placed` says; no program is written.
    double marginCutAt(const GenerationSettings &placed);
    // The note of a cut that long, or none when it is too short to tell of.
    static std::optional<UndrawnNote> marginCutNote(double length);
    // A new checker for the settings' machine type (for a run: before the header);
    // from now on emitted text goes through it.
    void startChecker();
    // Finishes the checker and keeps what the run reports of it (for a run: after
    // the operations): no motion line written, and the first travel-limit message.
    // False when it found any other error, errorText then saying which and where.
    // The checker is gone afterwards, so the footer and summaries bypass it.
    bool finishChecker();
    // A different document drops the shapes taken from the one before.
    void setDocument(std::shared_ptr<rvsvgcore::NSVGimage> image);
    // The document with all of its shapes to draw, in document order.
    void takeDocument(std::shared_ptr<rvsvgcore::NSVGimage> image);

    // ---- Which tool draws what, in which order, and the operation loop ----
    // (ShapeGrouping.cpp, HiddenLineGrouping.cpp, OperationLoop.cpp)

    // "Group 7", the layer's name, or the colour's name from the colour map (UTF-8).
    std::string groupName(const rvsvgcore::NSVGshape *shape);
    // The UUID assigned to the shape under the settings' grouping; null when none.
    QUuid toolAssignmentForShape(
        rv::tools::RvToolAssignmentManager *manager, const rvsvgcore::NSVGshape *shape) const;
    // The pen that draws the shape, from the settings' tool groups; -1 when none.
    std::int32_t groupIndexOfShape(const rvsvgcore::NSVGshape *shape) const;
    // The name of the tool the manager's own strategy gives the shape, else its group name.
    std::string toolNameForShape(const rvsvgcore::NSVGshape *shape);
    // "base_suffix"; the base alone when the suffix is empty or equal to it.
    static std::string joinedKey(const std::string &base, const std::string &suffix);
    // Stable-sorts the shapes into operation order: the user's key order, or
    // with minimised tool changes the first row of each tool, then the key's row.
    void assignToolsToShapes();
    // Stable-sorts the shapes by the Y of their first point, smaller first.
    void sortShapesByHeight();
    // How many keys of the grouping, among the drawable shapes, the key order
    // does not hold ("4 colors"): such shapes get no pen. None when all are
    // held or there is no order. The window tells it before a run, from the
    // shapes and the key list it shows.
    static std::optional<UndrawnNote> unlistedKeysNote(const std::vector<rvsvgcore::NSVGshape *> &shapes,
        std::int32_t grouping, const std::vector<std::int32_t> *keyOrder);
    // Runs of equal keys; shapes without paths, tool or pen are passed over.
    // Empty when cancelled.
    std::vector<ShapeGroup> groupShapesLegacy();
    // The pieces hidden-line removal left, one group per pen in ascending pen
    // order; empty when cancelled.
    std::vector<PenGroup> groupExtraction(const std::vector<rvsvgcore::ExtractedPath> &pieces);
    // The shapes hidden-line removal takes: with paths, a known tool and a pen.
    bool drawsShape(const rvsvgcore::NSVGshape *shape);
    // Writes every group's tool pass: 0 done (or nothing to draw), -2 cancelled
    // (then the groups' text may stop short).
    std::int32_t generateGCode();
    // The machine side of a tool pass.
    rvsvgcore::ToolPassConfig toolPassConfig() const;
    // The current tool's motion, or the settings' heights and feeds without one.
    rvsvgcore::ToolParams toolParamsForPass() const;

    // The tool in the holder (owned by the tool library) and the shapes that
    // stand for the current, previous and next groups of the loop.
    rv::tools::RvTool *currentTool = nullptr;
    const rvsvgcore::NSVGshape *representativeShape = nullptr;
    const rvsvgcore::NSVGshape *previousGroupShape = nullptr;
    const rvsvgcore::NSVGshape *nextGroupShape = nullptr;

    GenerationSettings settings;
    rvsvgcore::GCodeState state;
    std::vector<OperationRecord> operations;
    std::int32_t currentOperation = -1;
    std::string currentOperationKey;
    std::string startTimeText;
    std::string versionText;
    std::shared_ptr<rvsvgcore::NSVGimage> document;
    std::vector<rvsvgcore::NSVGshape *> shapes;
    rv::tools::IRvToolLibrary *toolLibrary = nullptr;
    std::vector<std::string> currentKeys;
    std::vector<std::string> allKeys;
    MediaBox mediaBox;
    GCodeOutputFiles outputFiles;
    std::optional<GCodeChecker> checker;
    rv::tools::ColorMap *colorMap = nullptr;
    // The keys of the settings' grouping in the user's order; none: ordered by tool.
    std::optional<std::vector<std::int32_t>> keyOrder;
    const std::int32_t subdivisionCount = 18;
    std::uint16_t resultFlags = 0;
    std::string errorText;
    // Stroke length, in millimetres, that the clip to the drawable area cut away in the last run.
    double clippedLength = 0.0;
    // What the last run left out of the drawing, in the order of the kinds' table.
    std::vector<UndrawnNote> undrawn;
    // The notice bits (NSVGimageFlags) of the document the last run was of:
    // its text and bitmaps, which no run draws. The generator takes every
    // image shown since, so its document may be another one by now.
    std::uint8_t runDocumentFlags = 0;
    // Keeps the note (one per kind) and raises its kind's result flag.
    void noteUndrawn(UndrawnKind kind, std::string detail);
    // Input: what the document's text render drew with a font's missing glyph,
    // one text per font; a run over such a document notes it.
    std::vector<std::string> missingGlyphs;
    // Input: the text render's words for text it left out; a run notes them.
    std::vector<std::string> skippedText;
    bool rotaryDegrees = false;
    bool rotaryWrap = false;
    // May be set from another thread while run() works; polled inside the
    // long loops of every group, so a run stops within moments.
    rvsvgcore::CancelFlag cancelRequested {false};
    // The tool passes' text is checked and fed to the estimate on one worker
    // thread, then written on another, while the run produces what follows; a
    // group of at least `shapesPreparedAhead` shapes is also flattened, joined
    // and ordered on a helper thread ahead of the pass being written. The same
    // program, report and estimate either way. Off on a single core.
    bool useWorkerThreads = rv::base::usableCores() > 1;
    // Below this a group is not worth the memory: a worker thread's heap keeps the
    // tables it freed, where the run's own work cannot reuse them.
    std::size_t shapesPreparedAhead = 10'000;

    // ---- Tool changes, refills, header and footer ----
    // (ToolChange.cpp, Refill.cpp, ProgramHeader.cpp)

    // The current pen number and whether a tool went in during this run: the
    // first change of a run always holds and runs the machine's job-start macro.
    std::int32_t toolNumber = -1;
    bool toolInstalled = false;
    // The header's wall clock; tests pin it.
    std::function<std::time_t()> wallClock = [] { return std::time(nullptr); };

    // Lifts the pen, parks, pauses for the install, primes, runs the job-start
    // macro on the first change and refills when the tool asks for it.
    void writeToolChange();
    // Records the operation and writes its header comment.
    void beginOperation(std::string_view key, std::string_view name, std::string_view toolId,
        std::int32_t penNumber, const rv::tools::RvTool *tool, std::string_view label,
        std::string_view colorHex);
    static std::string operationComment(std::int32_t number, std::string_view toolName);
    // A plain Z move to the pen-up height of the current tool.
    std::string zMove() const;
    // The full pen-up sequence; the running state follows it.
    std::string penUpText(const rvsvgcore::Direction *direction = nullptr);
    // The machine's Z feed limit; 0 means none.
    double machineZFeedLimit() const;

    rvsvgcore::RefillPlan buildRefillPlan() const;
    // The refill right after a tool went in.
    void writeRefill();
    // One palette action of the current tool at the selected palette's wells.
    rvsvgcore::RefillAction resolveLocations(const std::function<QString()> &actionText, std::int32_t count,
        const std::function<QList<size_t>()> &locationNumbers, float z) const;

    void writeHeader();
    std::string headerLines() const;
    std::string mediaSizeLine() const;
    void writeFooter();

    // --- Time estimate and summary blocks ---
    // Reads the written main program back and gives every operation its estimated
    // time and the run its total travel; an unreadable file changes nothing.
    void estimateTimes(const std::string &path, int machineType);
    // The run's estimate is fed the main program's lines as they are written, so
    // the program is never read back: started with the checker, finished after
    // the footer, where it gives the times as estimateTimes would.
    void startRunEstimate();
    void feedRunEstimate(std::string_view text);
    // One whole written line, with the checker's block of it when it went out as read.
    void feedRunEstimateLine(std::string_view line, const GCodeBlock *block);
    void finishRunEstimate();
    // Every operation's time and the run's travel from an estimate.
    void storeEstimate(const TimeEstimate &estimate);
    std::optional<GCodeTimeEstimator> runEstimator;
    std::string runEstimatePending;  // a line not yet ended
    // A line's words for the estimate, kept from line to line (on the thread checking the text).
    std::vector<GCodeTimeEstimator::Word> runEstimateWords;
    // The statistics, settings and tool blocks, to the main file and every split file used.
    void writeSummaryBlocks();
    std::string writeStatistics() const;
    std::string writeSettingsBlock() const;
    std::string writeToolSettings() const;
    // "12.35 mm" for 12.345.
    static std::string formatMillimetres(double value);
    // How a tool slows down near the paper, or "off".
    static std::string softTouchdownText(const rvsvgcore::ToolParams &params);

    // XY distance of the last written program, rotary axes included, Z not.
    double totalTravelDistance = 0.0;
    // Wall-clock seconds of the last run spent in the checker and in the time estimate
    // (with worker threads, how long each was busy alongside the run).
    struct PhaseTimes
    {
        double checker = 0.0;
        double estimate = 0.0;
    };
    PhaseTimes phaseTimes;

private:
    struct PassPreparation;

    int abandonRun(int result);
    void writeOutput(std::string_view text, const std::vector<std::string> &keys);
    // Where checked text goes: straight to the files, or (on the checking worker) to the writing one.
    enum class CheckedTo { Files, WriteWorker };
    // Checks the text in bounded pieces, feeds the estimate and passes each checked
    // piece on; `lines` (may be null) records the text's moves.
    void checkText(std::string_view text, const rvsvgcore::WrittenLines *lines,
        const std::vector<std::string> &keys, CheckedTo to);
    // Takes a tool pass's text so far and its record, leaving both empty for the rest.
    void handOverPassText(std::string &text, rvsvgcore::WrittenLines &lines);
    // Waits for the text still queued to be checked and written: the checker's
    // state, the estimate and the output files are the run's own again after it.
    void finishQueuedOutput();
    // Why the run stopped early: a failed write (not run, with its message) or a cancel.
    int stoppedResult();
    double drawnDistance() const;
    void checkDrawingContent();

    // ---- Tool changes and refills: shared settings of the palette visits ----
    // The plain profile palette visits move with: no ramps, no soft touchdown.
    rvsvgcore::ToolParams paletteVisitProfile() const;
    // A tool pass's machine side, checked against the machine's whole travel.
    rvsvgcore::ToolPassConfig paletteVisitConfig() const;
    // The tool's Z feed under the machine's limit.
    double limitedZFeed() const;
    rv::tools::RvPaletteWrapper *selectedPalette() const;
    // The current tool's motion for a machine macro (zeros without a tool).
    MacroContext macroContext(std::int32_t *workOffsetFlag) const;

    rv::tools::RvTool *toolById(const QUuid &id) const;
    rv::tools::RvTool *toolOfShape(const rvsvgcore::NSVGshape *shape) const;
    // The shape's tool and grouping key, worked out once per kind of shape in `kinds`.
    const ShapeKind &kindOfShape(const rvsvgcore::NSVGshape *shape, ShapeKinds &kinds) const;
    std::int32_t drawShapeGroups(const PassPreparation &preparation);
    std::int32_t drawPenGroups(const PassPreparation &preparation);
    void openGroup(rv::tools::RvTool *tool, const std::string &outputKey);
    // Joins nearby ends, moves closed paths' starts and orders a group's paths.
    void preparePaths(rvsvgcore::ExtractionResult &paths, const PassPreparation &preparation) const;
    void writePass(const rvsvgcore::ExtractionResult &paths, const PassPreparation &preparation);

    // The checked piece being passed on; used by one thread at a time, as the
    // text is checked either here or on the checking worker.
    std::string m_checkedText;

    // Last, so that they end their threads before what the threads use goes;
    // the checking worker first, as it feeds the writing one.
    OutputWorker m_writeWorker {[this](std::string_view text, const rvsvgcore::WrittenLines &,
                                    const std::vector<std::string> &keys) { writeOutput(text, keys); }};
    OutputWorker m_checkWorker {
        [this](std::string_view text, const rvsvgcore::WrittenLines &lines,
            const std::vector<std::string> &keys) { checkText(text, &lines, keys, CheckedTo::WriteWorker); }};
};

}  // namespace rv::gcode
