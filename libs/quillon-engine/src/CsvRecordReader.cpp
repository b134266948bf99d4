#include "CsvRecordReader.h"

#include <algorithm>

namespace text_engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvRecordReader::CsvRecordReader(std::string &data, CsvDialect dialect)
    : m_data(data)
    , m_dialect(dialect)
{
    if (std::string_view(m_data).starts_with(kByteOrderMark))
        m_read = kByteOrderMark.size();
}

// Appends [m_read, end) to the current cell.
void CsvRecordReader::moveSpan(std::size_t end)
{
    if (m_write != m_read)
        std::copy(m_data.begin() + static_cast<std::ptrdiff_t>(m_read),
            m_data.begin() + static_cast<std::ptrdiff_t>(end),
            m_data.begin() + static_cast<std::ptrdiff_t>(m_write));
    m_write += end - m_read;
    m_read = end;
}

void CsvRecordReader::finishCell(CsvRecord &record, std::size_t keptCells)
{
    const char quote = m_dialect.quote;
    const std::size_t start = m_cellStart;
    std::size_t end = m_write;
    if (end - start >= 2 && m_data[start] == quote && m_data[end - 1] == quote) {
        std::size_t out = start;
        for (std::size_t i = start + 1; i + 1 < end; ++i) {
            m_data[out++] = m_data[i];
            if (m_data[i] == quote && i + 2 < end && m_data[i + 1] == quote)
                ++i;
        }
        end = out;
    }
    if (record.cells.size() < keptCells)
        record.cells.emplace_back(m_data.data() + start, end - start);
    else
        record.droppedText = record.droppedText || end != start;
    ++record.cellCount;
    record.allEmpty = record.allEmpty && end == start;
    m_cellStart = m_write = m_read;
}

bool CsvRecordReader::next(CsvRecord &record, std::size_t keptCells)
{
    record.cells.clear();
    record.cellCount = 0;
    record.allEmpty = true;
    record.droppedText = false;
    record.openQuote = false;
    record.lineFeeds = 0;
    m_cellStart = m_write = m_read;
    const std::size_t size = m_data.size();
    const char quote = m_dialect.quote;
    const char delimiter = m_dialect.delimiter;
    const auto isSpecial
        = [quote, delimiter](char c) { return c == quote || c == delimiter || c == '\n' || c == '\r'; };
    bool quoted = false;
    while (m_read < size) {
        if (quoted) {
            // Everything up to the next quote belongs to the cell.
            const std::size_t end = std::min(m_data.find(quote, m_read), size);
            record.lineFeeds
                += static_cast<std::size_t>(std::count(m_data.begin() + static_cast<std::ptrdiff_t>(m_read),
                    m_data.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            moveSpan(end);
            if (m_read == size)
                break;
            quoted = false;
            m_data[m_write++] = m_data[m_read++];
            continue;
        }
        std::size_t end = m_read;
        while (end < size && !isSpecial(m_data[end]))
            ++end;
        moveSpan(end);
        if (m_read == size)
            break;
        const char c = m_data[m_read++];
        if (c == quote) {
            quoted = m_write == m_cellStart || m_data[m_cellStart] == quote;
            m_data[m_write++] = c;
        } else if (c == delimiter) {
            finishCell(record, keptCells);
        } else if (c == '\n') {
            finishCell(record, keptCells);
            return true;
        }
        // A carriage return outside quotes is dropped.
    }
    record.openQuote = quoted;
    if (m_write > m_cellStart || record.cellCount > 0)
        finishCell(record, keptCells);
    return record.cellCount > 0;
}

}  // namespace text_engine
