#pragma once

#include "gcode/MachineProfile.h"
#include "gcode/checker/GCodeDiagnostic.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv::gcode {

struct GCodeBlock;
struct GCodeModalState;
struct GCodeRule;

// What a rule check writes to: the sink, bound to the rule and the block's line.
class GCodeRuleSink
{
public:
    GCodeRuleSink(GCodeDiagnosticSink &sink, const GCodeRule &rule, std::int32_t line)
        : m_sink(sink)
        , m_rule(rule)
        , m_line(line)
    { }

    void report(std::string message);

private:
    GCodeDiagnosticSink &m_sink;
    const GCodeRule &m_rule;
    std::int32_t m_line;
};

using GCodeRuleCheck = void (*)(const GCodeBlock &block, const GCodeModalState &modal,
    const MachineProfile &profile, GCodeRuleSink &sink);

enum GCodeRulePhase : std::int32_t {
    kPhaseLexical = 0,
    kPhaseNumbers = 1,
    kPhaseWords = 2,
    kPhaseCommands = 3,
    kPhaseArcs = 4,
    kPhaseDispatch = 6,
    kPhaseJog = 7,
};

// Kinds of block a rule may need besides its codes and letters: most lines
// are plain moves that have none of them.
enum GCodeBlockTrait : std::uint32_t {
    kInvalidWordTrait = 1u << 0,  // a word without a valid number
    kRepeatedLetterTrait = 1u << 1,
    kTwoCodesTrait = 1u << 2,  // two words of a known code
    kStrayCharTrait = 1u << 3,  // a character outside words and comments
    kLongLineTrait = 1u << 4,  // a line of kLongLine characters or more
};

// Lines of this many characters or more are too long for the controller.
inline constexpr std::uint32_t kLongLine = 255;

struct GCodeRule
{
    std::string_view id;
    std::int32_t severity = kGCodeError;
    std::int32_t phase = kPhaseLexical;
    GCodeRuleCheck check = nullptr;
    // What a block needs for this rule to report on it: one of these codes
    // (codeBit set) and a word of one of these letters (letterMask); 0 for
    // either means any block. Most rules watch a few codes or letters, and
    // most lines are plain moves that the checker then passes by.
    std::uint64_t codes = 0;
    std::uint32_t letters = 0;
    // GCodeBlockTrait bits that a block needs all of; 0 for none.
    std::uint32_t needs = 0;
};

}  // namespace rv::gcode
