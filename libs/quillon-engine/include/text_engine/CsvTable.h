#pragma once

// A CSV data file loaded for the merge. The header keeps the first record's
// names trimmed, case and duplicates kept; each data row maps the names folded
// by trimLower to the cell texts as read (a short record gives empty cells, a
// long one is cut, and when two names fold alike the later column wins).
// Callers match columns only through trimLower on both sides.
//
// Loading never throws for problems with the file or its contents: the table
// is then invalid, its problem message says why in words for end users, and
// its header and rows are empty.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace text_engine {

// Larger files are refused before they are read.
inline constexpr std::int64_t kCsvFileByteLimit = 52'428'800;

class CsvTable
{
public:
    explicit CsvTable(const std::string &path);
    ~CsvTable();
    CsvTable(CsvTable &&other) noexcept;
    CsvTable &operator=(CsvTable &&other) noexcept;
    CsvTable(const CsvTable &) = delete;
    CsvTable &operator=(const CsvTable &) = delete;

    bool isValid() const;
    std::string problem() const;
    // For a valid table, what its reading changed that the user should be
    // told of, in words for end users: rows with fewer columns than the
    // header (blank lines aside), rows whose text runs past the header's
    // columns, a quote never closed, and header names that fold alike.
    // Empty when the file read cleanly.
    std::string readingNote() const;
    // Records after the header.
    int rowCount() const;
    std::vector<std::string> header() const;
    // Data row n, counted from 1; empty when there is no such row.
    std::map<std::string, std::string> row(int n) const;

    // For rows firstRow to firstRow + extraRows: "{{name}}", "{{name++k}}"
    // for the k-th row after the first, mapped to the trimmed cell of the
    // case-folded (untrimmed) name. Names without a column and rows beyond
    // the table give nothing.
    std::map<std::string, std::string> tokenValues(
        int firstRow, int extraRows, const std::vector<std::string> &columns) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The records after the header in CSV text held in memory, read exactly as a
// table reads a file of the same bytes: for text that makes a valid table
// this is the table's rowCount. Text that makes no valid table (a single
// column, say) still has its records counted.
int countCsvDataRecords(std::string text);

}  // namespace text_engine
