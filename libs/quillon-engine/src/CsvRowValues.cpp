#include "text_engine/CsvRowValues.h"

#include "AsciiText.h"
#include "XmlSafeText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace text_engine {

namespace {

// CR LF, then a lone LF, become the line-break escape; a lone CR stays.
std::string escapeLineBreaks(std::string_view text)
{
    constexpr std::string_view kLineBreakEscape = "\\r";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            escaped += kLineBreakEscape;
            ++i;
        } else if (text[i] == '\n') {
            escaped += kLineBreakEscape;
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

}  // namespace

std::map<std::string, std::string> rowValuesAt(const CanonicalFieldTable &fields,
    const std::map<std::string, std::string> &row, int offset, bool trimValues)
{
    std::map<std::string, std::string> values;
    for (const auto &[token, field] : fields) {
        if (field.rowOffset != offset)
            continue;
        const auto cell = row.find(field.key);
        if (cell == row.end())
            continue;
        const std::string cleaned = stripXmlInvalidChars(cell->second);
        if (cleaned.empty()) {
            values[token].clear();
            continue;
        }
        const std::string_view text = trimValues ? detail::trimBlanks(cleaned) : std::string_view(cleaned);
        values[token] = field.prefix + escapeLineBreaks(text) + field.suffix;
    }
    return values;
}

RowValues gatherRowValues(const CanonicalFieldTable &fields, const CsvTable &table, int firstRow,
    int highestOffset, bool trimValues)
{
    RowValues gathered;
    // Rows before the first give nothing; they are not walked through.
    const std::int64_t firstOffset = std::max<std::int64_t>(0, 1 - static_cast<std::int64_t>(firstRow));
    for (std::int64_t offset = firstOffset; offset <= highestOffset; ++offset) {
        const std::int64_t rowNumber = firstRow + offset;
        if (rowNumber > table.rowCount()) {
            gathered.missingRow = static_cast<int>(rowNumber);
            break;
        }
        const auto row = table.row(static_cast<int>(rowNumber));
        for (auto &[token, value] : rowValuesAt(fields, row, static_cast<int>(offset), trimValues))
            gathered.values.insert_or_assign(token, std::move(value));
    }
    return gathered;
}

}  // namespace text_engine
