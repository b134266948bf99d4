#pragma once

#include <string>
#include <string_view>

#include "console/Console.h"

namespace tracewright::stages {

// Writes "[<stage name>]<text>" to standard output: every console line of a
// stage carries its name.
inline void print_line(const std::string &stage_name, std::string_view text)
{
    std::string line;
    line.reserve(stage_name.size() + text.size() + 2);
    line += '[';
    line += stage_name;
    line += ']';
    line += text;
    console::write_out(line);
}

}  // namespace tracewright::stages
