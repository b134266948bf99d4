#pragma once

#include <cstdint>
#include <string_view>

namespace rv::gcode {

struct GCodeWord;

// The G and M codes the checker knows, in table order; 0 is every other word.
enum class CodeId : std::uint8_t {
    Unknown = 0,
    G4,
    G10,
    G28,
    G28_1,
    G30,
    G30_1,
    G53,
    G92,
    G92_1,
    G0,
    G1,
    G2,
    G3,
    G38_2,
    G38_3,
    G38_4,
    G38_5,
    G80,
    G90,
    G90_1,
    G91,
    G91_1,
    G93,
    G94,
    G64,
    G61,
    G61_1,
    G41,
    G42,
    G43,
    G43_1,
    G49,
    G17,
    G18,
    G19,
    G20,
    G21,
    G54,
    G55,
    G56,
    G57,
    G58,
    G59,
    M0,
    M1,
    M2,
    M30,
    M6,
    M3,
    M4,
    M5,
    M7,
    M8,
    M9,
};

// One bit per code, so a block can tell at once which codes it holds.
inline constexpr std::uint64_t codeBit(CodeId id)
{
    return std::uint64_t {1} << static_cast<unsigned>(id);
}
static_assert(static_cast<unsigned>(CodeId::M9) < 64, "every code needs a bit of a block's code set");

inline constexpr std::uint64_t kProbeCodes
    = codeBit(CodeId::G38_2) | codeBit(CodeId::G38_3) | codeBit(CodeId::G38_4) | codeBit(CodeId::G38_5);
inline constexpr std::uint64_t kArcCodes = codeBit(CodeId::G2) | codeBit(CodeId::G3);
// The moves that need a feed rate.
inline constexpr std::uint64_t kFeedMotionCodes = codeBit(CodeId::G1) | kArcCodes | kProbeCodes;
// The codes whose axis words make a move; asked of every word of every line.
inline constexpr std::uint64_t kMotionCodes = codeBit(CodeId::G0) | kFeedMotionCodes;

enum class AxisConsumer : std::uint8_t { None, Motion, CoordinateCommand, ToolLengthCommand };

struct CodeInfo
{
    CodeId id = CodeId::Unknown;
    char letter = 0;
    int tenths = 0;  // the code's number times ten
    int modalGroup = 0;  // 0 unknown, 1 non-modal, 2 motion, ... 14 coolant
    AxisConsumer consumer = AxisConsumer::None;
    std::string_view consumedLetters;
};

// The code of a word: valid G or M words only, by their value times ten rounded.
CodeId codeOf(const GCodeWord &word);
const CodeInfo &codeInfo(CodeId id);
// The consumed letters of the code as a letter mask (bit letter - 'A').
std::uint32_t consumedLetterMask(CodeId id);

// G0, G1, G2, G3, G38.2 to G38.5.
inline bool isMotionCode(CodeId id)
{
    return (kMotionCodes & codeBit(id)) != 0;
}

}  // namespace rv::gcode
