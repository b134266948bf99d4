#pragma once

// The moves a writer put into a text, as values: each recorded line's words
// with their letters, the places of their number texts and the numbers those
// texts read as. The program's checker and its time estimate take a recorded
// line from here instead of lexing it again; a line the writer did not record
// (macros, comments, the odd number in exponent form) is read from its text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// Sixteen bytes: a pass records millions. Recorded lines are short.
struct WrittenWord
{
    double value = 0.0;  // what the number text reads as
    std::uint16_t at = 0;  // index of the number text in its line, after the letter
    std::uint16_t length = 0;  // of the number text
    char letter = 0;  // upper case, directly before the number text
};

class WrittenLines
{
public:
    struct Line
    {
        std::size_t start = 0;  // index of the line in the text
        std::uint32_t firstWord = 0;
        std::uint32_t wordCount = 0;
    };

    // Starts recording the line that the writer begins at the end of `text`.
    void beginLine(const std::string &text);
    // The word whose letter the writer appended right before `numberStart`
    // and whose number text, a plain decimal reading as `value`, runs from
    // there to the end of `text`. Without a value the line is not recorded.
    // Inline: the writers call it for every number they write.
    void word(const std::string &text, std::size_t numberStart, char letter, std::optional<double> value)
    {
        if (!m_recording)
            return;
        if (!value || letter < 'A' || letter > 'Z' || numberStart <= m_lineStart || numberStart >= text.size()
            || text.size() - m_lineStart > kLongestLine) {
            dropLine();
            return;
        }
        m_words.push_back({*value, static_cast<std::uint16_t>(numberStart - m_lineStart),
            static_cast<std::uint16_t>(text.size() - numberStart), letter});
    }
    // What `text`, the shortest form of `number`, reads as: read once while the
    // writer repeats the number, as a pass does its few feeds.
    std::optional<double> shortestValue(double number, std::string_view text);
    // Ends the line; `text` ends with its line feed.
    void endLine(const std::string &text);

    // Records the line (without its line feed) that stands at `start` of the
    // text, when it holds words only: each an upper-case letter directly
    // followed by a plain decimal, one blank between them.
    void recordPlainLine(std::string_view line, std::size_t start);
    // Records `other`, whose lines stand in a text appended at `offset` of this one's.
    void append(const WrittenLines &other, std::size_t offset);
    void clear();
    void swap(WrittenLines &other) noexcept;

    const std::vector<Line> &lines() const { return m_lines; }
    std::span<const WrittenWord> wordsOf(const Line &line) const
    {
        return std::span<const WrittenWord>(m_words).subspan(line.firstWord, line.wordCount);
    }

private:
    // The places of a recorded line's words fit in 16 bits.
    static constexpr std::size_t kLongestLine = 0xFFFF;

    // Forgets the line being recorded: it is read from its text instead.
    void dropLine();

    std::vector<Line> m_lines;
    std::vector<WrittenWord> m_words;
    // The line being recorded, or none.
    std::size_t m_lineStart = 0;
    std::size_t m_lineWords = 0;
    bool m_recording = false;
    // The last number written in shortest form and what its text reads as.
    double m_lastShortest = 0.0;
    std::optional<double> m_lastShortestValue;
    bool m_hasLastShortest = false;
};

// Writers of one word that also record it when given a record: the name (an
// axis name, or a letter), then the number.
// The coordinate as appendCoordinate writes it.
void appendCoordinateWord(
    std::string &out, std::string_view name, int precision, double value, WrittenLines *record);
// The number in shortest form (6 significant digits).
void appendShortestWord(std::string &out, std::string_view name, double value, WrittenLines *record);
// "G0 " to "G3 ".
void appendMotionCode(std::string &out, int code, WrittenLines *record);

// The record of every plain line of `text` (as recordPlainLine takes them):
// for a text made once and then copied many times.
WrittenLines recordPlainLines(std::string_view text);

}  // namespace rvsvgcore
