#include "CsvDialect.h"

#include <string_view>
#include <utility>
#include <vector>

namespace text_engine {

namespace {

constexpr std::string_view kFallbackDelimiters = ",\t; :|";
constexpr auto npos = std::string_view::npos;

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool isDelimiterCandidate(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    const bool wordByte = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
        || (byte >= '0' && byte <= '9') || c == '_';
    return byte < 0x80 && !wordByte && c != '\n' && c != '\r' && !isQuote(c);
}

// Counts kept in order of first appearance; the most counted wins, the first
// seen on a tie.
class Tally
{
public:
    void add(char c)
    {
        for (auto &[value, count] : m_counts) {
            if (value == c) {
                ++count;
                return;
            }
        }
        m_counts.emplace_back(c, 1);
    }
    bool empty() const { return m_counts.empty(); }
    char winner() const
    {
        std::pair<char, int> best {0, 0};
        for (const auto &entry : m_counts) {
            if (entry.second > best.second)
                best = entry;
        }
        return best.first;
    }

private:
    std::vector<std::pair<char, int>> m_counts;
};

// The quote that closes the cell opened at `open`; a doubled quote is text.
std::size_t closingQuote(std::string_view line, std::size_t open)
{
    const char quote = line[open];
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] != quote)
            continue;
        if (i + 1 < line.size() && line[i + 1] == quote) {
            ++i;
            continue;
        }
        return i;
    }
    return npos;
}

// The opening quote right after the delimiter at `at`, or after one space.
std::size_t quoteAfter(std::string_view line, std::size_t at)
{
    if (at + 1 < line.size() && isQuote(line[at + 1]))
        return at + 1;
    if (at + 2 < line.size() && line[at + 1] == ' ' && isQuote(line[at + 2]))
        return at + 2;
    return npos;
}

struct Tallies
{
    Tally quotes;
    Tally delimiters;
};

// Quoted cells with the same delimiter on both sides.
void tallySurroundedCells(std::string_view line, Tallies &tallies)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        const auto open = isDelimiterCandidate(c) ? quoteAfter(line, i) : npos;
        if (open == npos) {
            ++i;
            continue;
        }
        const auto close = closingQuote(line, open);
        if (close != npos && close + 1 < line.size() && line[close + 1] == c) {
            tallies.quotes.add(line[open]);
            tallies.delimiters.add(c);
            i = close + 2;
        } else {
            ++i;
        }
    }
}

// A quoted first cell followed by a delimiter.
void tallyLeadingCell(std::string_view line, Tallies &tallies)
{
    if (line.empty() || !isQuote(line.front()))
        return;
    const auto close = closingQuote(line, 0);
    if (close != npos && close + 1 < line.size() && isDelimiterCandidate(line[close + 1])) {
        tallies.quotes.add(line.front());
        tallies.delimiters.add(line[close + 1]);
    }
}

// A delimiter followed by a quoted cell that ends the line.
void tallyTrailingCell(std::string_view line, Tallies &tallies)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!isDelimiterCandidate(line[i]))
            continue;
        const auto open = quoteAfter(line, i);
        if (open != npos && closingQuote(line, open) == line.size() - 1) {
            tallies.quotes.add(line[open]);
            tallies.delimiters.add(line[i]);
            return;
        }
    }
}

void tallyWholeLineQuoted(std::string_view line, Tallies &tallies)
{
    if (!line.empty() && isQuote(line.front()) && closingQuote(line, 0) == line.size() - 1)
        tallies.quotes.add(line.front());
}

char fallbackDelimiter(std::string_view line)
{
    for (const char candidate : kFallbackDelimiters) {
        if (line.find(candidate) != npos)
            return candidate;
    }
    return 0;
}

}  // namespace

CsvDialect sniffCsvDialect(const std::string &firstLine)
{
    const std::string_view line = firstLine;
    Tallies tallies;
    for (const auto pattern :
        {tallySurroundedCells, tallyLeadingCell, tallyTrailingCell, tallyWholeLineQuoted}) {
        pattern(line, tallies);
        if (!tallies.quotes.empty())
            break;
    }
    CsvDialect dialect;
    if (!tallies.quotes.empty())
        dialect.quote = tallies.quotes.winner();
    dialect.delimiter = tallies.delimiters.empty() ? fallbackDelimiter(line) : tallies.delimiters.winner();
    return dialect;
}

}  // namespace text_engine
