#include "text_engine/CsvTable.h"

#include "AsciiText.h"
#include "CsvDialect.h"
#include "CsvRecordReader.h"
#include "MergeField.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace text_engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kAddColumnAdvice
    = " CSV data files need at least two columns; if your data has only one, add a second column, such as a "
      "\"row\" column that numbers each row.";

// Cells are kept as 32-bit spans of the file's bytes, and there are fewer
// cells than bytes plus lines.
static_assert(kCsvFileByteLimit < std::numeric_limits<std::uint32_t>::max());

std::string oneColumnProblem()
{
    return std::string("CSV file problem: the first row appears to have only one column.")
        .append(kAddColumnAdvice);
}

std::string inconsistentColumnsProblem(
    std::size_t headerCount, char delimiter, std::size_t dataRow, std::size_t cellCount)
{
    return "CSV file problem: the columns could not be read consistently. The first row has "
        + std::to_string(headerCount) + " columns when split at " + (delimiter == ' ' ? "spaces" : "colons")
        + ", but data row " + std::to_string(dataRow) + " has " + std::to_string(cellCount) + "."
        + std::string(kAddColumnAdvice);
}

// The dialect of a file's first line (the bytes before its first line feed),
// judged without the byte order mark and the line's carriage return.
CsvDialect firstLineDialect(std::string_view firstLine)
{
    if (firstLine.starts_with(kByteOrderMark))
        firstLine.remove_prefix(kByteOrderMark.size());
    if (firstLine.ends_with('\r'))
        firstLine.remove_suffix(1);
    return sniffCsvDialect(std::string(firstLine));
}

std::string rowsTooText(std::size_t more, const char *what)
{
    if (more == 0)
        return {};
    return ", and " + std::to_string(more) + (more == 1 ? " more row is " : " more rows are ") + what
        + " too";
}

const std::string kTooLargeProblem = "CSV file problem: the file is too large (limit: 50 MB).";

// Opens a regular file for binary reading; a folder counts as not openable.
bool openFile(const std::string &path, std::ifstream &in)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    in.open(path, std::ios::binary);
    return in.is_open();
}

std::int64_t streamSize(std::ifstream &in)
{
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::int64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    return size;
}

}  // namespace

struct CsvTable::Data
{
    bool valid = false;
    std::string problem;
    std::string note;
    std::vector<std::string> header;
    // The distinct folded header names in map order, and the column whose
    // cell each one keeps (the last column that folds to it).
    std::vector<std::string> keys;
    std::vector<std::size_t> keyColumns;
    // The file's bytes with the cells read in place, each row's cells (up to
    // the header's width) as spans of them, and where each row's spans
    // begin. Far lighter than a map per row on files of a million rows.
    struct CellSpan
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    std::string text;
    std::vector<CellSpan> cells;
    std::vector<std::uint32_t> rowStarts;
    int rowCount = 0;

    void load(const std::string &path);
    void fail(std::string message);
    void indexColumns();
    void appendRow(const CsvRecord &record);
    void readRecords(CsvDialect dialect);
    // Cell `column` of data row `row` (from 0); empty beyond a short record.
    std::string_view cell(std::size_t row, std::size_t column) const;
};

void CsvTable::Data::fail(std::string message)
{
    valid = false;
    problem = std::move(message);
    note.clear();
    header.clear();
    keys.clear();
    keyColumns.clear();
    text = std::string();
    cells = std::vector<CellSpan>();
    rowStarts = std::vector<std::uint32_t>();
    rowCount = 0;
}

void CsvTable::Data::load(const std::string &path)
{
    std::ifstream in;
    if (!openFile(path, in)) {
        fail("CSV file not found: " + path);
        return;
    }
    if (streamSize(in) > kCsvFileByteLimit) {
        fail(kTooLargeProblem);
        return;
    }
    std::string firstLine;
    std::getline(in, firstLine);
    in.close();

    const CsvDialect dialect = firstLineDialect(firstLine);
    if (dialect.delimiter == 0) {
        fail(oneColumnProblem());
        return;
    }

    try {
        // Opened again: the file may have changed since the first line was read.
        if (!openFile(path, in))
            throw std::runtime_error("the file could not be opened again");
        const std::int64_t size = streamSize(in);
        if (size < 0)
            throw std::runtime_error("the size of the file could not be read");
        if (size > kCsvFileByteLimit) {
            fail(kTooLargeProblem);
            return;
        }
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        if (in.bad())
            throw std::runtime_error("the file could not be read");
        text.resize(static_cast<std::size_t>(in.gcount()));
        in.close();
        readRecords(dialect);
    } catch (const std::exception &error) {
        fail(std::string("CSV parse error: ") + error.what());
    }
}

namespace {

// Which column a repeated header name's fields take, for the first name the
// header repeats (folded alike; empty names name no field).
std::string repeatedNameNote(const std::vector<std::string> &header)
{
    std::map<std::string, std::vector<std::size_t>> columnsOfKey;
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (!header[column].empty())
            columnsOfKey[trimLower(header[column])].push_back(column + 1);
    }
    std::size_t firstColumn = 0;
    std::string key;
    std::size_t repeated = 0;
    for (const auto &[name, columns] : columnsOfKey) {
        if (columns.size() < 2)
            continue;
        ++repeated;
        if (firstColumn == 0 || columns.front() < firstColumn) {
            firstColumn = columns.front();
            key = name;
        }
    }
    if (repeated == 0)
        return {};
    const std::vector<std::size_t> &columns = columnsOfKey[key];
    std::string list;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            list += i + 1 == columns.size() ? " and " : ", ";
        list += std::to_string(columns[i]);
    }
    std::string text = "Columns " + list + (columns.size() == 2 ? " are both" : " are all") + " read as \""
        + key + "\"; its merge fields take column " + std::to_string(columns.back()) + ".";
    if (repeated > 1)
        text += " " + std::to_string(repeated - 1) + (repeated == 2 ? " more name is" : " more names are")
            + " repeated too; each takes its last column.";
    return text;
}

// What a table's reading changed, for its note.
struct CsvReadingFacts
{
    std::size_t columns = 0;
    std::size_t firstShortRow = 0;
    std::size_t firstShortCells = 0;
    std::size_t shortRows = 0;
    std::size_t firstLongRow = 0;
    std::size_t firstLongCells = 0;
    std::size_t longRows = 0;
    // The quote that is never closed: opened in the header, or in data row
    // quoteRow, whose record runs over the lines up to lastQuotedRow.
    bool headerQuote = false;
    std::size_t quoteRow = 0;
    std::size_t lastQuotedRow = 0;
    std::string repeatedNames;

    void take(const CsvRecord &record, std::size_t row, bool endsWithLineFeed)
    {
        if (record.openQuote) {
            quoteRow = row;
            lastQuotedRow = row + record.lineFeeds - (endsWithLineFeed && record.lineFeeds > 0 ? 1 : 0);
        } else if (record.cellCount < columns && !record.allEmpty) {
            if (shortRows++ == 0) {
                firstShortRow = row;
                firstShortCells = record.cellCount;
            }
        } else if (record.droppedText) {
            if (longRows++ == 0) {
                firstLongRow = row;
                firstLongCells = record.cellCount;
            }
        }
    }

    std::string note() const
    {
        std::string text;
        const auto add = [&text](const std::string &sentence) {
            if (!text.empty())
                text += ' ';
            text += sentence;
        };
        const std::string columnCount = std::to_string(columns);
        if (headerQuote)
            add("A quote opened in the header is never closed: the rest of the file was read as column "
                "names.");
        if (quoteRow > 0) {
            const std::string row = std::to_string(quoteRow);
            add("A quote opened in row " + row + " is never closed: "
                + (lastQuotedRow > quoteRow
                        ? "rows " + row + " to " + std::to_string(lastQuotedRow) + " were read as one row."
                        : std::string("the rest of the file was read as one value.")));
        }
        if (shortRows > 0)
            add("Row " + std::to_string(firstShortRow) + " has " + std::to_string(firstShortCells)
                + " of the " + columnCount + " columns" + rowsTooText(shortRows - 1, "short")
                + "; the missing ones are left blank.");
        if (longRows > 0)
            add("Row " + std::to_string(firstLongRow) + " has " + std::to_string(firstLongCells)
                + " columns where the header has " + columnCount + rowsTooText(longRows - 1, "long")
                + "; the extra ones are not merged.");
        if (!repeatedNames.empty())
            add(repeatedNames);
        return text;
    }
};

}  // namespace

void CsvTable::Data::readRecords(CsvDialect dialect)
{
    const bool endsWithLineFeed = !text.empty() && text.back() == '\n';
    CsvRecordReader reader(text, dialect);
    CsvRecord record;
    CsvReadingFacts facts;
    if (reader.next(record, std::numeric_limits<std::size_t>::max())) {
        for (const auto name : record.cells)
            header.emplace_back(detail::trimBlanks(name));
        facts.headerQuote = record.openQuote;
    }
    facts.columns = header.size();
    facts.repeatedNames = repeatedNameNote(header);
    if (header.size() < 2) {
        fail(oneColumnProblem());
        return;
    }
    indexColumns();
    // Every cell but a line's first follows a delimiter: room for all of them at once.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const auto delimiters = static_cast<std::size_t>(std::count(text.begin(), text.end(), dialect.delimiter));
    cells.reserve(std::min(lines + delimiters + 1, (lines + 1) * header.size()));
    rowStarts.reserve(lines + 1);

    // Only space and colon files are checked: there a row that splits
    // differently almost always means the delimiter was guessed wrong.
    const bool checkCounts = dialect.delimiter == ' ' || dialect.delimiter == ':';
    while (reader.next(record, header.size())) {
        if (checkCounts && record.cellCount != header.size() && !record.allEmpty) {
            const auto dataRow = static_cast<std::size_t>(rowCount) + 1;
            fail(inconsistentColumnsProblem(header.size(), dialect.delimiter, dataRow, record.cellCount));
            return;
        }
        facts.take(record, static_cast<std::size_t>(rowCount) + 1, endsWithLineFeed);
        appendRow(record);
    }
    note = facts.note();
    valid = true;
}

void CsvTable::Data::indexColumns()
{
    std::map<std::string, std::size_t> columnOfKey;
    for (std::size_t column = 0; column < header.size(); ++column)
        columnOfKey[trimLower(header[column])] = column;
    for (const auto &[key, column] : columnOfKey) {
        keys.push_back(key);
        keyColumns.push_back(column);
    }
}

void CsvTable::Data::appendRow(const CsvRecord &record)
{
    rowStarts.push_back(static_cast<std::uint32_t>(cells.size()));
    for (const std::string_view cell : record.cells) {
        cells.push_back(
            {static_cast<std::uint32_t>(cell.data() - text.data()), static_cast<std::uint32_t>(cell.size())});
    }
    ++rowCount;
}

std::string_view CsvTable::Data::cell(std::size_t row, std::size_t column) const
{
    const std::size_t first = rowStarts[row];
    const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] : cells.size();
    if (column >= end - first)
        return {};
    const CellSpan span = cells[first + column];
    return std::string_view(text).substr(span.start, span.length);
}

int countCsvDataRecords(std::string text)
{
    const CsvDialect dialect = firstLineDialect(std::string_view(text).substr(0, text.find('\n')));
    CsvRecordReader reader(text, dialect);
    CsvRecord record;
    int records = 0;
    while (reader.next(record, 0))
        ++records;
    return std::max(records - 1, 0);
}

CsvTable::CsvTable(const std::string &path)
    : d(std::make_unique<Data>())
{
    try {
        d->load(path);
    } catch (const std::exception &error) {
        d->fail(std::string("CSV parse error: ") + error.what());
    }
}

CsvTable::~CsvTable() = default;
CsvTable::CsvTable(CsvTable &&other) noexcept = default;
CsvTable &CsvTable::operator=(CsvTable &&other) noexcept = default;

bool CsvTable::isValid() const
{
    return d && d->valid;
}

std::string CsvTable::problem() const
{
    return d ? d->problem : std::string();
}

std::string CsvTable::readingNote() const
{
    return d ? d->note : std::string();
}

int CsvTable::rowCount() const
{
    return d ? d->rowCount : 0;
}

std::vector<std::string> CsvTable::header() const
{
    return d ? d->header : std::vector<std::string>();
}

std::map<std::string, std::string> CsvTable::row(int n) const
{
    std::map<std::string, std::string> values;
    if (!d || n < 1 || n > d->rowCount)
        return values;
    const auto rowIndex = static_cast<std::size_t>(n - 1);
    for (std::size_t k = 0; k < d->keys.size(); ++k)
        values.emplace_hint(values.end(), d->keys[k], d->cell(rowIndex, d->keyColumns[k]));
    return values;
}

std::map<std::string, std::string> CsvTable::tokenValues(
    int firstRow, int extraRows, const std::vector<std::string> &columns) const
{
    std::map<std::string, std::string> values;
    // Rows before the first are skipped without walking through them.
    const std::int64_t firstK = std::max<std::int64_t>(0, 1 - static_cast<std::int64_t>(firstRow));
    for (std::int64_t k = firstK; k <= extraRows; ++k) {
        const std::int64_t rowNumber = firstRow + k;
        if (rowNumber > rowCount())
            break;
        const auto cells = row(static_cast<int>(rowNumber));
        for (const auto &name : columns) {
            const std::string key = detail::asciiLowered(name);
            const auto cell = cells.find(key);
            if (cell == cells.end())
                continue;
            std::string token = "{{" + key;
            if (k > 0)
                token += "++" + std::to_string(k);
            token += "}}";
            values[token] = detail::trimBlanks(cell->second);
        }
    }
    return values;
}

}  // namespace text_engine
