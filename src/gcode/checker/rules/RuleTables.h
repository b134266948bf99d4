#pragma once

#include "gcode/checker/GCodeRule.h"

#include <span>

namespace rv::gcode::rules {

// The ten rule tables, joined in this order into the registry.
std::span<const GCodeRule> lexicalRules();
std::span<const GCodeRule> numberRules();
std::span<const GCodeRule> wordRules();
std::span<const GCodeRule> commandRules();
std::span<const GCodeRule> modalRules();
std::span<const GCodeRule> probeRules();
std::span<const GCodeRule> arcRules();
std::span<const GCodeRule> blockRules();
std::span<const GCodeRule> dispatchRules();
std::span<const GCodeRule> jogRules();

}  // namespace rv::gcode::rules
