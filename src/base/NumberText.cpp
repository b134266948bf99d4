/*
 * Turns numbers into text and wraps the parsers' results for callers. Formatting tries a fast
 * writer first and goes to the C library's printf conversions when that returns null. The public
 * functions supply a stack buffer and build the string from the returned end pointer, so no
 * terminating NUL is relied on. Some of them report the value to the shared hook before writing.
 * The parsing functions turn a parsed prefix into an optional or an exception.
 */
#include "base/NumberText.h"

#include "base/NumberCore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace rv::base {

namespace {

using namespace numbercore;

// These values are what the hook receives as its int kind, so they are part of the
// NumberFormatHook contract.
enum HookKind { ShortestKind = 0, FixedKind = 1 };

// Atomic so that a hook installed late is still seen safely.
std::atomic<NumberFormatHook> gHook {nullptr};

void callHook(HookKind kind, double value)
{
    // The pointer is loaded once, so the null test and the call use the same hook even if another
    // thread replaces it in between. The acquire pairs with the release in setNumberFormatHook.
    if (const NumberFormatHook hook = gHook.load(std::memory_order_acquire))
        hook(kind, value);
}

// The fast shortest writer's text, else "%.6g"; NaN of either sign as "nan".
char *writeShortestText(char *buffer, double value)
{
    // Tested first because printf may write a NaN with its sign bit set as "-nan".
    if (std::isnan(value))
        return std::copy_n("nan", 3, buffer);
    if (char *end = writeShortestFast(buffer, value))
        return end;
    // Takes what the fast writer declines, such as 1234567, whose text needs an exponent:
    // "1.23457e+06".
    return writePrinted(buffer, kShortTextCapacity, "%.*g", 6, value);
}

// Below 1 the count grows so that about four significant digits survive: 0.05 gets 5 decimals and
// reads "0.05000".
int fixedDecimals(double value)
{
    // Negated so that NaN, which fails every comparison, lands here too and never reaches the
    // logarithm.
    if (!(value > 0.0))
        return 6;
    if (value >= 1.0)
        return 3;
    if (value >= 0.1)
        return 4;
    if (value >= 0.01)
        return 5;
    if (value >= 0.001)
        return 6;
    if (value >= 0.0001)
        return 7;
    // For 0.00005, -log10 is about 4.3, rounded up to 5, plus 3 gives 8 decimals: "0.00005000".
    // The smallest subnormal needs 327, which still fits kFixedTextCapacity.
    return static_cast<int>(std::ceil(-std::log10(value))) + 3;
}

// "%.*f" with the given decimals into a buffer of kFixedTextCapacity, its
// fraction's trailing zeros kept or dropped (and then a trailing point too).
// `digits`, when given, receives the "%.*f" text's digits as one integer,
// unless the C library wrote the text.
char *writeFixedText(char *buffer, int decimals, double value, FractionZeros zeros = FractionZeros::Keep,
    std::optional<std::uint64_t> *digits = nullptr)
{
    std::uint64_t written = 0;
    if (char *end = writeFixedFast(buffer, decimals, value, zeros, &written)) {
        if (digits)
            *digits = written;
        return end;
    }
    char *end = writePrinted(buffer, kFixedTextCapacity, "%.*f", decimals, value);
    // Without a point the final zeros belong to the whole number: "100" at 0 decimals must not
    // become "1". "inf" and "nan" leave here as well.
    if (zeros == FractionZeros::Keep || std::find(buffer, end, '.') == end)
        return end;
    // The point found above stops this loop at the latest. "3.000" shrinks to "3." and then loses
    // the point.
    while (end[-1] == '0')
        --end;
    return end[-1] == '.' ? end - 1 : end;
}

}  // namespace

std::string formatNumber(double value, int precision)
{
    if (precision == 6) {
        callHook(ShortestKind, value);
        char buffer[kShortTextCapacity];
        return {buffer, formatShortest(buffer, value)};
    }
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // True for negative zero as well, which "%.*g" would write as "-0".
    if (value == 0.0)
        return "0";
    char buffer[kShortTextCapacity];
    return {buffer, writePrinted(buffer, sizeof(buffer), "%.*g", precision, value)};
}

char *formatShortest(char (&buffer)[64], double value)
{
    // Drops the sign of negative zero. appendShortest skips this step by calling writeShortestText
    // directly.
    if (value == 0.0) {
        buffer[0] = '0';
        return buffer + 1;
    }
    return writeShortestText(buffer, value);
}

void appendNumber(std::string &out, double value)
{
    callHook(ShortestKind, value);
    char buffer[kShortTextCapacity];
    out.append(buffer, formatShortest(buffer, value));
}

void appendShortest(std::string &out, double value)
{
    char buffer[kShortTextCapacity];
    out.append(buffer, writeShortestText(buffer, value));
}

char *writeFixed(char (&buffer)[512], double value)
{
    return writeFixedText(buffer, fixedDecimals(value), value);
}

std::string formatFixed(double value, const std::string &suffix)
{
    std::string text;
    // The hook is called inside appendFixed, so calling it here too would report the value twice.
    appendFixed(text, value);
    text += suffix;
    return text;
}

void appendFixed(std::string &out, double value)
{
    callHook(FixedKind, value);
    char buffer[kFixedTextCapacity];
    out.append(buffer, writeFixed(buffer, value));
}

std::string formatFloatDefault(double value)
{
    char buffer[kFixedTextCapacity];
    return {buffer, writeFixedText(buffer, 6, value)};
}

void appendFixedDecimals(std::string &out, int decimals, double value)
{
    char buffer[kFixedTextCapacity];
    out.append(buffer, writeFixedText(buffer, decimals, value));
}

std::string formatFixedDecimals(int decimals, double value)
{
    std::string text;
    appendFixedDecimals(text, decimals, value);
    return text;
}

void appendFixedTrimmed(std::string &out, int decimals, double value)
{
    appendFixedTrimmedValue(out, decimals, value);
}

std::optional<double> appendFixedTrimmedValue(std::string &out, int decimals, double value)
{
    char buffer[kFixedTextCapacity];
    std::optional<std::uint64_t> digits;
    out.append(buffer, writeFixedText(buffer, decimals, value, FractionZeros::Drop, &digits));
    if (!digits)
        return std::nullopt;
    // The digits still include the zeros dropped from the text, so the divisor follows `decimals`:
    // 2.5 at 2 decimals gives "2.5", digits 250, and 250 / 100 = 2.5. The sign is passed
    // separately because the integer can't carry that of "-0".
    return decimalDigitsValue(*digits, decimals, std::signbit(value));
}

void appendGeneral(std::string &out, int precision, double value)
{
    char buffer[kShortTextCapacity];
    char *end = precision == 6 ? writeShortestFast(buffer, value) : nullptr;
    if (!end)
        end = writePrinted(buffer, sizeof(buffer), "%.*g", precision, value);
    out.append(buffer, end);
}

std::string formatGeneral(int precision, double value)
{
    std::string text;
    appendGeneral(text, precision, value);
    return text;
}

std::string formatRoundTrip(double value)
{
    if (value == 0.0)
        return "0";
    char buffer[kShortTextCapacity];
    std::string text;
    // 0.1 already passes at 15 digits, while 0.1 + 0.2 gives "0.3" at 15 and 16 and needs 17:
    // "0.30000000000000004".
    for (int precision = 15; precision <= 17; ++precision) {
        const auto written
            = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
        text.assign(buffer, written.ptr);
        // Read back as the C library does, so a subnormal value (a range error
        // there) keeps all 17 digits.
        const NumberPrefix back = parseDecimalFast(text);
        if (back.consumed == text.size() && !back.outOfRange && back.value == value)
            return text;
    }
    // The 17-digit text, also for a value that can't pass the test, such as NaN, which never
    // equals itself.
    return text;
}

std::string formatInteger(std::int64_t value)
{
    // The longest value, the most negative one, takes 20 characters, so to_chars can't run out of
    // room.
    char buffer[24];
    return {buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr};
}

void setNumberFormatHook(NumberFormatHook hook)
{
    gHook.store(hook, std::memory_order_release);
}

std::optional<double> tryParseDouble(std::string_view text, std::size_t *consumed)
{
    const NumberPrefix parsed = parseNumberPrefix(text);
    if (parsed.consumed == 0 || parsed.outOfRange)
        return std::nullopt;
    // Written on success only; after a failure the caller's count is as it was.
    if (consumed)
        *consumed = parsed.consumed;
    return parsed.value;
}

double stod(std::string_view text, std::size_t *consumed)
{
    const NumberPrefix parsed = parseNumberPrefix(text);
    if (parsed.outOfRange)
        throw std::out_of_range("stod: out of range");
    if (parsed.consumed == 0)
        throw std::invalid_argument("stod: no conversion");
    if (consumed)
        *consumed = parsed.consumed;
    return parsed.value;
}

float stof(std::string_view text, std::size_t *consumed)
{
    // Converted straight to float, since going through double could round twice.
    const FloatPrefix parsed = parseFloatPrefix(text);
    if (parsed.consumed == 0)
        throw std::invalid_argument("stof: no conversion");
    if (parsed.outOfRange)
        throw std::out_of_range("stof: out of range");
    if (consumed)
        *consumed = parsed.consumed;
    return parsed.value;
}

}  // namespace rv::base
