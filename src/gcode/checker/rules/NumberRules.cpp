/*
 * Checks the numeric values of words: their form, digit count, sign, upper limits and wholeness.
 * Invalid words are handled by the format and missing value rules, and the rules that look at a
 * value skip them, so a malformed number is not judged twice. Most rules stop at the first
 * offending word and so report once per block. Two need more context: the zero feed rule reads the
 * modal feed, and the P rule applies only to blocks with an arc code.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

namespace rv::gcode::rules {

namespace {

// The message in intDigits spells out this limit, so the two must change together.
constexpr std::size_t kMaxIntegerDigits = 8;
constexpr double kMaxLineNumber = 10'000'000.0;
constexpr double kMaxToolNumber = 99'999'999.0;

using Profile = MachineProfile;

void format(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        // Invalid words are split by their text: non-empty text is reported here, empty text by
        // letterNoValue.
        if (!word.valid && !word.text.empty()) {
            std::string message = wordMessage(word.letter, " has malformed numeric value '");
            message.append(word.text).push_back('\'');
            sink.report(std::move(message));
            return;
        }
    }
}

void letterNoValue(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        if (word.text.empty()) {
            sink.report(wordMessage(word.letter, " requires a numeric value"));
            return;
        }
    }
}

// Counts the digits before the first non-digit, after one optional sign. "-123.45" gives 3, and
// leading zeros count, so "007" also gives 3.
std::size_t leadingDigits(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    std::size_t count = 0;
    while (count < text.size() && text[count] >= '0' && text[count] <= '9')
        ++count;
    return count;
}

void intDigits(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    // If even the longest text fits the limit, no word can exceed it and the scan is skipped.
    if (block.longestText <= kMaxIntegerDigits)
        return;
    for (const GCodeWord &word : block.words) {
        // A text no longer than the limit cannot lead with more digits.
        if (word.valid && word.text.size() > kMaxIntegerDigits
            && leadingDigits(word.text) > kMaxIntegerDigits) {
            sink.report(wordMessage(word.letter, " has more than 8 integer digits; value may overflow"));
            return;
        }
    }
}

// Used both by the test below and by the letter mask in kRules, which keeps the two in step.
constexpr std::string_view kNonNegativeLetters = "FNPST";

void noNegative(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        // Negative zero is not less than 0.0, so "F-0" passes.
        if (word.valid && word.value < 0.0
            && kNonNegativeLetters.find(word.letter) != std::string_view::npos) {
            sink.report(wordMessage(word.letter, " must be non-negative"));
            return;
        }
    }
}

// The first valid word of the letter that satisfies the test, reported with the message.
template <char Letter>
void reportFirstValid(
    const GCodeBlock &block, GCodeRuleSink &sink, bool (*fails)(double), std::string_view rest)
{
    for (const GCodeWord &word : block.words) {
        // A word that passes the test does not end the search, so a later failing word of the same
        // letter is still found. The test is a plain function pointer, so a lambda passed here
        // cannot capture.
        if (word.letter == Letter && word.valid && fails(word.value)) {
            sink.report(wordMessage(Letter, rest));
            return;
        }
    }
}

// Gives the negated test a name, since reportFirstValid needs a function it can point to.
bool notWhole(double value)
{
    return !isWhole(value);
}

void lInteger(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    reportFirstValid<'L'>(block, sink, notWhole, " must be an integer");
}

void eInteger(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    reportFirstValid<'E'>(block, sink, notWhole, " must be an integer");
}

void nMax(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    reportFirstValid<'N'>(
        block, sink, [](double value) { return value > kMaxLineNumber; }, " exceeds maximum permitted value");
}

void tMax(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    reportFirstValid<'T'>(
        block, sink, [](double value) { return value > kMaxToolNumber; }, " exceeds maximum permitted value");
}

void fZeroRetained(
    const GCodeBlock &block, const GCodeModalState &modal, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        if (word.letter != 'F' || !word.valid)
            continue;
        // Needs a known positive feed to retain. After F500, "F0" is reported; with no earlier
        // feed it is not.
        if (word.value <= 0.0 && modal.feedKnown && modal.feed > 0.0)
            sink.report("F <= 0 with prior positive feed rate; prior value is retained");
        // The first valid F settles the result, whether or not it was reported.
        return;
    }
}

void arcPInteger(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    if (!hasArcCode(block))
        return;
    const GCodeWord *p = firstWord(block, 'P');
    // An invalid P is left to the general number rules. Only the first P of the block is examined.
    if (!p || !p->valid)
        return;
    // P0 and P2 pass, while P-1 and P2.5 are reported.
    if (p->value < 0.0 || !isWhole(p->value))
        sink.report("P in G2/G3 must be a non-negative integer");
}

constexpr GCodeRule kRules[] = {
    {"num-format", kGCodeError, kPhaseNumbers, format, 0, 0, kInvalidWordTrait},
    {"num-letter-no-value", kGCodeError, kPhaseNumbers, letterNoValue, 0, 0, kInvalidWordTrait},
    {"num-int-digits", kGCodeWarning, kPhaseNumbers, intDigits},
    {"num-no-negative-fnpst", kGCodeError, kPhaseNumbers, noNegative, 0, letterMask(kNonNegativeLetters)},
    {"num-l-integer", kGCodeError, kPhaseNumbers, lInteger, 0, letterMask("L")},
    {"num-e-integer", kGCodeError, kPhaseNumbers, eInteger, 0, letterMask("E")},
    {"num-n-max", kGCodeError, kPhaseNumbers, nMax, 0, letterMask("N")},
    {"num-t-max", kGCodeError, kPhaseNumbers, tMax, 0, letterMask("T")},
    {"num-f-zero-retained", kGCodeWarning, kPhaseNumbers, fZeroRetained, 0, letterMask("F")},
    {"num-g23-p-integer", kGCodeError, kPhaseNumbers, arcPInteger, kArcCodes},
};

}  // namespace

std::span<const GCodeRule> numberRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
