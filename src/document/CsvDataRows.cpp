#include "document/CsvDataRows.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "settings/JSettings.h"

namespace rv {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kDelimiterCandidates = ",\t; :|";

struct CsvDialect
{
    char quote = '"';
    std::optional<char> delimiter;
};

bool isAsciiWordOrSpecial(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || c == '_' || c == '"' || c == '\'' || c == '\0' || c == '\n' || c == '\r';
}

// The byte right after a quoted first field, when it can be a delimiter.
std::optional<char> delimiterAfterQuotedField(std::string_view firstLine, char quote)
{
    if (firstLine.size() < 2 || firstLine.front() != quote)
        return std::nullopt;
    std::size_t i = 1;
    while (i < firstLine.size()) {
        if (firstLine[i] != quote) {
            ++i;
            continue;
        }
        if (i + 1 < firstLine.size() && firstLine[i + 1] == quote) {
            i += 2;
            continue;
        }
        break;
    }
    if (i + 1 >= firstLine.size())
        return std::nullopt;
    const char next = firstLine[i + 1];
    if (static_cast<unsigned char>(next) >= 0x80 || isAsciiWordOrSpecial(next))
        return std::nullopt;
    return next;
}

CsvDialect sniffDialect(std::string_view data)
{
    std::string_view firstLine = data.substr(0, data.find('\n'));
    if (firstLine.ends_with('\r'))
        firstLine.remove_suffix(1);
    CsvDialect dialect;
    if (firstLine.empty())
        return dialect;
    if (firstLine.front() == '\'')
        dialect.quote = '\'';
    dialect.delimiter = delimiterAfterQuotedField(firstLine, dialect.quote);
    if (dialect.delimiter)
        return dialect;
    for (char candidate : kDelimiterCandidates) {
        if (firstLine.find(candidate) != std::string_view::npos) {
            dialect.delimiter = candidate;
            break;
        }
    }
    return dialect;
}

int countRecords(std::string_view data, const CsvDialect &dialect)
{
    bool inQuotes = false;
    qsizetype fieldChars = 0;
    bool fieldQuoted = false;
    bool recordHasNoDelimiter = true;
    int records = 0;
    const char quote = dialect.quote;
    const bool hasDelimiter = dialect.delimiter.has_value();
    const char delimiter = dialect.delimiter.value_or('\0');
    for (const char c : data) {
        if (c == quote) {
            if (fieldChars == 0 || fieldQuoted)
                inQuotes = !inQuotes;
            if (fieldChars == 0)
                fieldQuoted = true;
            ++fieldChars;
        } else if (hasDelimiter && c == delimiter) {
            if (inQuotes) {
                ++fieldChars;
                continue;
            }
            fieldChars = 0;
            fieldQuoted = false;
            recordHasNoDelimiter = false;
        } else if (c == '\n') {
            if (inQuotes) {
                ++fieldChars;
                continue;
            }
            ++records;
            fieldChars = 0;
            fieldQuoted = false;
            recordHasNoDelimiter = true;
        } else if (c == '\r') {
            if (inQuotes)
                ++fieldChars;
        } else {
            ++fieldChars;
        }
    }
    if (inQuotes) {
        // An unterminated quote would swallow the rest: count physical lines instead.
        const auto lineFeeds = static_cast<int>(std::count(data.begin(), data.end(), '\n'));
        return lineFeeds + (data.ends_with('\n') ? 0 : 1);
    }
    if (fieldChars > 0 || (hasDelimiter && !recordHasNoDelimiter))
        ++records;
    return records;
}

}  // namespace

int countCsvDataRows(const QByteArray &csv)
{
    std::string_view data(csv.constData(), static_cast<std::size_t>(csv.size()));
    if (data.starts_with(kUtf8Bom))
        data.remove_prefix(kUtf8Bom.size());
    if (data.empty())
        return 0;
    const int records = countRecords(data, sniffDialect(data));
    return records < 2 ? 0 : records - 1;
}

void setMergeRowRangeToAllRows(JSettings *settings, const QByteArray &csv)
{
    if (!settings)
        return;
    const int rows = countCsvDataRows(csv);
    settings->setTextDataRowStart(1);
    settings->setTextDataRowEnd(rows > 0 ? rows : 1);
}

}  // namespace rv
