#include "gcode/estimator/GCodeTimeEstimator.h"

#include "gcodecore/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rv {

namespace {

constexpr std::size_t kMaxWords = 32;
// Codes beyond this are not G or M codes of any machine; they are ignored
// rather than converted to an integer that cannot hold them.
constexpr double kLargestCode = 1.0e6;

struct Word
{
    char letter = 0;
    double value = 0.0;
};

struct Words
{
    std::array<Word, kMaxWords> word;
    std::size_t count = 0;
};

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// A number right after a word letter. Compact G-code ("G0X10") must not be
// read as a hexadecimal "0X10", and an "inf" or "nan" spelling is not a
// coordinate, so both count as no number beyond the plain decimal part.
rvsvgcore::ParsedNumber readNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (isBlankOrTab(text[i]) || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        text = text.substr(0, i + 1);
    rvsvgcore::ParsedNumber parsed = rvsvgcore::parseNumber(text);
    if (parsed.consumed != 0 && !std::isfinite(parsed.value))
        parsed.consumed = 0;
    return parsed;
}

// The comment starting at `open` (an opening parenthesis): its text and the
// index after it. Parentheses nest; an unclosed comment runs to the end.
std::size_t skipComment(std::string_view line, std::size_t open, std::string_view &text)
{
    int depth = 1;
    std::size_t i = open + 1;
    for (; i < line.size(); ++i) {
        if (line[i] == '(') {
            ++depth;
        } else if (line[i] == ')' && --depth == 0) {
            text = line.substr(open + 1, i - open - 1);
            return i + 1;
        }
    }
    text = line.substr(open + 1);
    return i;
}

// Rounds a code the way the interpreter reads it: 0.5 added, then truncated.
std::optional<int> roundedCode(double value)
{
    if (std::fabs(value) > kLargestCode)
        return std::nullopt;
    return static_cast<int>(value + 0.5);
}

bool isG28Point3(double value)
{
    if (std::trunc(value) != 28.0)
        return false;
    return std::lround((value - 28.0) * 10.0) == 3;
}

// The words of one line after the G and M codes took effect.
struct LineWords
{
    std::optional<double> axis[5];  // X, Y, Z, A, B
    std::optional<double> f, i, j, k, r, l, p;
    int motionCode = -1;
    bool dwell = false;
    bool g10 = false;
    bool machineCoordinates = false;
    bool g28Point3 = false;
    bool stop = false;

    bool hasAxisWord() const
    {
        for (const auto &word : axis) {
            if (word)
                return true;
        }
        return false;
    }
};

int axisIndex(char letter)
{
    switch (letter) {
    case 'X':
        return 0;
    case 'Y':
        return 1;
    case 'Z':
        return 2;
    case 'A':
        return 3;
    case 'B':
        return 4;
    default:
        return -1;
    }
}

double distance3(const Vec3 &a, const Vec3 &b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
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
        const rvsvgcore::ParsedNumber number = readNumber(comment.substr(i));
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
    Words words;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '(') {
            std::string_view comment;
            i = skipComment(line, i, comment);
            if (!comment.empty() && comment.find('A') != std::string_view::npos)
                readAccelComment(comment);
            continue;
        }
        if (c == ';')
            break;
        if (!isLetter(c)) {
            ++i;
            continue;
        }
        const rvsvgcore::ParsedNumber number = readNumber(line.substr(i + 1));
        if (number.consumed == 0 || words.count >= kMaxWords) {
            ++i;
            continue;
        }
        words.word[words.count++] = {upper(c), number.value};
        i += 1 + number.consumed;
    }

    LineWords w;
    for (std::size_t n = 0; n < words.count; ++n) {
        const Word &word = words.word[n];
        if (const int axis = axisIndex(word.letter); axis >= 0) {
            w.axis[axis] = word.value;
            continue;
        }
        switch (word.letter) {
        case 'F':
            w.f = word.value;
            break;
        case 'I':
            w.i = word.value;
            break;
        case 'J':
            w.j = word.value;
            break;
        case 'K':
            w.k = word.value;
            break;
        case 'R':
            w.r = word.value;
            break;
        case 'L':
            w.l = word.value;
            break;
        case 'P':
            w.p = word.value;
            break;
        case 'G': {
            if (isG28Point3(word.value)) {
                w.g28Point3 = true;
                break;
            }
            const std::optional<int> code = roundedCode(word.value);
            if (!code)
                break;
            if (*code >= 0 && *code <= 3) {
                m_state.motionMode = *code;
                w.motionCode = *code;
            } else if (*code == 4) {
                w.dwell = true;
            } else if (*code == 10) {
                w.g10 = true;
            } else if (*code == 53) {
                w.machineCoordinates = true;
            } else if (*code >= 54 && *code <= 59) {
                m_state.workOffsetIndex = *code - 54;
            } else if (*code == 90 || *code == 91) {
                m_state.absolute = *code == 90;
            }
            break;
        }
        case 'M': {
            const std::optional<int> code = roundedCode(word.value);
            if (code && (*code == 0 || *code == 1)) {
                ++m_state.programStops;
                w.stop = true;
            }
            break;
        }
        default:
            break;
        }
    }

    if (w.stop)
        return std::nullopt;
    if (w.g10 && w.l && std::trunc(*w.l) == 2.0 && w.p) {
        const double p = std::trunc(*w.p);
        if (p >= 1.0 && p <= EstimatorState::kWorkOffsets) {
            Vec3 &offset = m_state.workOffsets[static_cast<std::size_t>(p) - 1];
            offset.x = w.axis[0].value_or(offset.x);
            offset.y = w.axis[1].value_or(offset.y);
            offset.z = w.axis[2].value_or(offset.z);
        }
        return std::nullopt;
    }
    if (w.g28Point3) {
        m_state.position.x = w.axis[0].value_or(m_state.position.x);
        m_state.position.y = w.axis[1].value_or(m_state.position.y);
        m_state.position.z = w.axis[2].value_or(m_state.position.z);
        m_state.a = w.axis[3].value_or(m_state.a);
        m_state.b = w.axis[4].value_or(m_state.b);
        return std::nullopt;
    }
    if (w.dwell) {
        ++m_state.dwells;
        EstimatorMove move;
        move.kind = Dwell;
        move.start = move.end = m_state.position;
        // A negative pause is no pause: it must not take time off the program.
        move.dwell = std::max(0.0, w.p.value_or(0.0));
        move.accelOverride = m_state.accelOverride;
        return move;
    }

    if (w.f)
        m_state.feed = *w.f;
    const int motion = w.motionCode >= 0 ? w.motionCode : m_state.motionMode;
    if (motion < 0 || !w.hasAxisWord())
        return std::nullopt;

    const Vec3 start = m_state.position;
    Vec3 target = start;
    double a = m_state.a;
    double b = m_state.b;
    double *const targets[5] = {&target.x, &target.y, &target.z, &a, &b};
    if (!m_state.absolute) {
        for (int axis = 0; axis < 5; ++axis)
            *targets[axis] += w.axis[axis].value_or(0.0);
    } else {
        const Vec3 &offset = m_state.workOffsets[static_cast<std::size_t>(m_state.workOffsetIndex)];
        const double offsets[5] = {offset.x, offset.y, offset.z, 0.0, 0.0};
        for (int axis = 0; axis < 5; ++axis) {
            if (w.axis[axis])
                *targets[axis] = *w.axis[axis] + (w.machineCoordinates ? 0.0 : offsets[axis]);
        }
    }

    EstimatorMove move;
    move.kind = static_cast<MoveKind>(motion);
    move.start = start;
    move.end = target;
    move.accelOverride = m_state.accelOverride;
    move.length = distance3(start, target);
    if (motion != Rapid)
        move.feed = m_state.feed;
    const bool arc = motion == ClockwiseArc || motion == CounterClockwiseArc;
    const double dz = target.z - start.z;
    if (arc && w.r) {
        move.length = arcLengthFromRadius(start, target, *w.r);
        move.radius = std::fabs(*w.r);
    } else if (arc && (w.i || w.j || w.k)) {
        const double i = w.i.value_or(0.0);
        const double j = w.j.value_or(0.0);
        const double k = w.k.value_or(0.0);
        move.radius = std::sqrt(i * i + j * j + k * k);
        move.length = arcLengthFromCenter(start, target, i, j, motion == ClockwiseArc);
    }

    const double da = a - m_state.a;
    const double db = b - m_state.b;
    if (arc) {
        const double planar = move.length * move.length - dz * dz;
        m_state.planarDistance += planar > 0.0 ? std::sqrt(planar) : 0.0;
    } else {
        const double dx = target.x - start.x;
        const double dy = target.y - start.y;
        m_state.planarDistance += std::sqrt(dx * dx + dy * dy + da * da + db * db);
    }
    m_state.position = target;
    m_state.a = a;
    m_state.b = b;
    m_state.pathLength += move.length;
    if (motion == Rapid)
        ++m_state.rapidMoves;
    else if (motion == LinearFeed)
        ++m_state.linearMoves;
    else
        ++m_state.arcMoves;
    return move;
}

}  // namespace rv
