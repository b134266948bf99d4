#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
struct zip;

namespace rv::document {

// Reads a whole ZIP archive from the device into memory on open(); later
// calls work on that copy, so the device may be closed or reused. Entry
// names are looked up ignoring ASCII letter case. Failures return false, -1
// or an empty array and keep their text in lastError().
class ZipArchiveReader
{
public:
    explicit ZipArchiveReader(QIODevice *device);
    ~ZipArchiveReader();

    ZipArchiveReader(const ZipArchiveReader &) = delete;
    ZipArchiveReader &operator=(const ZipArchiveReader &) = delete;

    bool open();
    bool contains(const QString &name) const;
    // Uncompressed size from the central directory; -1 when closed or missing.
    qint64 fileSize(const QString &name) const;
    // Refuses an entry whose declared or actual size passes maxBytes; the
    // data is read in chunks, so a lying directory costs no memory.
    static constexpr qint64 kDefaultMaxEntryBytes = qint64(256) << 20;
    QByteArray extract(const QString &name, qint64 maxBytes = kDefaultMaxEntryBytes);
    // Every entry in central-directory order, directories with their "/".
    QStringList fileNames() const;
    // The bytes the directory says the entries unpack to, read before
    // anything is inflated; extract() refuses data that differs from the
    // declared size, so this bounds what extraction can produce. Entries
    // declaring more than entryLimitBytes are left out: extract() with that
    // limit refuses them unread. 0 when closed.
    qint64 declaredTotalSize(qint64 entryLimitBytes) const;
    // The bytes of the archive itself, as open() read them; 0 when closed.
    qint64 archiveSize() const { return m_data.size(); }
    void close();

    bool isOpen() const { return m_archive != nullptr; }
    QString lastError() const { return m_lastError; }

private:
    qint64 indexOf(const QString &name) const;
    bool readEntry(qint64 index, qint64 maxBytes, QByteArray &out) const;

    QIODevice *m_device = nullptr;
    QByteArray m_data;
    zip *m_archive = nullptr;
    QString m_lastError;
};

}  // namespace rv::document
