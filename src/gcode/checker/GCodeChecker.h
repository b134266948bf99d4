#pragma once

#include "gcode/MachineProfile.h"
#include "gcode/checker/CodeId.h"
#include "gcode/checker/GCodeBlock.h"
#include "gcode/checker/GCodeDiagnostic.h"
#include "gcode/checker/GCodeLineClass.h"
#include "gcode/checker/GCodeModalState.h"
#include "gcode/checker/GCodeRule.h"
#include "gcodecore/gcode/WrittenLines.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rv::gcode {

// Stands between the generator and its files: drops motion lines that would not
// move the machine (carrying their feed to the next written move), checks every
// written move against the travel and validates every line against the rules.
class GCodeChecker
{
public:
    explicit GCodeChecker(
        std::optional<MachineProfile> profile = std::nullopt, GCodeCheckerOptions options = {});
    ~GCodeChecker();
    GCodeChecker(GCodeChecker &&) noexcept;
    GCodeChecker &operator=(GCodeChecker &&) noexcept;
    GCodeChecker(const GCodeChecker &) = delete;
    GCodeChecker &operator=(const GCodeChecker &) = delete;

    // Takes the next piece of output text (it may end inside a line) and returns
    // the text to write for the complete lines in it, each ending with "\n".
    std::string process(std::string_view text);
    // Receives each written line (without its line feed) and, when the line
    // went out exactly as it came in, the block parsed from it; null otherwise.
    using WrittenLineSink = std::function<void(std::string_view line, const GCodeBlock *block)>;
    // As above, also handing every written line to `written` as it is written.
    std::string process(std::string_view text, const WrittenLineSink &written);
    // The writer's record of a text's moves: its lines' starts are indexes
    // into a text of which the processed piece starts at `offset`.
    struct Record
    {
        const rvsvgcore::WrittenLines *lines = nullptr;
        std::size_t offset = 0;
    };
    // The same text appended to `out`, so that a caller checking many pieces
    // reuses one buffer. A line the record holds is read from its words
    // instead of being lexed, once they are seen to stand where the record says.
    void process(std::string_view text, std::string &out, const WrittenLineSink &written, Record record);
    // Validates an unterminated remainder (never written) and returns the report.
    GCodeCheckReport finish();

    // The process-wide rule registry, built once.
    static std::span<const GCodeRule> rules();
    static void addDiagnostic(GCodeDiagnosticSink &sink, GCodeDiagnostic diagnostic);

    static GCodeLineClass classifyLine(std::string_view line);
    // The same class from the block parsed from `line` itself; none for the rare
    // line whose words the filter reads differently from the block. `plainWords`:
    // the block holds every word of the line, each its letter directly followed
    // by a decimal, one blank between them (a recorded line).
    static std::optional<GCodeLineClass> classifyLine(
        std::string_view line, const GCodeBlock &block, bool plainWords = false);
    // The line without "\r"; a view of the line itself when it has none.
    static std::string_view stripCarriageReturns(std::string_view line, std::string &scratch);
    static void parseBlock(std::string_view text, std::int32_t line, GCodeBlock &block);
    // The block parseBlock makes of `text`, from the words its writer recorded;
    // false, leaving the block unusable, when the text is not made of those words alone.
    static bool blockFromWords(std::string_view text, std::span<const rvsvgcore::WrittenWord> words,
        std::int32_t line, GCodeBlock &block);
    static void applyBlock(const GCodeBlock &block, GCodeModalState &modal);

    static bool blockHasCode(const GCodeBlock &block, CodeId code);
    // Distance in the active plane from the position before the block to the targets.
    static std::optional<double> inPlaneChord(const GCodeBlock &block, const GCodeModalState &modal);
    static bool noCodeConsumesAxes(const GCodeBlock &block);

private:
    struct State;

    // `words` is the record of the line, or empty.
    void checkLine(std::string_view line, std::span<const rvsvgcore::WrittenWord> words, std::string &out);
    // Hands the text checkLine appended for `line` to `written`, line by line.
    void reportWritten(std::string_view line, std::string_view added, const WrittenLineSink &written) const;
    void filterLine(std::string_view line, const GCodeLineClass &cls, std::string &out);
    void writeMotion(std::string_view line, const GCodeLineClass &cls, std::string &out);
    // `axis`: 0, 1, 2 for X, Y, Z.
    void checkTravelLimits(std::size_t axis, float target, std::int32_t line);
    void reportOutOfTravel(std::size_t axis, float target, float limit, std::int32_t line);
    void checkWorkTravel();
    void validateLine(std::string_view line);
    // Parses the line, without carriage returns, into the state's block; true for a jog line.
    bool parseLine(std::string_view line);
    void validateBlock(std::string_view line, bool jog);

    std::unique_ptr<State> m_state;
};

}  // namespace rv::gcode
