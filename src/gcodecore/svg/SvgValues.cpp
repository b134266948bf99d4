/*
 * Turns attribute text into floats and 2x3 matrices for the SVG parser, keeping no state between
 * calls. Lengths are scanned as a number and then converted by the unit text that follows it. A
 * transform list is walked left to right: each keyword found has its arguments read up to the
 * closing parenthesis, is built into a matrix of its own and is multiplied into the running
 * result. Malformed items are passed over and never reported, so callers get a usable value or
 * matrix either way.
 */
#include "gcodecore/svg/SvgValues.h"

#include "gcodecore/svg/SvgNumberScan.h"
#include "gcodecore/svg/SvgText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

constexpr float kPi = 3.14159274f;

}  // namespace

namespace numberscan {

// The exponent indexes the table directly, so it must not be negative. Above kExactPowers the last
// entry is multiplied by ten once per missing step, and very large exponents end in infinity.
double powerOfTen(int exponent)
{
    if (exponent <= kExactPowers)
        return kPowersOfTen[exponent];
    double power = kPowersOfTen[kExactPowers];
    for (int i = kExactPowers; i < exponent; ++i)
        power *= 10.0;
    return power;
}

float readCutNumber(const char *text)
{
    char buffer[kNumberBufferSize];
    nsvgParseNumber(text, buffer);
    float value = 0.0f;
    scanNumber(buffer, value);  // the copy is short enough to be read in place
    return value;
}

}  // namespace numberscan

const char *nsvgParseNumber(const char *text, char *buffer)
{
    const char *s = text;
    int length = 0;
    // Characters beyond the buffer are still consumed but not stored, so the returned position
    // lies after the whole number while one byte stays free for the terminator.
    const auto take = [&] {
        if (length < kNumberBufferSize - 1)
            buffer[length++] = *s;
        ++s;
    };
    bool hasDigits = false;
    if (*s == '+' || *s == '-')
        take();
    while (isDigit(*s)) {
        take();
        hasDigits = true;
    }
    if (*s == '.') {
        take();
        while (isDigit(*s)) {
            take();
            hasDigits = true;
        }
    }
    // A lone sign or point, such as "-.", counts as no number: the position goes back to the start
    // and the buffer is left empty.
    if (!hasDigits) {
        buffer[0] = '\0';
        return text;
    }
    // "em" and "ex" after a number are units, not exponents.
    if ((*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x') {
        take();
        if (*s == '+' || *s == '-')
            take();
        while (isDigit(*s))
            take();
    }
    buffer[length] = '\0';
    return s;
}

float nsvgAtof(const char *text)
{
    float value = 0.0f;
    numberscan::scanNumber(text, value);
    return value;
}

const char *nsvgReadNumber(const char *text, float &value)
{
    return readNumberInPlace(text, value);
}

// Only a percentage uses origin and length: "50%" with origin 10 and length 200 gives 110.
// Physical units convert through inches, so "25.4mm" at 96 dpi gives 96. An unknown unit leaves
// the number as it is.
float nsvgParseCoordinate(const char *text, float origin, float length, float dpi, float fontSize)
{
    float value = 0.0f;
    const char *unit = numberscan::scanNumber(text, value);
    if (unit[0] == '%')
        return value / 100.0f * length + origin;
    if (startsWith(unit, "cm"))
        return value / 2.54f * dpi;
    if (startsWith(unit, "mm"))
        return value / 25.4f * dpi;
    if (startsWith(unit, "in"))
        return value * dpi;
    if (startsWith(unit, "pt"))
        return value / 72.0f * dpi;
    if (startsWith(unit, "pc"))
        return value / 6.0f * dpi;
    if (startsWith(unit, "em"))
        return value * fontSize;
    if (startsWith(unit, "ex"))
        return value * (fontSize / 2.0f);
    return value;
}

float nsvgUnitFactor(const char *units, float dpi)
{
    if (units[0] == '%')
        return 0.01f;
    if (startsWith(units, "pt"))
        return dpi / 72.0f;
    if (startsWith(units, "pc"))
        return dpi / 6.0f;
    if (startsWith(units, "mm"))
        return dpi / 25.4f;
    if (startsWith(units, "cm"))
        return dpi / 2.54f;
    if (startsWith(units, "in"))
        return dpi;
    // No font size is known here, so font-relative units yield 0, unlike in nsvgParseCoordinate.
    if (startsWith(units, "em") || startsWith(units, "ex"))
        return 0.0f;
    return 1.0f;
}

// The match is exact: 1 stands for even-odd, and any other text, even with a trailing blank, gives
// 0.
uint8_t nsvgParseFillRule(const char *text)
{
    return std::strcmp(text, "evenodd") == 0 ? 1 : 0;
}

void nsvgXformIdentity(float *t)
{
    t[0] = 1.0f;
    t[1] = 0.0f;
    t[2] = 0.0f;
    t[3] = 1.0f;
    t[4] = 0.0f;
    t[5] = 0.0f;
}

void nsvgXformPremultiply(float *inherited, const float *own)
{
    const float *t = inherited;
    // All six products are finished before anything is written back, because t points at the
    // matrix being replaced.
    const float result[6] = {
        t[0] * own[0] + t[2] * own[1],
        t[1] * own[0] + t[3] * own[1],
        t[0] * own[2] + t[2] * own[3],
        t[1] * own[2] + t[3] * own[3],
        t[0] * own[4] + t[2] * own[5] + t[4],
        t[1] * own[4] + t[3] * own[5] + t[5],
    };
    std::memcpy(inherited, result, sizeof(result));
}

namespace {

enum class TransformKind { Matrix, Translate, Scale, Rotate, SkewX, SkewY };

struct TransformKeyword
{
    const char *name;
    TransformKind kind;
    int minArgs;
    // Rotate lists 1 to 3, but a count of 2 passes this range and is turned down in
    // buildTransformItem.
    int maxArgs;
};

constexpr TransformKeyword kTransformKeywords[] = {
    {"matrix", TransformKind::Matrix, 6, 6},
    {"translate", TransformKind::Translate, 1, 2},
    {"scale", TransformKind::Scale, 1, 2},
    {"rotate", TransformKind::Rotate, 1, 3},
    {"skewX", TransformKind::SkewX, 1, 1},
    {"skewY", TransformKind::SkewY, 1, 1},
};

// One more than the longest form takes; further arguments are counted but not stored.
constexpr int kMaxTransformArgs = 7;

float degreesToRadians(float degrees)
{
    return degrees / 180.0f * kPi;
}

// The item's matrix; false when the argument count doesn't fit the form.
bool buildTransformItem(TransformKind kind, const float *args, int count, float *item)
{
    nsvgXformIdentity(item);
    switch (kind) {
    case TransformKind::Matrix:
        std::memcpy(item, args, 6 * sizeof(float));
        return true;
    case TransformKind::Translate:
        item[4] = args[0];
        item[5] = count > 1 ? args[1] : 0.0f;
        return true;
    case TransformKind::Scale:
        item[0] = args[0];
        // A single factor scales both axes, whereas a single translate argument leaves y at 0.
        item[3] = count > 1 ? args[1] : args[0];
        return true;
    case TransformKind::Rotate: {
        if (count == 2)
            return false;
        const float angle = degreesToRadians(args[0]);
        const float rotation[6] = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
        if (count == 1) {
            std::memcpy(item, rotation, sizeof(rotation));
            return true;
        }
        // Rotation about a point: the rightmost matrix acts first, so points move by minus the
        // centre, turn, and move back. For "rotate(90, 10, 0)" the offsets come out as 10 and -10,
        // which keeps (10, 0) in place.
        const float toCentre[6] = {1, 0, 0, 1, args[1], args[2]};
        const float fromCentre[6] = {1, 0, 0, 1, -args[1], -args[2]};
        std::memcpy(item, toCentre, sizeof(toCentre));
        nsvgXformPremultiply(item, rotation);
        nsvgXformPremultiply(item, fromCentre);
        return true;
    }
    case TransformKind::SkewX:
        item[2] = std::tan(degreesToRadians(args[0]));
        return true;
    case TransformKind::SkewY:
        item[1] = std::tan(degreesToRadians(args[0]));
        return true;
    }
    return false;
}

// Reads one keyword item at text (the keyword already matched) and combines
// it into xform; returns where the walk goes on, null when no later item can
// be complete (no ")" is left).
const char *applyTransformItem(float *xform, const char *text, const TransformKeyword &keyword)
{
    const char *open = std::strchr(text + std::strlen(keyword.name), '(');
    const char *close = open ? std::strchr(open, ')') : nullptr;
    if (!close)
        return nullptr;
    float args[kMaxTransformArgs] = {};
    int count = 0;
    for (const char *s = open + 1; s < close;) {
        float value = 0.0f;
        const char *next = isNumberStart(*s) ? nsvgReadNumber(s, value) : s;
        // Commas, blanks and stray characters are stepped over one at a time, so the loop advances
        // even where no number can be read.
        if (next == s) {
            ++s;
            continue;
        }
        if (count < kMaxTransformArgs)
            args[count] = value;
        ++count;
        s = next;
    }
    // With too many arguments the walk resumes one character after the keyword's start, not after
    // the parenthesis, so the text inside is searched for keywords too. Too few arguments skip the
    // whole item.
    if (count > keyword.maxArgs)
        return text + 1;
    float item[6];
    if (count >= keyword.minArgs && buildTransformItem(keyword.kind, args, count, item))
        nsvgXformPremultiply(xform, item);
    return close + 1;
}

}  // namespace

// The result starts from identity, so the caller's earlier matrix is overwritten, not combined.
// The item written last applies to points first: "translate(10) scale(2)" takes x = 1 to 2 and
// then to 12. Text matching no keyword is skipped a character at a time.
void nsvgParseTransform(float *xform, const char *text)
{
    nsvgXformIdentity(xform);
    const char *s = text;
    while (s && *s) {
        const char *next = s + 1;
        for (const TransformKeyword &keyword : kTransformKeywords) {
            if (startsWith(s, keyword.name)) {
                next = applyTransformItem(xform, s, keyword);
                break;
            }
        }
        s = next;
    }
}

}  // namespace rvsvgcore::svgparse
