/*
 * Keeps the words of written G-code lines as values beside the text, so that readers need not lex
 * the text again. A writer calls beginLine, appends words through the functions at the end, then
 * calls endLine to keep the line or dropLine to discard it; recordPlainLine instead takes a
 * finished line apart. Lines refer to their words by index and to the text by offset, so a record
 * fits only the text it was made with.
 */
#include "gcodecore/gcode/WrittenLines.h"

#include "base/NumberText.h"
#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace rvsvgcore {

namespace {

bool isUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// A name of more than one letter is written but not recorded: no single letter stands for it.
char letterOf(std::string_view name)
{
    return name.size() == 1 ? name[0] : 0;
}

}  // namespace

// Remembers where the text and the word list stand, so that the words of this line can be
// withdrawn later.
void WrittenLines::beginLine(const std::string &text)
{
    m_lineStart = text.size();
    m_lineWords = m_words.size();
    m_recording = true;
}

void WrittenLines::dropLine()
{
    m_words.resize(m_lineWords);
    m_recording = false;
}

// Keeps the last result, since the same number often comes again in a row. On a hit the text is
// not looked at, so it must always be the form appendShortestWord writes for that number.
std::optional<double> WrittenLines::shortestValue(double number, std::string_view text)
{
    // -0 and 0 are equal but written apart.
    const bool same = m_hasLastShortest && m_lastShortest == number
        && std::signbit(m_lastShortest) == std::signbit(number);
    if (!same) {
        // The same reading the lexer gives a word's number first.
        m_lastShortestValue = lexer_detail::shortDecimalValue(text);
        m_lastShortest = number;
        m_hasLastShortest = true;
    }
    return m_lastShortestValue;
}

void WrittenLines::endLine(const std::string &text)
{
    if (!m_recording)
        return;
    m_recording = false;
    if (text.empty() || text.back() != '\n' || m_words.size() == m_lineWords)
        return;
    // Anything after the last word (a trailing blank, say) is more than the
    // record holds: the readers would refuse the record and lex the line anyway.
    const WrittenWord &last = m_words.back();
    // Example: "G1 X2" with its line end, begun at 0, has its last number at 4 with length 1, and
    // 0 + 4 + 1 + 1 is the text size of 6.
    if (m_lineStart + last.at + last.length + 1 != text.size()) {
        m_words.resize(m_lineWords);
        return;
    }
    m_lines.push_back({m_lineStart, static_cast<std::uint32_t>(m_lineWords),
        static_cast<std::uint32_t>(m_words.size() - m_lineWords)});
}

// `offset` is where the other record's text begins in the joined text. The word count is taken
// before the insert: with 5 words held, the other's word 0 becomes word 5. The other record must
// not be this one, as the lists grow while it is read.
void WrittenLines::append(const WrittenLines &other, std::size_t offset)
{
    const auto wordOffset = static_cast<std::uint32_t>(m_words.size());
    m_words.insert(m_words.end(), other.m_words.begin(), other.m_words.end());
    for (Line line : other.m_lines) {
        line.start += offset;
        line.firstWord += wordOffset;
        m_lines.push_back(line);
    }
}

void WrittenLines::clear()
{
    m_lines.clear();
    m_words.clear();
    m_recording = false;
}

// The remembered shortest value stays behind; it depends on the number alone and holds for either
// record.
void WrittenLines::swap(WrittenLines &other) noexcept
{
    std::swap(m_lines, other.m_lines);
    std::swap(m_words, other.m_words);
    std::swap(m_lineStart, other.m_lineStart);
    std::swap(m_lineWords, other.m_lineWords);
    std::swap(m_recording, other.m_recording);
}

// Takes the line without its line end and keeps it whole or not at all. "G1 X2.5 Y3" gives numbers
// at 1, 4 and 9.
void WrittenLines::recordPlainLine(std::string_view line, std::size_t start)
{
    if (line.size() > kLongestLine)
        return;
    const std::size_t firstWord = m_words.size();
    std::size_t at = 0;
    std::size_t wordsEnd = 0;
    while (at < line.size()) {
        // Exactly one blank may separate words; a second one is no letter and ends the loop, which
        // discards the line.
        if (at > 0 && line[at++] != ' ')
            break;
        if (at >= line.size() || !isUpperLetter(line[at]))
            break;
        const char letter = line[at++];
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::optional<double> value = lexer_detail::shortDecimalValue(line.substr(at, end - at));
        if (!value)
            break;
        m_words.push_back(
            {*value, static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(end - at), letter});
        at = end;
        wordsEnd = end;
    }
    // A trailing blank, too, is more than the words.
    if (wordsEnd != line.size() || m_words.size() == firstWord) {
        m_words.resize(firstWord);
        return;
    }
    m_lines.push_back({start, static_cast<std::uint32_t>(firstWord),
        static_cast<std::uint32_t>(m_words.size() - firstWord)});
}

void appendCoordinateWord(
    std::string &out, std::string_view name, int precision, double value, WrittenLines *record)
{
    // Mostly an axis letter: one character is cheaper pushed than appended.
    if (name.size() == 1)
        out.push_back(name[0]);
    else
        out.append(name);
    const std::size_t numberStart = out.size();
    // The record gets the value returned by the writing, not the caller's own.
    const std::optional<double> written = appendCoordinateValue(out, precision, value);
    if (record)
        record->word(out, numberStart, letterOf(name), written);
}

void appendShortestWord(std::string &out, std::string_view name, double value, WrittenLines *record)
{
    out.append(name);
    const std::size_t numberStart = out.size();
    rv::base::appendGeneral(out, 6, value);
    if (record)
        record->word(out, numberStart, letterOf(name),
            record->shortestValue(value, std::string_view(out).substr(numberStart)));
}

void appendMotionCode(std::string &out, int code, WrittenLines *record)
{
    out += 'G';
    const std::size_t numberStart = out.size();
    // Works for a single digit only, so code must lie in 0 to 9.
    out += static_cast<char>('0' + code);
    if (record)
        record->word(out, numberStart, 'G', code);
    // The blank is not part of the word, so another word must follow or endLine refuses the line.
    out += ' ';
}

WrittenLines recordPlainLines(std::string_view text)
{
    WrittenLines record;
    std::size_t start = 0;
    forEachLine(text, [&](std::string_view line) {
        // An unterminated rest is no line yet.
        if (start + line.size() < text.size())
            record.recordPlainLine(line, start);
        // The added 1 steps over the line end. In "G0\nG1" the second line starts at 3 and reaches
        // the text's end at 5, so it is not recorded.
        start += line.size() + 1;
    });
    return record;
}

}  // namespace rvsvgcore
