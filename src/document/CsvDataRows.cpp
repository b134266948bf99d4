#include "document/CsvDataRows.h"

#include <string>

#include "settings/JSettings.h"
#include "text_engine/CsvTable.h"

namespace rv::document {

int countCsvDataRows(const QByteArray &csv)
{
    // Counted by the merge's own reader, so the row range never runs past the table.
    return text_engine::countCsvDataRecords(
        std::string(csv.constData(), static_cast<std::size_t>(csv.size())));
}

void setMergeRowRangeToAllRows(rv::settings::JSettings *settings, const QByteArray &csv)
{
    if (!settings)
        return;
    const int rows = countCsvDataRows(csv);
    settings->setTextDataRowStart(1);
    settings->setTextDataRowEnd(rows > 0 ? rows : 1);
}

}  // namespace rv::document
