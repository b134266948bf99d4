/*
 * Cuts text that arrives in arbitrary pieces into lines, holding back an unterminated tail. Each
 * complete line is parsed into one reused block, classified, written or dropped by the filter, and
 * then validated by the rules, so a dropped line is still validated. The filter and the rules keep
 * separate pictures of the machine in the shared state: the filter its axis texts, offsets and
 * float positions, the rules the modal state. Lines have to come in program order, since both
 * pictures carry over from line to line.
 */
#include "gcode/checker/GCodeChecker.h"

#include "base/NumberText.h"
#include "gcode/MachineProfile.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rv::gcode {

namespace {

constexpr std::array<char, 3> kFilterAxes {'X', 'Y', 'Z'};

struct OffsetXYZ
{
    std::array<float, 3> axes {};
};

// The prefix has to start at the first character and is exactly three long, which parseLine relies
// on when it cuts it off. With a blank in front the line counts as a dispatch line instead.
bool isJogLine(std::string_view line)
{
    return line.size() >= 3 && line[0] == '$' && (line[1] == 'J' || line[1] == 'j') && line[2] == '=';
}

bool isDispatchLine(std::string_view line)
{
    const std::size_t first = rvsvgcore::firstNonBlank(line);
    return first != std::string_view::npos && (line[first] == '$' || line[first] == '[');
}

bool runsOnLine(const GCodeRule &rule, bool jog, bool dispatch)
{
    if (jog)
        return rule.phase == kPhaseJog;
    if (dispatch)
        return rule.phase == kPhaseDispatch;
    return rule.phase != kPhaseJog && rule.phase != kPhaseDispatch;
}

// The rules of each kind of line in registry order, picked once rather than per line.
const std::vector<const GCodeRule *> &rulesFor(bool jog, bool dispatch)
{
    static const std::array<std::vector<const GCodeRule *>, 3> lists = [] {
        std::array<std::vector<const GCodeRule *>, 3> picked;
        for (const GCodeRule &rule : GCodeChecker::rules()) {
            // Kind 0 is a plain line, 1 a dispatch line, 2 a jog line; the return below and the
            // key in RulePicks use the same numbering.
            for (int kind = 0; kind < 3; ++kind) {
                if (runsOnLine(rule, kind == 2, kind >= 1))
                    picked[static_cast<std::size_t>(kind)].push_back(&rule);
            }
        }
        return picked;
    }();
    return lists[jog ? 2 : (dispatch ? 1 : 0)];
}

// The GCodeBlockTrait bits of the block.
std::uint32_t traitsOf(const GCodeBlock &block)
{
    return (block.everyWordValid ? 0u : kInvalidWordTrait) | (block.repeatsLetter ? kRepeatedLetterTrait : 0u)
        | (block.codeWords > 1 ? kTwoCodesTrait : 0u) | (block.strayChars.empty() ? 0u : kStrayCharTrait)
        | (block.length >= kLongLine ? kLongLineTrait : 0u);
}

bool mayReport(const GCodeRule &rule, const GCodeBlock &block, std::uint32_t traits)
{
    // A zero mask sets no condition. One shared code or letter is enough, but needed traits must
    // all be present: needs 0b11 against traits 0b01 leaves 0b10, so the rule is skipped.
    return (rule.codes == 0 || (block.codes & rule.codes) != 0)
        && (rule.letters == 0 || (block.letters & rule.letters) != 0) && (rule.needs & ~traits) == 0;
}

// The rules that may report on a block, in registry order, kept per shape of
// block (kind of line, codes, letters, traits): a program repeats a few shapes.
class RulePicks
{
public:
    // The returned list stays valid until a later call empties the map, so it is for use on the
    // current line and not for keeping.
    const std::vector<const GCodeRule *> &forBlock(const GCodeBlock &block, bool jog, bool dispatch)
    {
        // The key has to cover everything mayReport and rulesFor look at; a condition left out of
        // it would let one block reuse another's list.
        const Key key {block.codes, block.letters, traitsOf(block), jog ? 2 : (dispatch ? 1 : 0)};
        // Travel and drawing moves take turns: the last two shapes answer most lines.
        for (const Recent &recent : m_recent) {
            if (recent.picks && recent.key == key)
                return *recent.picks;
        }
        auto found = m_picks.find(key);
        if (found == m_picks.end()) {
            // Unusual text could bring a new shape on every line: the kept picks stay few.
            if (m_picks.size() >= kMostShapes) {
                // Both go together, as m_recent points at lists inside the map.
                m_picks.clear();
                m_recent = {};
            }
            std::vector<const GCodeRule *> picked;
            for (const GCodeRule *rule : rulesFor(jog, dispatch)) {
                if (mayReport(*rule, block, key.traits))
                    picked.push_back(rule);
            }
            found = m_picks.emplace(key, std::move(picked)).first;
        }
        m_recent[1] = m_recent[0];
        // The address holds while the map grows, because unordered_map does not move its elements
        // when it rehashes.
        m_recent[0] = {key, &found->second};
        return found->second;
    }

private:
    static constexpr std::size_t kMostShapes = 1024;

    struct Key
    {
        std::uint64_t codes = 0;
        std::uint32_t letters = 0;
        std::uint32_t traits = 0;
        int kind = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const
        {
            return std::hash<std::uint64_t> {}(key.codes * 0x9E3779B97F4A7C15ull
                ^ (std::uint64_t(key.letters) << 5) ^ (std::uint64_t(key.traits) << 2)
                ^ std::uint64_t(key.kind));
        }
    };

    struct Recent
    {
        Key key;
        const std::vector<const GCodeRule *> *picks = nullptr;
    };

    std::unordered_map<Key, std::vector<const GCodeRule *>, KeyHash> m_picks;
    std::array<Recent, 2> m_recent {};
};

// The travel of X, Y and Z in the single precision the filter compares in;
// none where the profile gives none.
std::array<std::optional<float>, 3> travelLimits(const MachineProfile &profile)
{
    std::array<std::optional<float>, 3> limits {};
    const AxisProfile *axes[3] = {&profile.x, &profile.y, &profile.z};
    for (std::size_t axis = 0; axis < limits.size(); ++axis) {
        if (const std::optional<double> &travel = axes[axis]->travel)
            limits[axis] = static_cast<float>(*travel);
    }
    return limits;
}

// Inline, as every written move asks it for each axis.
bool outsideTravel(const std::optional<float> &travel, float target)
{
    // Both ends are inside: with a travel of 200, targets 0 and 200 pass and 200.5 does not.
    // Without a travel nothing is outside.
    return travel && (target < 0.0f || target > *travel);
}

}  // namespace

// Lives behind a pointer, so moving a checker leaves the addresses held inside rulePicks
// untouched.
struct GCodeChecker::State
{
    MachineProfile profile;
    std::array<std::optional<float>, 3> travelLimits {};  // X, Y, Z, read on every move
    std::int32_t lineCount = 0;
    std::string pendingText;
    GCodeModalState modal;
    // The coordinates last written, as text; empty means not known, which makes the next move
    // naming that axis go out.
    std::array<std::string, 3> lastAxisText;
    // In work coordinates; the active offset is added when the travel is checked.
    std::array<float, 3> filterPosition {};
    // G54 to G59 at indexes 0 to 5.
    std::array<OffsetXYZ, 6> workOffsets {};
    std::int32_t activeWorkOffset = 0;
    bool relativeMode = false;
    std::string pendingFeedText;
    std::int32_t droppedLines = 0;
    std::int32_t boundsViolations = 0;
    std::int32_t emittedMotionLines = 0;
    GCodeDiagnosticSink sink;
    // Reused per line so parsing allocates only while a line is longer than any before.
    GCodeBlock block;
    std::string strippedLine;
    RulePicks rulePicks;

    void clearAxisTexts()
    {
        for (std::string &text : lastAxisText)
            text.clear();
    }
};

GCodeChecker::GCodeChecker(std::optional<MachineProfile> profile, GCodeCheckerOptions options)
    : m_state(std::make_unique<State>())
{
    if (profile)
        m_state->profile = std::move(*profile);
    m_state->travelLimits = travelLimits(m_state->profile);
    m_state->sink.reportEveryOccurrence = options.reportEveryOccurrence;
}

GCodeChecker::~GCodeChecker() = default;
GCodeChecker::GCodeChecker(GCodeChecker &&) noexcept = default;
GCodeChecker &GCodeChecker::operator=(GCodeChecker &&) noexcept = default;

std::string GCodeChecker::process(std::string_view text)
{
    return process(text, {});
}

std::string GCodeChecker::process(std::string_view text, const WrittenLineSink &written)
{
    std::string out;
    process(text, out, written, {});
    return out;
}

void GCodeChecker::process(
    std::string_view text, std::string &out, const WrittenLineSink &written, Record record)
{
    State &s = *m_state;
    // The generator ends every line, so the held text is usually empty and the input is used in place.
    std::string joined;
    std::string_view work = text;
    if (!s.pendingText.empty()) {
        joined = std::move(s.pendingText);
        joined.append(text);
        work = joined;
        // The record's places are those of the text alone.
        record = {};
    }
    // A moved-from string has no guaranteed content, so it is cleared before the new tail goes in.
    s.pendingText.clear();
    const std::size_t lastNewline = work.rfind('\n');
    if (lastNewline == std::string_view::npos) {
        // No line is complete yet: "G1 X" waits here, and a following "5", line feed, "G0"
        // completes "G1 X5" and leaves "G0" waiting.
        s.pendingText.assign(work);
        return;
    }
    s.pendingText.assign(work.substr(lastNewline + 1));
    out.reserve(out.size() + lastNewline + 1);
    const std::string_view complete = work.substr(0, lastNewline + 1);
    using RecordedLine = rvsvgcore::WrittenLines::Line;
    const RecordedLine *recorded = nullptr;
    const RecordedLine *recordEnd = nullptr;
    if (record.lines) {
        const std::vector<RecordedLine> &lines = record.lines->lines();
        recordEnd = lines.data() + lines.size();
        recorded = std::lower_bound(lines.data(), recordEnd, record.offset,
            [](const RecordedLine &line, std::size_t at) { return line.start < at; });
    }
    std::size_t start = 0;
    while (start < complete.size()) {
        const std::size_t end = complete.find('\n', start);
        const std::string_view line = complete.substr(start, end - start);
        ++s.lineCount;
        // Both sides move forward through the text, so this needs the record sorted by start. A
        // line whose start is not matched exactly is lexed instead.
        while (recorded != recordEnd && recorded->start < record.offset + start)
            ++recorded;
        const bool isRecorded = recorded != recordEnd && recorded->start == record.offset + start;
        const std::size_t before = out.size();
        checkLine(line,
            isRecorded ? record.lines->wordsOf(*recorded) : std::span<const rvsvgcore::WrittenWord> {}, out);
        if (written && out.size() != before)
            reportWritten(line, std::string_view(out).substr(before), written);
        start = end + 1;
    }
}

GCodeCheckReport GCodeChecker::finish()
{
    State &s = *m_state;
    if (!s.pendingText.empty()) {
        // The remainder meets the rules but not the filter, so it changes none of the three
        // counters in the report. It is cleared below, so a second finish does not count it again.
        ++s.lineCount;
        const std::string last = std::move(s.pendingText);
        s.pendingText.clear();
        validateLine(last);
    }
    return {s.droppedLines, s.boundsViolations, s.emittedMotionLines, s.sink.diagnostics};
}

void GCodeChecker::addDiagnostic(GCodeDiagnosticSink &sink, GCodeDiagnostic diagnostic)
{
    // The id is recorded just when repeats are being dropped; seenRuleIds holds views, so the ids
    // must outlive the sink.
    if (!sink.reportEveryOccurrence && !sink.seenRuleIds.insert(diagnostic.ruleId).second)
        return;
    sink.diagnostics.push_back(std::move(diagnostic));
}

// One reading of the line (its writer's record, else one lexing pass) serves both
// the filter and the rules, unless the block was parsed from other text than the
// line as written (carriage returns, jog prefix).
void GCodeChecker::checkLine(
    std::string_view line, std::span<const rvsvgcore::WrittenWord> words, std::string &out)
{
    State &s = *m_state;
    // A recorded line has no carriage return and is no jog line: its block is that of the line itself.
    const bool recorded = !words.empty() && blockFromWords(line, words, s.lineCount, s.block);
    // Also refills the block when blockFromWords gave up on it.
    const bool jog = recorded ? false : parseLine(line);
    // Same address, not just same content: the classifier works out word places by subtracting
    // pointers into the line.
    const bool sameText = !jog && s.block.text.data() == line.data() && s.block.text.size() == line.size();
    // Made in place and handed on by reference: the class is large, and every line has one.
    const std::optional<GCodeLineClass> cls = sameText ? classifyLine(line, s.block, recorded) : std::nullopt;
    if (cls)
        filterLine(line, *cls, out);
    else
        filterLine(line, classifyLine(line), out);
    validateBlock(s.block.text, jog);
}

void GCodeChecker::reportWritten(
    std::string_view line, std::string_view added, const WrittenLineSink &written) const
{
    const GCodeBlock &block = m_state->block;
    const bool blockOfLine
        = !isJogLine(line) && block.text.data() == line.data() && block.text.size() == line.size();
    // The one extra character is the line feed. A line that gained a held feed fails this test and
    // goes out without its block, which would no longer describe it.
    if (blockOfLine && added.size() == line.size() + 1 && added.substr(0, line.size()) == line) {
        written(line, &block);
        return;
    }
    rvsvgcore::forEachLine(added, [&written](std::string_view piece) { written(piece, nullptr); });
}

void GCodeChecker::filterLine(std::string_view line, const GCodeLineClass &cls, std::string &out)
{
    State &s = *m_state;
    switch (cls.kind) {
    case GCodeLineKind::Motion:
        writeMotion(line, cls, out);
        return;
    case GCodeLineKind::MachineMotion:
        out.append(line).push_back('\n');
        // The texts no longer tell the work position, so the next move must not be dropped as a
        // repeat.
        s.clearAxisTexts();
        // G53 targets are machine coordinates, so they are tested without a work offset.
        for (std::size_t axis = 0; axis < kFilterAxes.size(); ++axis) {
            if (cls.axes[axis])
                checkTravelLimits(axis, cls.axes[axis]->value, s.lineCount);
        }
        return;
    case GCodeLineKind::AbsoluteMode:
        s.relativeMode = false;
        break;
    case GCodeLineKind::RelativeMode:
        s.relativeMode = true;
        break;
    case GCodeLineKind::SelectWorkOffset:
        // The classifier gives this kind to 54 through 59 alone, which keeps the index within 0 to
        // 5.
        s.activeWorkOffset = cls.gNumber - 54;
        s.clearAxisTexts();
        break;
    case GCodeLineKind::SetWorkOffset:
        // P2 fills index 1. Other numbers, including the 0 of a line without P, store nothing,
        // though the axis texts are still cleared; axes the line does not name keep their offset.
        if (cls.workOffsetNumber >= 1 && cls.workOffsetNumber <= 6) {
            OffsetXYZ &offset = s.workOffsets[cls.workOffsetNumber - 1];
            for (std::size_t axis = 0; axis < offset.axes.size(); ++axis) {
                if (cls.workOffsetAxes[axis])
                    offset.axes[axis] = *cls.workOffsetAxes[axis];
            }
        }
        s.clearAxisTexts();
        break;
    case GCodeLineKind::Other:
        break;
    }
    if (cls.resetsFilter)
        s.clearAxisTexts();
    out.append(line).push_back('\n');
}

void GCodeChecker::writeMotion(std::string_view line, const GCodeLineClass &cls, std::string &out)
{
    State &s = *m_state;
    // Relative moves are not dropped, as the same text moves the machine again.
    if (s.relativeMode) {
        out.append(line).push_back('\n');
        ++s.emittedMotionLines;
        for (std::size_t axis = 0; axis < cls.axes.size(); ++axis) {
            if (!cls.axes[axis])
                continue;
            // Axes the line leaves out keep their text: after a relative X move, an absolute move
            // repeating the old Y alone can still be dropped, while one with X goes out.
            s.lastAxisText[axis].clear();
            s.filterPosition[axis] += cls.axes[axis]->value;
        }
        checkWorkTravel();
        return;
    }
    bool givesAxis = false;
    bool differs = false;
    for (std::size_t axis = 0; axis < cls.axes.size(); ++axis) {
        if (!cls.axes[axis])
            continue;
        givesAxis = true;
        // Compared as text, so X10 after X10.0 counts as a change and is written.
        differs = differs || cls.axes[axis]->text != s.lastAxisText[axis];
    }
    // An arc that ends where it starts repeats its coordinates and yet moves, so it must not be
    // dropped.
    const bool fullCircle = (cls.gNumber == 2 || cls.gNumber == 3) && cls.hasArcOffset;
    if (givesAxis && !differs && !fullCircle) {
        ++s.droppedLines;
        // The latest feed wins: if "G1 X10 F500" is dropped, "G1 X20" goes out as "G1 X20 F500".
        if (cls.feedText)
            s.pendingFeedText.assign(*cls.feedText);
        return;
    }
    // A carried feed goes before a trailing carriage return so the line stays one line.
    const bool endsInReturn = !line.empty() && line.back() == '\r';
    out.append(endsInReturn ? line.substr(0, line.size() - 1) : line);
    if (!s.pendingFeedText.empty() && !cls.feedText)
        out.append(" F").append(s.pendingFeedText);
    if (endsInReturn)
        out.push_back('\r');
    out.push_back('\n');
    // Cleared even when the line had its own feed, which replaces the held one.
    s.pendingFeedText.clear();
    ++s.emittedMotionLines;
    for (std::size_t axis = 0; axis < cls.axes.size(); ++axis) {
        if (!cls.axes[axis])
            continue;
        s.lastAxisText[axis].assign(cls.axes[axis]->text);
        s.filterPosition[axis] = cls.axes[axis]->value;
    }
    checkWorkTravel();
}

// Tests all three axes, even those the move did not name, so one axis left outside counts again on
// each such move. Position 150 with offset 100 gives 250, beyond a travel of 200.
void GCodeChecker::checkWorkTravel()
{
    State &s = *m_state;
    const OffsetXYZ &offset = s.workOffsets[static_cast<std::size_t>(s.activeWorkOffset)];
    for (std::size_t axis = 0; axis < kFilterAxes.size(); ++axis) {
        const float target = s.filterPosition[axis] + offset.axes[axis];
        if (outsideTravel(s.travelLimits[axis], target))
            reportOutOfTravel(axis, target, *s.travelLimits[axis], s.lineCount);
    }
}

void GCodeChecker::checkTravelLimits(std::size_t axis, float target, std::int32_t line)
{
    const std::optional<float> &travel = m_state->travelLimits[axis];
    if (outsideTravel(travel, target))
        reportOutOfTravel(axis, target, *travel, line);
}

void GCodeChecker::reportOutOfTravel(std::size_t axis, float target, float limit, std::int32_t line)
{
    State &s = *m_state;
    // Counted before the early return, so the total covers repeats that get no message.
    ++s.boundsViolations;
    // A drawing beyond the travel passes here on every line: a message that
    // would be dropped as a repeat is not worth writing.
    if (!s.sink.reportEveryOccurrence && s.sink.seenRuleIds.contains(kBoundsRuleId))
        return;
    std::string message = "Out of bounds: machine ";
    message.push_back(kFilterAxes[axis]);
    message.append("=").append(rv::base::formatGeneral(4, target));
    message.append(" exceeds travel limit ").append(rv::base::formatGeneral(4, limit));
    addDiagnostic(s.sink, {kBoundsRuleId, kGCodeError, line, std::move(message)});
}

void GCodeChecker::validateLine(std::string_view line)
{
    const bool jog = parseLine(line);
    validateBlock(m_state->block.text, jog);
}

bool GCodeChecker::parseLine(std::string_view rawLine)
{
    State &s = *m_state;
    // The result may view strippedLine, which is why that buffer belongs to the state: the block
    // is read after this returns.
    const std::string_view line = stripCarriageReturns(rawLine, s.strippedLine);
    const bool jog = isJogLine(line);
    parseBlock(jog ? line.substr(3) : line, s.lineCount, s.block);
    return jog;
}

void GCodeChecker::validateBlock(std::string_view line, bool jog)
{
    State &s = *m_state;
    // Comes first: the rules get the modal state after the block, and what held before it is read
    // from fields such as positionBefore.
    applyBlock(s.block, s.modal);
    // The jog flag is needed as the prefix is already gone from this text.
    const bool dispatch = jog || isDispatchLine(line);
    for (const GCodeRule *rule : s.rulePicks.forBlock(s.block, jog, dispatch)) {
        GCodeRuleSink ruleSink(s.sink, *rule, s.lineCount);
        rule->check(s.block, s.modal, s.profile, ruleSink);
    }
}

void GCodeRuleSink::report(std::string message)
{
    GCodeChecker::addDiagnostic(m_sink, {m_rule.id, m_rule.severity, m_line, std::move(message)});
}

}  // namespace rv::gcode
