#include "text_engine/NumberText.h"

#include "NumberCore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace text_engine {

namespace {

using namespace numbercore;

enum HookKind { ShortestKind = 0, FixedKind = 1 };

// Atomic so that a hook installed late is still seen safely.
std::atomic<NumberFormatHook> gHook {nullptr};

void callHook(HookKind kind, double value)
{
    if (const NumberFormatHook hook = gHook.load(std::memory_order_acquire))
        hook(kind, value);
}

// The fast shortest writer's text, else "%.6g"; NaN of either sign as "nan".
char *writeShortestText(char *buffer, double value)
{
    if (std::isnan(value))
        return std::copy_n("nan", 3, buffer);
    if (char *end = writeShortestFast(buffer, value))
        return end;
    return writePrinted(buffer, kShortTextCapacity, "%.*g", 6, value);
}

int fixedDecimals(double value)
{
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
    return static_cast<int>(std::ceil(-std::log10(value))) + 3;
}

// "%.*f" with the given decimals into a buffer of kFixedTextCapacity.
char *writeFixedText(char *buffer, int decimals, double value)
{
    if (char *end = writeFixedFast(buffer, decimals, value))
        return end;
    return writePrinted(buffer, kFixedTextCapacity, "%.*f", decimals, value);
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
    if (value == 0.0)
        return "0";
    char buffer[kShortTextCapacity];
    return {buffer, writePrinted(buffer, sizeof(buffer), "%.*g", precision, value)};
}

char *formatShortest(char (&buffer)[64], double value)
{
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

void appendGeneral(std::string &out, int precision, double value)
{
    char buffer[kShortTextCapacity];
    char *end = precision == 6 ? writeShortestFast(buffer, value) : nullptr;
    if (!end)
        end = writePrinted(buffer, sizeof(buffer), "%.*g", precision, value);
    out.append(buffer, end);
}

std::string formatDuration(int milliseconds, double amount)
{
    const double seconds = milliseconds != 0 ? amount / 1000.0 : amount;
    // The hours form is longer than the 31 characters the seconds form is cut to.
    char buffer[64];
    if (seconds < 10.0)
        return {buffer, writePrinted(buffer, 32, "%.*f Seconds", 3, seconds)};
    const auto whole = static_cast<int>(std::lround(seconds));
    int length = 0;
    if (whole <= 59)
        length = std::snprintf(buffer, sizeof(buffer), "%02d Seconds", whole);
    else if (whole <= 3599)
        length = std::snprintf(buffer, sizeof(buffer), "%d:%02d (Minutes, seconds)", whole / 60, whole % 60);
    else
        length = std::snprintf(buffer, sizeof(buffer), "%d:%02d:%02d (Hours, minutes, seconds)", whole / 3600,
            (whole / 60) % 60, whole % 60);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 63)));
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
    const FloatPrefix parsed = parseFloatPrefix(text);
    if (parsed.consumed == 0)
        throw std::invalid_argument("stof: no conversion");
    if (parsed.outOfRange)
        throw std::out_of_range("stof: out of range");
    if (consumed)
        *consumed = parsed.consumed;
    return parsed.value;
}

}  // namespace text_engine
