#pragma once

// The values a CSV table gives the fields of one merge: for each canonical
// token, the cell of its column in the row its offset points at, cleaned for
// XML, with line breaks as the escape backslash "r", and wrapped in the
// field's prefix and suffix unless the cell is empty.

#include "text_engine/CsvTable.h"
#include "text_engine/MergeRecords.h"

#include <map>
#include <string>

namespace text_engine {

struct RowValues
{
    // Canonical token text to the text that replaces the field.
    std::map<std::string, std::string> values;
    // 0 when every needed row exists, else the first needed row beyond the table.
    int missingRow = 0;
};

// Reads rows firstRow to firstRow + highestOffset and stops at the first one
// beyond the table, keeping what was gathered.
RowValues gatherRowValues(const CanonicalFieldTable &fields, const CsvTable &table, int firstRow,
    int highestOffset, bool trimValues);

// The values one row gives the fields whose effective offset is `offset`.
// A field whose column the row lacks gets no value: the merge reports it as a
// missing column.
std::map<std::string, std::string> rowValuesAt(const CanonicalFieldTable &fields,
    const std::map<std::string, std::string> &row, int offset, bool trimValues);

}  // namespace text_engine
