#include "CsvRecordReader.h"

namespace text_engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void unquote(std::string &cell, char quote)
{
    if (cell.size() < 2 || cell.front() != quote || cell.back() != quote)
        return;
    std::string plain;
    plain.reserve(cell.size() - 2);
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        plain += cell[i];
        if (cell[i] == quote && i + 2 < cell.size() && cell[i + 1] == quote)
            ++i;
    }
    cell = std::move(plain);
}

}  // namespace

CsvRecordReader::CsvRecordReader(std::string_view data, CsvDialect dialect)
    : m_data(data)
    , m_dialect(dialect)
{
    if (m_data.starts_with(kByteOrderMark))
        m_position = kByteOrderMark.size();
}

void CsvRecordReader::finishCell(std::vector<std::string> &cells)
{
    unquote(m_cell, m_dialect.quote);
    cells.push_back(std::move(m_cell));
    m_cell.clear();
}

bool CsvRecordReader::next(std::vector<std::string> &cells)
{
    cells.clear();
    m_cell.clear();
    const char quote = m_dialect.quote;
    const char delimiter = m_dialect.delimiter;
    bool quoted = false;
    while (m_position < m_data.size()) {
        if (quoted) {
            // Everything up to the next quote belongs to the cell.
            auto end = m_data.find(quote, m_position);
            if (end == std::string_view::npos)
                end = m_data.size();
            m_cell.append(m_data.substr(m_position, end - m_position));
            m_position = end;
            if (m_position == m_data.size())
                break;
            quoted = false;
            m_cell += quote;
            ++m_position;
            continue;
        }
        const char c = m_data[m_position++];
        if (c == quote) {
            quoted = m_cell.empty() || m_cell.front() == quote;
            m_cell += c;
        } else if (c == delimiter) {
            finishCell(cells);
        } else if (c == '\n') {
            finishCell(cells);
            return true;
        } else if (c != '\r') {
            m_cell += c;
        }
    }
    if (!m_cell.empty() || !cells.empty())
        finishCell(cells);
    return !cells.empty();
}

}  // namespace text_engine
