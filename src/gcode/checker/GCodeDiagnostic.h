#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rv::gcode {

enum GCodeSeverity : std::int32_t { kGCodeError = 0, kGCodeWarning = 1 };

// The id of the travel check's findings: a target outside the machine's travel.
inline constexpr std::string_view kBoundsRuleId = "bounds-out-of-range";

struct GCodeDiagnostic
{
    std::string_view ruleId;  // a static kebab-case id
    std::int32_t severity = kGCodeError;
    std::int32_t line = 0;  // counted from 1
    std::string message;
};

struct GCodeCheckerOptions
{
    // False keeps only the first finding of each rule id for the checker's whole life.
    bool reportEveryOccurrence = false;
};

struct GCodeCheckReport
{
    std::int32_t droppedLines = 0;
    std::int32_t boundsViolations = 0;
    std::int32_t emittedMotionLines = 0;
    std::vector<GCodeDiagnostic> diagnostics;
};

// Where rules and the travel check record findings.
struct GCodeDiagnosticSink
{
    bool reportEveryOccurrence = false;
    std::vector<GCodeDiagnostic> diagnostics;
    std::unordered_set<std::string_view> seenRuleIds;
};

}  // namespace rv::gcode
