/*
 * Queues directories and files in a libzip archive that lives in a memory buffer, then copies the
 * finished bytes to the device. open() creates the buffer and the archive on it, the add methods
 * work only between open() and finalize(), and finalize() closes the archive, reads the buffer
 * back and writes it out. A non-null m_archive is what marks the writer as open. discard() is the
 * shared release path of the destructor, a failed open() and finalize(), which returns the writer
 * to its closed state whether or not it succeeds.
 */
#include "document/ZipArchiveWriter.h"

#include <QIODevice>

#include <zip.h>

namespace rv::document {

namespace {

// libzip writes nothing at all for an archive without entries; an empty ZIP
// is just its end-of-central-directory record.
QByteArray emptyArchive()
{
    // 22 bytes is the record's length without an archive comment. The zeros left after the four
    // signature bytes mean no entries, an empty directory and no comment.
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

}  // namespace

ZipArchiveWriter::ZipArchiveWriter(QIODevice *device)
    : m_device(device)
{ }

ZipArchiveWriter::~ZipArchiveWriter()
{
    discard();
}

bool ZipArchiveWriter::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

void ZipArchiveWriter::discard()
{
    // Drops the archive without writing it. After a successful zip_close the pointer is already
    // null, and only the kept buffer reference is left to free.
    if (m_archive)
        zip_discard(m_archive);
    if (m_buffer)
        zip_source_free(m_buffer);
    // Cleared pointers make a repeated call harmless, as when the destructor runs after
    // finalize().
    m_archive = nullptr;
    m_buffer = nullptr;
    // Last, because the sources inside the archive point into these bytes until it is gone.
    m_entryData.clear();
}

bool ZipArchiveWriter::open()
{
    if (isOpen())
        return fail(QStringLiteral("Archive already open"));
    zip_error_t error;
    zip_error_init(&error);
    m_buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_buffer) {
        // Kept alive past zip_close, which is where the finished bytes land.
        zip_source_keep(m_buffer);
        // ZIP_TRUNCATE starts a new archive instead of reading the empty buffer as an existing
        // one.
        m_archive = zip_open_from_source(m_buffer, ZIP_TRUNCATE, &error);
    }
    zip_error_fini(&error);
    if (!m_archive) {
        discard();
        return fail(QStringLiteral("Failed to initialize ZIP writer"));
    }
    return true;
}

bool ZipArchiveWriter::addDirectory(const QString &name)
{
    if (!isOpen())
        return fail(QStringLiteral("Archive not open"));
    const QString entryName = name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/');
    const zip_int64_t index = zip_dir_add(m_archive, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    // A directory entry has no data, so it is stored rather than deflated.
    if (index < 0 || zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
        return fail(QStringLiteral("Failed to add directory: %1").arg(name));
    return true;
}

bool ZipArchiveWriter::addFile(const QString &name, const QByteArray &data)
{
    if (!isOpen())
        return fail(QStringLiteral("Archive not open"));
    // The source borrows the bytes; the kept copy holds them until zip_close.
    m_entryData.push_back(data);
    // Later push_backs may move the QByteArray objects, but their heap bytes stay in place, so
    // pointers given to earlier sources remain valid.
    const QByteArray &kept = m_entryData.back();
    zip_source_t *source = zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        return fail(QStringLiteral("Failed to add file: %1").arg(name));
    const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // libzip takes over the source only on success. On failure, such as a name already in the
    // archive, the source is freed here before the bytes it borrows are popped.
    if (index < 0) {
        zip_source_free(source);
        m_entryData.pop_back();
        return fail(QStringLiteral("Failed to add file: %1").arg(name));
    }
    if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        return fail(QStringLiteral("Failed to add file: %1").arg(name));
    return true;
}

bool ZipArchiveWriter::addFileFromDevice(const QString &name, QIODevice *source)
{
    if (!isOpen())
        return fail(QStringLiteral("Archive not open"));
    // A null source adds an empty file.
    return addFile(name, source ? source->readAll() : QByteArray());
}

bool ZipArchiveWriter::finishArchive(QByteArray &bytes)
{
    // Counted first, since a successful zip_close frees the archive.
    const bool hasEntries = zip_get_num_entries(m_archive, 0) > 0;
    if (zip_close(m_archive) != 0)
        return false;
    // A failed close leaves the archive allocated, so the pointer is cleared only here and
    // discard() handles the other case.
    m_archive = nullptr;
    if (!hasEntries) {
        bytes = emptyArchive();
        return true;
    }
    zip_stat_t stat;
    if (zip_source_open(m_buffer) != 0)
        return false;
    bool read = zip_source_stat(m_buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    if (read) {
        bytes.resize(qsizetype(stat.size));
        // A short read counts as failure.
        read = zip_source_read(m_buffer, bytes.data(), stat.size) == zip_int64_t(stat.size);
    }
    zip_source_close(m_buffer);
    return read;
}

bool ZipArchiveWriter::finalize()
{
    if (!isOpen())
        return fail(QStringLiteral("Archive not open"));
    QByteArray bytes;
    const bool finished = finishArchive(bytes);
    // The bytes are a copy of their own, so everything can be released before the outcome is
    // checked. After a failure the entries are gone and must be added again after a new open().
    discard();
    if (!finished)
        return fail(QStringLiteral("Failed to finalize ZIP archive"));
    // A missing device counts as -1 bytes written: an archive without entries then reports "wrote
    // -1 of 22 bytes". A short write fails as well.
    const qint64 written = m_device ? m_device->write(bytes) : -1;
    if (written != bytes.size())
        return fail(QStringLiteral("Failed to write archive data: wrote %1 of %2 bytes")
                        .arg(written)
                        .arg(bytes.size()));
    return true;
}

}  // namespace rv::document
