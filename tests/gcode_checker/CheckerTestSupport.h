#pragma once

#include "gcode/checker/GCodeChecker.h"

#include <string>
#include <vector>

namespace rv::test {

// Every line gets a newline; every finding is kept.
inline GCodeCheckReport checkLines(
    const std::vector<std::string> &lines, const MachineProfile &profile = {}, std::string *output = nullptr)
{
    GCodeChecker checker(profile, GCodeCheckerOptions {true});
    std::string text;
    for (const std::string &line : lines)
        text.append(line).push_back('\n');
    const std::string written = checker.process(text);
    if (output)
        *output = written;
    return checker.finish();
}

inline std::vector<GCodeDiagnostic> diagnosticsOnLine(const GCodeCheckReport &report, int line)
{
    std::vector<GCodeDiagnostic> found;
    for (const GCodeDiagnostic &diagnostic : report.diagnostics) {
        if (diagnostic.line == line)
            found.push_back(diagnostic);
    }
    return found;
}

inline MachineProfile profileWithTravel(double x, double y, double z)
{
    MachineProfile profile;
    profile.x.travel = x;
    profile.y.travel = y;
    profile.z.travel = z;
    return profile;
}

}  // namespace rv::test
