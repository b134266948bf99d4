// rv-gcode-check: runs a G-code file through the checker the generator uses and
// prints the report, so hand-written files can be tried against the rules.
#include "gcode/MachineProfile.h"
#include "gcode/checker/GCodeChecker.h"
#include "settings/MachineID.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace rv::gcode {
namespace {

int usage()
{
    std::cerr << "usage: rv-gcode-check [--every] <file.gcode> [machine-type]\n"
                 "  machine-type  the machine's type number (default 6, Generic)\n"
                 "  --every       report every finding, not only the first of each rule\n";
    return 2;
}

void printReport(const GCodeCheckReport &report)
{
    std::cout << "dropped lines: " << report.droppedLines << '\n'
              << "emitted motion lines: " << report.emittedMotionLines << '\n'
              << "travel violations: " << report.boundsViolations << '\n'
              << "diagnostics: " << report.diagnostics.size() << '\n';
    for (const GCodeDiagnostic &diagnostic : report.diagnostics) {
        std::cout << "line " << diagnostic.line << ": "
                  << (diagnostic.severity == kGCodeError ? "error" : "warning") << " [" << diagnostic.ruleId
                  << "] " << diagnostic.message << '\n';
    }
}

}  // namespace
}  // namespace rv::gcode

int main(int argc, char **argv)
{
    bool every = false;
    int argi = 1;
    // The switch counts in first place alone; after the path it is read as a machine type, fails
    // to parse and brings up the usage text.
    if (argi < argc && std::string_view(argv[argi]) == "--every") {
        every = true;
        ++argi;
    }
    if (argi >= argc || argc - argi > 2)
        return rv::gcode::usage();
    const std::string path = argv[argi];
    int machineType = rv::settings::Machine::Generic;
    if (argi + 1 < argc) {
        char *end = nullptr;
        // A number must fill the whole argument: 12x stops at the x and is turned down.
        machineType = static_cast<int>(std::strtol(argv[argi + 1], &end, 10));
        if (*end != '\0')
            return rv::gcode::usage();
    }
    // Binary mode keeps carriage returns, so the checker sees the file's own bytes on platforms
    // that translate line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "rv-gcode-check: cannot open " << path << '\n';
        return 2;
    }
    std::ostringstream content;
    content << file.rdbuf();

    rv::gcode::GCodeChecker checker(
        rv::gcode::machineProfileForType(machineType), rv::gcode::GCodeCheckerOptions {every});
    // The filtered text is discarded here; what counts is the findings gathered on the way.
    checker.process(content.str());
    // Has to follow process, as a last line without a line feed is validated here.
    const rv::gcode::GCodeCheckReport report = checker.finish();
    rv::gcode::printReport(report);
    // Exit status 1 means at least one error, 0 none; warnings alone still give 0, and 2 is kept
    // for bad usage or a file that does not open.
    for (const rv::gcode::GCodeDiagnostic &diagnostic : report.diagnostics) {
        if (diagnostic.severity == rv::gcode::kGCodeError)
            return 1;
    }
    return 0;
}
