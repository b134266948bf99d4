/*
 * Reads a ZIP archive from a device by loading it whole into memory and letting libzip work on
 * that buffer. open() must succeed before entries can be found, listed or extracted, and close(),
 * which the destructor also calls, ends this. Entries are looked up by name without regard to
 * case, and extraction is bounded by a size the caller gives.
 */
#include "document/ZipArchiveReader.h"

#include <QIODevice>

#include <zip.h>

#include <algorithm>

namespace rv::document {

namespace {

// Bounds the names that fileNames() lists, counted in UTF-8 bytes. Lookups work on the full names.
constexpr qsizetype kMaxNameBytes = 511;

}  // namespace

ZipArchiveReader::ZipArchiveReader(QIODevice *device)
    : m_device(device)
{ }

ZipArchiveReader::~ZipArchiveReader()
{
    close();
}

bool ZipArchiveReader::open()
{
    if (isOpen()) {
        m_lastError = QStringLiteral("Archive already open");
        return false;
    }
    // The device may have been read before, so it is rewound first; a sequential device cannot
    // seek and is read from where it stands.
    if (m_device && !m_device->isSequential())
        m_device->seek(0);
    m_data = m_device ? m_device->readAll() : QByteArray();
    if (m_data.isEmpty()) {
        m_lastError = QStringLiteral("No data to read from source");
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to take over the buffer. It reads straight from m_data, which must
    // stay unchanged until the archive is closed.
    zip_source_t *source
        = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open hands the source to the archive. Only after a failure does it still
        // belong to this method and need freeing.
        if (!m_archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_archive) {
        m_data.clear();
        m_lastError = QStringLiteral("Failed to initialize ZIP reader - file may not be a valid ZIP archive");
        return false;
    }
    return true;
}

qint64 ZipArchiveReader::indexOf(const QString &name) const
{
    if (!isOpen())
        return -1;
    return zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
}

bool ZipArchiveReader::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

qint64 ZipArchiveReader::fileSize(const QString &name) const
{
    const qint64 index = indexOf(name);
    zip_stat_t stat;
    // libzip marks in valid which fields it filled in, so the size counts only when its flag is
    // set.
    if (index < 0 || zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0
        || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(stat.size);
}

bool ZipArchiveReader::readEntry(qint64 index, qint64 maxBytes, QByteArray &out) const
{
    zip_stat_t stat;
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > zip_uint64_t(maxBytes))
        return false;
    zip_file_t *file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    // The buffer grows with the data that really arrives, never ahead of it
    // by the size the directory claims.
    constexpr qint64 kChunkBytes = 64 * 1024;
    bool ok = true;
    // The loop counts from out.size(), so the caller must pass an empty array. An entry of 150000
    // bytes is asked for in steps of 65536, 65536 and 18928 when every read is full.
    while (ok && zip_uint64_t(out.size()) < stat.size) {
        const qint64 want = std::min<qint64>(kChunkBytes, qint64(stat.size) - out.size());
        const qsizetype start = out.size();
        out.resize(start + want);
        const zip_int64_t n = zip_fread(file, out.data() + start, zip_uint64_t(want));
        ok = n > 0;
        // A short read keeps just the bytes that came and the loop asks again; an error or an
        // early end drops the whole step and stops it.
        out.resize(start + (ok ? qsizetype(n) : 0));
    }
    // The read past the end is where libzip checks the CRC, and it shows data
    // longer than the directory claims.
    char extra;
    ok = ok && zip_fread(file, &extra, 1) == 0;
    zip_fclose(file);
    return ok;
}

QByteArray ZipArchiveReader::extract(const QString &name, qint64 maxBytes)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("Archive not open");
        return {};
    }
    QByteArray bytes;
    const qint64 index = indexOf(name);
    if (index < 0 || !readEntry(index, maxBytes, bytes)) {
        // Bytes read before the failure are thrown away. An entry of length zero also returns an
        // empty array, but leaves m_lastError as it was.
        m_lastError = QStringLiteral("Failed to extract file: %1").arg(name);
        return {};
    }
    return bytes;
}

QStringList ZipArchiveReader::fileNames() const
{
    QStringList names;
    if (!isOpen())
        return names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_archive, zip_uint64_t(i), 0);
        // An entry without a readable name is left out, so positions in this list need not match
        // archive indexes.
        if (name)
            names.append(QString::fromUtf8(QByteArray(name).left(kMaxNameBytes)));
    }
    return names;
}

qint64 ZipArchiveReader::declaredTotalSize(qint64 entryLimitBytes) const
{
    qint64 total = 0;
    if (!isOpen())
        return total;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Entries above the limit or without a known size add nothing: with a limit of 100, sizes
        // 40, 100 and 300 give 140.
        if (zip_stat_index(m_archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size <= zip_uint64_t(entryLimitBytes))
            total += qint64(stat.size);
    }
    return total;
}

void ZipArchiveReader::close()
{
    if (!isOpen())
        return;
    // Discarding closes the archive without writing anything. It must come before the buffer is
    // cleared, because the archive's source still points into it.
    zip_discard(m_archive);
    m_archive = nullptr;
    m_data.clear();
}

}  // namespace rv::document
