#pragma once

#include <string>

namespace text_engine {

struct CsvDialect
{
    // 0 when the line offers none.
    char delimiter = 0;
    char quote = '"';
};

// Delimiter and quote character of a CSV file, judged from its first line
// (without the byte order mark and line end). Quoted cells decide first; when
// they give no delimiter, the first of comma, tab, semicolon, space, colon and
// bar that occurs in the line is taken.
CsvDialect sniffCsvDialect(const std::string &firstLine);

}  // namespace text_engine
