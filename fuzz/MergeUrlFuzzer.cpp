// Merge requests over arbitrary URL text, and the data rows of the CSV
// payload they carry.
#include "app/MergeRequest.h"
#include "document/CsvDataRows.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QUrl url(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const rv::app::MergeRequest request = rv::app::parseMergeRequest(url, 1 << 20);
    rv::document::countCsvDataRows(request.csv);
    return 0;
}
