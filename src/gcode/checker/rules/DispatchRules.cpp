/*
 * Checks the raw text of a block for '$' and '[ESP' settings commands rather than its parsed
 * words. One rule reports a command that is pushed off column 0 by a space or tab. The other cuts
 * the command out of text that starts with '$' or '[' and reports it when the lookup tables mark
 * it privileged. The two do not overlap: an indented "$H" fails the column rule and never reaches
 * the privilege lookup. Both are listed in kRules, which dispatchRules hands out as a span over
 * static storage.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <charconv>

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;

enum class Match { Exact, Prefix };

struct SettingsCommand
{
    // Compared case-sensitively with the command text, so "$h" does not match the "$H" row.
    std::string_view entry;
    // Exact keeps a short entry from claiming longer commands: "$N" does not match "$NVX", which
    // goes on to its own Prefix row.
    Match match;
    // Only level 1 counts as privileged in the lookup below.
    int level;
};

// Top to bottom, the first matching row gives the privilege level.
constexpr SettingsCommand kDollarCommands[] = {
    {"$$", Match::Exact, 0},
    {"$X", Match::Exact, 0},
    {"$SC", Match::Exact, 0},
    {"$S", Match::Exact, 0},
    {"$G", Match::Exact, 0},
    {"$I", Match::Exact, 0},
    {"$A", Match::Exact, 0},
    {"$E", Match::Exact, 0},
    {"$N", Match::Exact, 0},
    {"$C", Match::Exact, 0},
    {"$T", Match::Exact, 0},
    {"$J=", Match::Prefix, 0},
    {"$H", Match::Prefix, 1},
    {"$RST=", Match::Prefix, 1},
    {"$NVX", Match::Prefix, 1},
    {"$MD", Match::Prefix, 1},
    {"$ME", Match::Prefix, 1},
    {"$MI", Match::Prefix, 1},
    {"$", Match::Exact, 0},
};

struct NumberRange
{
    // Both ends are inclusive, so a single number is written as a range with equal ends.
    int low, high;
};

constexpr NumberRange kPrivilegedEsp[]
    = {{100, 116}, {200, 221}, {420, 420}, {444, 444}, {555, 555}, {600, 600}, {700, 721}};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Expects the command cut off after its closing bracket. "[ESP220]" leaves the digits "220", which
// fall in 200 to 221, so the result is true; "[ESP300]" falls in no range and gives false.
bool privilegedBracketCommand(std::string_view command)
{
    constexpr std::string_view kPrefix = "[ESP";
    if (!command.starts_with(kPrefix) || !command.ends_with(']'))
        return false;
    // The prefix holds no ']', so a command that passed both tests has at least five characters
    // and the length cannot wrap below zero.
    const std::string_view digits = command.substr(kPrefix.size(), command.size() - kPrefix.size() - 1);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first non-digit without an error, so the end pointer must also be
    // checked to reject "100x". A number too large for int comes back as an error.
    if (digits.empty() || digits[0] == '-' || error != std::errc() || end != digits.data() + digits.size())
        return false;
    for (const NumberRange &range : kPrivilegedEsp) {
        if (number >= range.low && number <= range.high)
            return true;
    }
    return false;
}

// A command that matches no row, such as "$100=10", counts as unprivileged.
bool privilegedDollarCommand(std::string_view command)
{
    for (const SettingsCommand &row : kDollarCommands) {
        const bool matches
            = row.match == Match::Exact ? command == row.entry : command.starts_with(row.entry);
        if (matches)
            return row.level == 1;
    }
    return false;
}

void leadingWhitespace(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    const std::string_view text = block.text;
    const std::size_t first = rvsvgcore::firstNonBlank(text);
    if (!text.empty() && isBlank(text[0]) && first != std::string_view::npos
        && (text[first] == '$' || text[first] == '['))
        sink.report("settings commands must begin at column 0; leading whitespace breaks dispatch");
}

void authCeiling(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    const std::string_view text = block.text;
    if (text.empty() || (text[0] != '[' && text[0] != '$'))
        return;
    std::string_view command;
    bool privileged = false;
    if (text[0] == '[') {
        const std::size_t close = text.find(']');
        // Anything after the first ']' is dropped. With no ']' the whole text is passed on and
        // then fails the closing bracket test.
        command = close == std::string_view::npos ? text : text.substr(0, close + 1);
        privileged = privilegedBracketCommand(command);
    } else {
        // Trailing text must go before the lookup, or "$X ; note" would miss its Exact row. With
        // no whitespace, npos makes substr keep the whole text.
        command = text.substr(0, text.find_first_of(" \t\n\v\f\r"));
        privileged = privilegedDollarCommand(command);
    }
    if (!privileged)
        return;
    std::string message = "settings command '";
    message.append(command).append("' requires elevated privilege and is rejected in files");
    sink.report(std::move(message));
}

constexpr GCodeRule kRules[] = {
    {"dispatch-leading-whitespace", kGCodeError, kPhaseDispatch, leadingWhitespace},
    {"dispatch-auth-ceiling", kGCodeError, kPhaseDispatch, authCeiling},
};

}  // namespace

std::span<const GCodeRule> dispatchRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
