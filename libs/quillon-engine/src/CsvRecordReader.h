#pragma once

// Reads CSV records the way the merge relies on: a byte order mark at the
// start is skipped; a record ends at a line feed outside quotes; a carriage
// return outside quotes is dropped (so CR LF reads like LF, and CR alone ends
// nothing); a last record without a line end still counts; an empty line is a
// record of one empty cell; "#" lines are ordinary records; cells keep their
// blanks. A quote toggles the quoted state only in a cell that began with
// one, and a finished cell of two or more characters that begins and ends
// with the quote loses both, its doubled quotes becoming single ones.
//
// The reader works in place: a cell that loses characters is rewritten
// within its own bytes of the data, and cells are handed out as views into
// the data, so a file's cells cost no copies.

#include "CsvDialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

struct CsvRecord
{
    // The record's first cells, as many as the caller keeps.
    std::vector<std::string_view> cells;
    // All cells of the record, kept or not.
    std::size_t cellCount = 0;
    bool allEmpty = true;
    // A cell past the kept ones holds text.
    bool droppedText = false;
    // A quote opened in the record is never closed: the record runs to the
    // end of the data.
    bool openQuote = false;
    // The line feeds within the record's quoted cells.
    std::size_t lineFeeds = 0;
};

class CsvRecordReader
{
public:
    // `data` must outlive the reader and every view it hands out, and is
    // changed as it is read.
    CsvRecordReader(std::string &data, CsvDialect dialect);

    // The next record, keeping at most `keptCells` of its cells, so that a
    // record of millions of delimiters costs nothing; false after the last
    // record.
    bool next(CsvRecord &record, std::size_t keptCells);

private:
    void moveSpan(std::size_t end);
    void finishCell(CsvRecord &record, std::size_t keptCells);

    std::string &m_data;
    CsvDialect m_dialect;
    // Reading goes ahead at m_read; the current cell's text so far is
    // [m_cellStart, m_write), with m_write never past m_read.
    std::size_t m_read = 0;
    std::size_t m_write = 0;
    std::size_t m_cellStart = 0;
};

}  // namespace text_engine
