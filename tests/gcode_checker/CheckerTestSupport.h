/*
 * Runs the G-code checker over lines given by a test and helps to pick its findings apart. The
 * text goes through process() first, and finish() then yields the report.
 */
#pragma once

#include "gcode/checker/GCodeChecker.h"

#include <string>
#include <vector>

namespace rv::test {

// Every line gets a newline; every finding is kept.
inline gcode::GCodeCheckReport checkLines(const std::vector<std::string> &lines,
    const gcode::MachineProfile &profile = {}, std::string *output = nullptr)
{
    gcode::GCodeChecker checker(profile, gcode::GCodeCheckerOptions {true});
    std::string text;
    for (const std::string &line : lines)
        text.append(line).push_back('\n');
    const std::string written = checker.process(text);
    // The rewritten program is handed out only when the caller asks for it.
    if (output)
        *output = written;
    return checker.finish();
}

// Returns copies in report order, or an empty vector when the line has no findings.
inline std::vector<gcode::GCodeDiagnostic> diagnosticsOnLine(const gcode::GCodeCheckReport &report, int line)
{
    std::vector<gcode::GCodeDiagnostic> found;
    for (const gcode::GCodeDiagnostic &diagnostic : report.diagnostics) {
        if (diagnostic.line == line)
            found.push_back(diagnostic);
    }
    return found;
}

// Sets only the three travels; everything else keeps the profile's defaults.
inline gcode::MachineProfile profileWithTravel(double x, double y, double z)
{
    gcode::MachineProfile profile;
    profile.x.travel = x;
    profile.y.travel = y;
    profile.z.travel = z;
    return profile;
}

}  // namespace rv::test
