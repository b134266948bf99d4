/*
 * Reports problems found at character level: lines that are too long and stray characters the
 * block has recorded. The stray character rules each scan the same list, pick out their own
 * characters and stop at the first hit, so each gives at most one report per block. The '%' rule
 * is a warning, while the others are errors.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

namespace rv::gcode::rules {

namespace {

void lineLength(const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    // The comparison includes kLongLine itself, so that length is already reported.
    if (block.length >= kLongLine)
        sink.report("line exceeds maximum length of 255 characters");
}

void blockDelete(
    const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    for (const GCodeStrayChar &stray : block.strayChars) {
        // Only a slash in column 1 counts as the block delete prefix.
        if (stray.ch == '/' && stray.column == 1) {
            sink.report("block delete '/' prefix is not supported");
            return;
        }
    }
}

void percentIgnored(
    const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    for (const GCodeStrayChar &stray : block.strayChars) {
        if (stray.ch == '%') {
            sink.report("'%' character is silently dropped");
            return;
        }
    }
}

void unexpectedChar(
    const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    for (const GCodeStrayChar &stray : block.strayChars) {
        // Both characters are left out here, so a stray '%' draws only the warning from
        // percentIgnored and not an error as well.
        if (stray.ch == '%' || stray.ch == '/')
            continue;
        std::string message = "unexpected character '";
        message.push_back(stray.ch);
        message.append("' at column ").append(std::to_string(stray.column));
        sink.report(std::move(message));
        return;
    }
}

// The last column carries the block trait tied to each rule: long line or stray character. A rule
// that starts to look at something else needs its trait reconsidered.
constexpr GCodeRule kRules[] = {
    {"lex-line-length", kGCodeError, kPhaseLexical, lineLength, 0, 0, kLongLineTrait},
    {"lex-block-delete", kGCodeError, kPhaseLexical, blockDelete, 0, 0, kStrayCharTrait},
    {"lex-percent-ignored", kGCodeWarning, kPhaseLexical, percentIgnored, 0, 0, kStrayCharTrait},
    {"lex-unexpected-char", kGCodeError, kPhaseLexical, unexpectedChar, 0, 0, kStrayCharTrait},
};

}  // namespace

std::span<const GCodeRule> lexicalRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
