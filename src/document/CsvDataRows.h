#pragma once

#include <QByteArray>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// Data rows of a CSV payload (records after the header), read as the merge
// reads the file: a quoted line feed stays inside its record, and an empty
// line is a record. Never negative.
int countCsvDataRows(const QByteArray &csv);

// Sets the merge row range to all data rows of `csv` (1..1 when it has none).
// Does nothing when `settings` is null.
void setMergeRowRangeToAllRows(rv::settings::JSettings *settings, const QByteArray &csv);

}  // namespace rv::document
