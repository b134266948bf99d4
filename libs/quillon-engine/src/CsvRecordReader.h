#pragma once

// Reads CSV records the way the merge relies on: a byte order mark at the
// start is skipped; a record ends at a line feed outside quotes; a carriage
// return outside quotes is dropped (so CR LF reads like LF, and CR alone ends
// nothing); a last record without a line end still counts; an empty line is a
// record of one empty cell; "#" lines are ordinary records; cells keep their
// blanks. A quote toggles the quoted state only in a cell that began with
// one, and a finished cell of two or more characters that begins and ends
// with the quote loses both, its doubled quotes becoming single ones.

#include "text_engine/CsvDialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

class CsvRecordReader
{
public:
    // `data` must outlive the reader.
    CsvRecordReader(std::string_view data, CsvDialect dialect);

    // The next record's cells; false after the last record.
    bool next(std::vector<std::string> &cells);

private:
    void finishCell(std::vector<std::string> &cells);

    std::string_view m_data;
    CsvDialect m_dialect;
    std::size_t m_position = 0;
    std::string m_cell;
};

}  // namespace text_engine
