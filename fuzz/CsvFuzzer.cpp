// CSV rows over arbitrary bytes: the merge's row count and the text
// engine's table, read from a file in memory, with every row and the merge
// tokens of the first rows.
#include "document/CsvDataRows.h"
#include "text_engine/CsvTable.h"

#include <QByteArray>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rv::document::countCsvDataRows(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));

    const int fd = ::memfd_create("fuzz.csv", 0);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const text_engine::CsvTable table("/proc/self/fd/" + std::to_string(fd));
        table.problem();
        for (int row = 1; row <= table.rowCount() + 1; ++row)
            table.row(row);
        table.tokenValues(1, 2, table.header());
    }
    ::close(fd);
    return 0;
}
