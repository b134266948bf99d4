// The ZIP reader over arbitrary bytes: every entry listed and extracted
// under a small limit.
#include "document/ZipArchiveReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    rv::document::ZipArchiveReader reader(&buffer);
    if (!reader.open())
        return 0;
    for (const QString &name : reader.fileNames()) {
        reader.fileSize(name);
        reader.extract(name, 1 << 20);
    }
    return 0;
}
