/*
 * Maps G and M words to the codes the checker knows and answers questions about them. One
 * constexpr table is the source; the lookup by number and the letter masks are built from it at
 * compile time, so they can't disagree with it. codeOf() finds a word's id by its letter and
 * value, and codeInfo() and consumedLetterMask() then use the id as a row index. That index is
 * only right while the rows follow the CodeId order, which static assertions enforce.
 */
#include "gcode/checker/CodeId.h"

#include "gcode/checker/GCodeBlock.h"

#include <array>

namespace rv::gcode {

namespace {

constexpr std::string_view kAxes = "XYZABC";
constexpr std::string_view kG10Letters = "LPXYZABCR";
constexpr std::string_view kLinearLetters = "XYZABCF";
constexpr std::string_view kArcLetters = "XYZIJKRPF";
constexpr std::string_view kProbeLetters = "XYZFP";

using C = CodeId;
using A = AxisConsumer;

// A new code needs an enumerator, a row at the same place and a larger array size. If a row is
// forgotten, the array ends in a default row with the id Unknown, which fails the order check
// below. The third column is the number times ten: G38.2 is 382 and G4 is 40.
constexpr std::array<CodeInfo, 55> kCodes {{
    {C::Unknown, 0, 0, 0, A::None, ""},
    {C::G4, 'G', 40, 1, A::None, "P"},
    {C::G10, 'G', 100, 1, A::CoordinateCommand, kG10Letters},
    {C::G28, 'G', 280, 1, A::CoordinateCommand, kAxes},
    {C::G28_1, 'G', 281, 1, A::CoordinateCommand, kAxes},
    {C::G30, 'G', 300, 1, A::CoordinateCommand, kAxes},
    {C::G30_1, 'G', 301, 1, A::CoordinateCommand, kAxes},
    {C::G53, 'G', 530, 1, A::None, ""},
    {C::G92, 'G', 920, 1, A::CoordinateCommand, kAxes},
    {C::G92_1, 'G', 921, 1, A::None, ""},
    {C::G0, 'G', 0, 2, A::Motion, kLinearLetters},
    {C::G1, 'G', 10, 2, A::Motion, kLinearLetters},
    {C::G2, 'G', 20, 2, A::Motion, kArcLetters},
    {C::G3, 'G', 30, 2, A::Motion, kArcLetters},
    {C::G38_2, 'G', 382, 2, A::Motion, kProbeLetters},
    {C::G38_3, 'G', 383, 2, A::Motion, kProbeLetters},
    {C::G38_4, 'G', 384, 2, A::Motion, kProbeLetters},
    {C::G38_5, 'G', 385, 2, A::Motion, kProbeLetters},
    {C::G80, 'G', 800, 2, A::None, ""},
    {C::G90, 'G', 900, 4, A::None, ""},
    {C::G90_1, 'G', 901, 4, A::None, ""},
    {C::G91, 'G', 910, 4, A::None, ""},
    {C::G91_1, 'G', 911, 4, A::None, ""},
    {C::G93, 'G', 930, 5, A::None, "F"},
    {C::G94, 'G', 940, 5, A::None, "F"},
    {C::G64, 'G', 640, 10, A::None, ""},
    {C::G61, 'G', 610, 10, A::None, ""},
    {C::G61_1, 'G', 611, 10, A::None, ""},
    {C::G41, 'G', 410, 7, A::None, ""},
    {C::G42, 'G', 420, 7, A::None, ""},
    {C::G43, 'G', 430, 8, A::None, kAxes},
    {C::G43_1, 'G', 431, 8, A::ToolLengthCommand, kAxes},
    {C::G49, 'G', 490, 8, A::ToolLengthCommand, ""},
    {C::G17, 'G', 170, 3, A::None, ""},
    {C::G18, 'G', 180, 3, A::None, ""},
    {C::G19, 'G', 190, 3, A::None, ""},
    {C::G20, 'G', 200, 6, A::None, ""},
    {C::G21, 'G', 210, 6, A::None, ""},
    {C::G54, 'G', 540, 9, A::None, ""},
    {C::G55, 'G', 550, 9, A::None, ""},
    {C::G56, 'G', 560, 9, A::None, ""},
    {C::G57, 'G', 570, 9, A::None, ""},
    {C::G58, 'G', 580, 9, A::None, ""},
    {C::G59, 'G', 590, 9, A::None, ""},
    {C::M0, 'M', 0, 11, A::None, ""},
    {C::M1, 'M', 10, 11, A::None, ""},
    {C::M2, 'M', 20, 11, A::None, ""},
    {C::M30, 'M', 300, 11, A::None, ""},
    {C::M6, 'M', 60, 12, A::None, "T"},
    {C::M3, 'M', 30, 13, A::None, "S"},
    {C::M4, 'M', 40, 13, A::None, "S"},
    {C::M5, 'M', 50, 13, A::None, ""},
    {C::M7, 'M', 70, 14, A::None, ""},
    {C::M8, 'M', 80, 14, A::None, ""},
    {C::M9, 'M', 90, 14, A::None, ""},
}};

// Covers numbers up to 99.9; a row with larger tenths would index past the arrays and fail to
// compile.
constexpr int kLookupSize = 1000;  // tenths 0 .. 999

// Code by tenths, one array per letter, made from the table above.
struct CodeLookup
{
    // Zero initialisation fills the arrays with CodeId::Unknown, so numbers without a row need no
    // entry.
    std::array<CodeId, kLookupSize> g {};
    std::array<CodeId, kLookupSize> m {};
};

constexpr CodeLookup makeLookup()
{
    CodeLookup lookup {};
    // The Unknown row has letter 0 and enters neither array, so its tenths of 0 can't take the
    // place of G0 or M0.
    for (const CodeInfo &info : kCodes) {
        if (info.letter == 'G')
            lookup.g[info.tenths] = info.id;
        else if (info.letter == 'M')
            lookup.m[info.tenths] = info.id;
    }
    return lookup;
}

constexpr CodeLookup kLookup = makeLookup();

// letterMask of each code's consumed letters, in table order: a rule asks
// for them on every line.
constexpr std::array<std::uint32_t, kCodes.size()> makeConsumedMasks()
{
    std::array<std::uint32_t, kCodes.size()> masks {};
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        masks[i] = letterMask(kCodes[i].consumedLetters);
    return masks;
}

constexpr std::array<std::uint32_t, kCodes.size()> kConsumedMasks = makeConsumedMasks();

// Guards the direct indexing in codeInfo() and consumedLetterMask(): with two rows swapped, each
// would answer for the other's code.
constexpr bool tableInEnumOrder()
{
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (static_cast<std::size_t>(kCodes[i].id) != i)
            return false;
    }
    return true;
}
static_assert(tableInEnumOrder(), "code table rows follow the CodeId order");

constexpr bool motionCodesAreTheMovingOnes()
{
    for (const CodeInfo &info : kCodes) {
        // Compares both ways: a motion row missing from the header's mask fails, and so does a
        // mask bit whose row is no motion.
        if ((info.consumer == AxisConsumer::Motion) != ((kMotionCodes & codeBit(info.id)) != 0))
            return false;
    }
    return true;
}
static_assert(motionCodesAreTheMovingOnes(), "kMotionCodes holds the codes whose axis words make a move");

// A block with one word of a known code has no modal conflict.
constexpr bool everyKnownCodeHasAGroup()
{
    // Starts at 1 because row 0 is Unknown, whose group is rightly 0.
    for (std::size_t i = 1; i < kCodes.size(); ++i) {
        if (kCodes[i].modalGroup == 0)
            return false;
    }
    return true;
}
static_assert(everyKnownCodeHasAGroup(), "every known code belongs to a modal group");

}  // namespace

CodeId codeOf(const GCodeWord &word)
{
    if (!word.valid || (word.letter != 'G' && word.letter != 'M'))
        return CodeId::Unknown;
    // The half also absorbs binary rounding: 38.2 gives about 382.5 and is cut to 382, even if the
    // product falls just short of 382.
    const double tenths = word.value * 10.0 + 0.5;  // rounded half up below
    // Written so that NaN fails it as well. It must precede the conversion, which is undefined for
    // a double that doesn't fit the integer type. 100 gives 1000.5 and is Unknown.
    if (!(tenths >= 0.0 && tenths < kLookupSize))
        return CodeId::Unknown;
    const auto index = static_cast<std::size_t>(tenths);
    return word.letter == 'G' ? kLookup.g[index] : kLookup.m[index];
}

const CodeInfo &codeInfo(CodeId id)
{
    return kCodes[static_cast<std::size_t>(id)];
}

std::uint32_t consumedLetterMask(CodeId id)
{
    return kConsumedMasks[static_cast<std::size_t>(id)];
}

}  // namespace rv::gcode
