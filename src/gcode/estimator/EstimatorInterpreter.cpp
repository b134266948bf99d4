#include "gcode/estimator/GCodeTimeEstimator.h"

#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <cmath>

namespace rv::gcode {

namespace {

using Word = GCodeTimeEstimator::Word;
constexpr std::size_t kMaxWords = GCodeTimeEstimator::kMaxWords;
// Codes beyond this are not G or M codes of any machine; they are ignored
// rather than converted to an integer that cannot hold them.
constexpr double kLargestCode = 1.0e6;

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Nested comments, and a letter without a number is skipped alone.
constexpr rvsvgcore::GCodeLexRules kEstimatorRules {rvsvgcore::WordNumber::Prefix, true, true};

// Rounds a code the way the interpreter reads it: 0.5 added, then truncated.
std::optional<int> roundedCode(double value)
{
    if (std::fabs(value) > kLargestCode)
        return std::nullopt;
    return static_cast<int>(value + 0.5);
}

bool isG28Point3(double value)
{
    // Truncates to 28: asked of every G word, so without a call to trunc.
    if (!(value >= 28.0 && value < 29.0))
        return false;
    return std::lround((value - 28.0) * 10.0) == 3;
}

// The words of one line after the G and M codes took effect. Only the flags
// are set up front: every line passes here, and its words are few.
struct LineWords
{
    enum Slot : int { X, Y, Z, A, B, F, I, J, K, R, L, P };
    double values[P + 1];  // read only where `present` has the slot's bit
    std::uint32_t present = 0;
    int motionCode = -1;
    bool dwell = false;
    bool g10 = false;
    bool machineCoordinates = false;
    bool g28Point3 = false;
    bool stop = false;

    void set(Slot slot, double value)
    {
        values[slot] = value;
        present |= 1u << slot;
    }
    bool has(Slot slot) const { return (present & (1u << slot)) != 0; }
    double valueOr(Slot slot, double fallback) const { return has(slot) ? values[slot] : fallback; }
    // X, Y, Z, A or B.
    bool hasAxisWord() const { return (present & 0x1Fu) != 0; }
};

double distance3(const Vec3 &a, const Vec3 &b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

void applyGCode(double value, LineWords &w, EstimatorState &state)
{
    if (isG28Point3(value)) {
        w.g28Point3 = true;
        return;
    }
    const std::optional<int> code = roundedCode(value);
    if (!code)
        return;
    if (*code >= 0 && *code <= 3) {
        state.motionMode = *code;
        w.motionCode = *code;
    } else if (*code == 4) {
        w.dwell = true;
    } else if (*code == 10) {
        w.g10 = true;
    } else if (*code == 53) {
        w.machineCoordinates = true;
    } else if (*code >= 54 && *code <= 59) {
        state.workOffsetIndex = *code - 54;
    } else if (*code == 90 || *code == 91) {
        state.absolute = *code == 90;
    }
}

// The G and M codes take effect on the modal state as they are read; the
// other words are kept for the move.
LineWords applyWords(std::span<const Word> words, EstimatorState &state)
{
    LineWords w;
    for (const Word &word : words) {
        if (const int axis = rvsvgcore::axisIndexOf(word.letter); axis >= 0) {
            w.set(static_cast<LineWords::Slot>(axis), word.value);
            continue;
        }
        switch (word.letter) {
        case 'F':
            w.set(LineWords::F, word.value);
            break;
        case 'I':
            w.set(LineWords::I, word.value);
            break;
        case 'J':
            w.set(LineWords::J, word.value);
            break;
        case 'K':
            w.set(LineWords::K, word.value);
            break;
        case 'R':
            w.set(LineWords::R, word.value);
            break;
        case 'L':
            w.set(LineWords::L, word.value);
            break;
        case 'P':
            w.set(LineWords::P, word.value);
            break;
        case 'G':
            applyGCode(word.value, w, state);
            break;
        case 'M': {
            const std::optional<int> code = roundedCode(word.value);
            if (code && (*code == 0 || *code == 1)) {
                ++state.programStops;
                w.stop = true;
            }
            break;
        }
        default:
            break;
        }
    }
    return w;
}

// G10 L2 Pn: the axis words set work offset n.
bool setsWorkOffset(const LineWords &w)
{
    return w.g10 && w.has(LineWords::L) && std::trunc(w.values[LineWords::L]) == 2.0 && w.has(LineWords::P);
}

void setWorkOffset(const LineWords &w, EstimatorState &state)
{
    const double p = std::trunc(w.values[LineWords::P]);
    if (p < 1.0 || p > EstimatorState::kWorkOffsets)
        return;
    Vec3 &offset = state.workOffsets[static_cast<std::size_t>(p) - 1];
    offset.x = w.valueOr(LineWords::X, offset.x);
    offset.y = w.valueOr(LineWords::Y, offset.y);
    offset.z = w.valueOr(LineWords::Z, offset.z);
}

// G28.3: the axis words set the position without a move.
void setPosition(const LineWords &w, EstimatorState &state)
{
    state.position.x = w.valueOr(LineWords::X, state.position.x);
    state.position.y = w.valueOr(LineWords::Y, state.position.y);
    state.position.z = w.valueOr(LineWords::Z, state.position.z);
    state.a = w.valueOr(LineWords::A, state.a);
    state.b = w.valueOr(LineWords::B, state.b);
}

// Every field of `move` is set: it holds the line before's move.
void dwellMove(const LineWords &w, EstimatorState &state, EstimatorMove &move)
{
    ++state.dwells;
    move.kind = Dwell;
    move.start = move.end = state.position;
    move.feed = 0.0;
    move.length = 0.0;
    move.radius = 0.0;
    // A negative pause is no pause: it must not take time off the program.
    move.dwell = std::max(0.0, w.valueOr(LineWords::P, 0.0));
    move.accelOverride = state.accelOverride;
}

// Comments announcing accelerations take effect as they are read.
void lexLine(std::string_view line, GCodeTimeEstimator &estimator, std::vector<Word> &words)
{
    words.clear();
    rvsvgcore::GCodeLexer lexer(line, kEstimatorRules);
    for (rvsvgcore::GCodeToken token = lexer.next(); token.kind != rvsvgcore::GCodeToken::End;
         token = lexer.next()) {
        if (token.kind == rvsvgcore::GCodeToken::LineComment)
            break;
        if (token.kind == rvsvgcore::GCodeToken::Comment && token.text.find('A') != std::string_view::npos)
            estimator.readAccelComment(token.text);
        else if (token.kind == rvsvgcore::GCodeToken::Word && words.size() < kMaxWords)
            words.push_back({token.letter, token.value});
    }
}

// Every field of `move` is set, one by one: a move made whole at once is
// cleared first, and every line passes here.
void motionMove(const LineWords &w, int motion, EstimatorState &state, EstimatorMove &move)
{
    const Vec3 start = state.position;
    Vec3 target = start;
    double a = state.a;
    double b = state.b;
    // Axis by axis rather than through pointers to them: the targets stay in registers.
    if (!state.absolute) {
        const auto shift = [&w](LineWords::Slot slot, double &value) { value += w.valueOr(slot, 0.0); };
        shift(LineWords::X, target.x);
        shift(LineWords::Y, target.y);
        shift(LineWords::Z, target.z);
        shift(LineWords::A, a);
        shift(LineWords::B, b);
    } else {
        const Vec3 &offset = state.workOffsets[static_cast<std::size_t>(state.workOffsetIndex)];
        const auto place = [&w](LineWords::Slot slot, double &value, double axisOffset) {
            if (w.has(slot))
                value = w.values[slot] + (w.machineCoordinates ? 0.0 : axisOffset);
        };
        place(LineWords::X, target.x, offset.x);
        place(LineWords::Y, target.y, offset.y);
        place(LineWords::Z, target.z, offset.z);
        place(LineWords::A, a, 0.0);
        place(LineWords::B, b, 0.0);
    }

    double length = distance3(start, target);
    double radius = 0.0;
    const bool arc = motion == ClockwiseArc || motion == CounterClockwiseArc;
    const double dz = target.z - start.z;
    if (arc && w.has(LineWords::R)) {
        length = GCodeTimeEstimator::arcLengthFromRadius(start, target, w.values[LineWords::R]);
        radius = std::fabs(w.values[LineWords::R]);
    } else if (arc && (w.has(LineWords::I) || w.has(LineWords::J) || w.has(LineWords::K))) {
        const double i = w.valueOr(LineWords::I, 0.0);
        const double j = w.valueOr(LineWords::J, 0.0);
        const double k = w.valueOr(LineWords::K, 0.0);
        radius = std::sqrt(i * i + j * j + k * k);
        length = GCodeTimeEstimator::arcLengthFromCenter(start, target, i, j, motion == ClockwiseArc);
    }
    move.kind = static_cast<MoveKind>(motion);
    move.start = start;
    move.end = target;
    move.feed = motion != Rapid ? state.feed : 0.0;
    move.length = length;
    move.radius = radius;
    move.dwell = 0.0;
    move.accelOverride = state.accelOverride;

    const double da = a - state.a;
    const double db = b - state.b;
    if (arc) {
        const double planar = move.length * move.length - dz * dz;
        state.planarDistance += planar > 0.0 ? std::sqrt(planar) : 0.0;
    } else {
        const double dx = target.x - start.x;
        const double dy = target.y - start.y;
        state.planarDistance += std::sqrt(dx * dx + dy * dy + da * da + db * db);
    }
    state.position = target;
    state.a = a;
    state.b = b;
    state.pathLength += move.length;
    if (motion == Rapid)
        ++state.rapidMoves;
    else if (motion == LinearFeed)
        ++state.linearMoves;
    else
        ++state.arcMoves;
}

}  // namespace

void GCodeTimeEstimator::readAccelComment(std::string_view comment)
{
    constexpr std::string_view kAccel = "Accel";
    std::size_t from = 0;
    while (true) {
        const std::size_t found = comment.find(kAccel, from);
        if (found == std::string_view::npos)
            return;
        std::size_t i = found + kAccel.size();
        if (i < comment.size() && comment[i] == ' ')
            ++i;
        bool x = true;
        bool y = true;
        bool z = false;
        if (i < comment.size()) {
            const char c = comment[i];
            if (c == 'Z') {
                x = y = false;
                z = true;
                ++i;
            } else if (c == 'Y') {
                x = false;
                ++i;
            } else if (c == 'X' && i + 1 < comment.size() && comment[i + 1] == 'Y') {
                i += 2;
            } else if (c == 'X') {
                y = false;
                ++i;
            }
        }
        while (i < comment.size() && isBlankOrTab(comment[i]))
            ++i;
        if (i >= comment.size() || comment[i] != ':') {
            from = i;
            continue;
        }
        ++i;
        while (i < comment.size() && isBlankOrTab(comment[i]))
            ++i;
        const rv::base::NumberPrefix number = rvsvgcore::readPrefixNumber(comment.substr(i));
        if (number.consumed == 0) {
            from = i;
            continue;
        }
        const double value = std::max(10.0, number.value);
        if (x)
            m_state.accelOverride.x = value;
        if (y)
            m_state.accelOverride.y = value;
        if (z)
            m_state.accelOverride.z = value;
        from = i + number.consumed;
    }
}

std::optional<EstimatorMove> GCodeTimeEstimator::parseLine(std::string_view line)
{
    lexLine(line, *this, m_lineWords);
    return interpretWords(m_lineWords);
}

bool GCodeTimeEstimator::readLine(std::string_view line, EstimatorMove &move)
{
    lexLine(line, *this, m_lineWords);
    return readWords(m_lineWords, move);
}

std::optional<EstimatorMove> GCodeTimeEstimator::interpretWords(std::span<const Word> words)
{
    EstimatorMove move;
    if (!readWords(words, move))
        return std::nullopt;
    return move;
}

bool GCodeTimeEstimator::readWords(std::span<const Word> words, EstimatorMove &move)
{
    const LineWords w = applyWords(words.first(std::min(words.size(), kMaxWords)), m_state);
    if (w.stop)
        return false;
    if (setsWorkOffset(w)) {
        setWorkOffset(w, m_state);
        return false;
    }
    if (w.g28Point3) {
        setPosition(w, m_state);
        return false;
    }
    if (w.dwell) {
        dwellMove(w, m_state, move);
        return true;
    }
    if (w.has(LineWords::F))
        m_state.feed = w.values[LineWords::F];
    const int motion = w.motionCode >= 0 ? w.motionCode : m_state.motionMode;
    if (motion < 0 || !w.hasAxisWord())
        return false;
    motionMove(w, motion, m_state, move);
    return true;
}

}  // namespace rv::gcode
