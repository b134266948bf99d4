#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

namespace rv::gcode::rules {

namespace {

constexpr std::uint32_t kMaxLineLength = 255;

void lineLength(const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    if (block.length >= kMaxLineLength)
        sink.report("line exceeds maximum length of 255 characters");
}

void blockDelete(
    const GCodeBlock &block, const GCodeModalState &, const MachineProfile &, GCodeRuleSink &sink)
{
    for (const GCodeStrayChar &stray : block.strayChars) {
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
        if (stray.ch == '%' || stray.ch == '/')
            continue;
        std::string message = "unexpected character '";
        message.push_back(stray.ch);
        message.append("' at column ").append(std::to_string(stray.column));
        sink.report(std::move(message));
        return;
    }
}

constexpr GCodeRule kRules[] = {
    {"lex-line-length", kGCodeError, kPhaseLexical, lineLength},
    {"lex-block-delete", kGCodeError, kPhaseLexical, blockDelete},
    {"lex-percent-ignored", kGCodeWarning, kPhaseLexical, percentIgnored},
    {"lex-unexpected-char", kGCodeError, kPhaseLexical, unexpectedChar},
};

}  // namespace

std::span<const GCodeRule> lexicalRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
