#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;
struct zip;
struct zip_source;

namespace rv::document {

// Builds a ZIP archive wholly in memory and writes it to the device in one
// write on finalize(), so an abandoned archive leaves the device untouched.
// The device is not owned; the caller opens it before finalize() and closes
// it afterwards. Failures return false and keep their text in lastError().
class ZipArchiveWriter
{
public:
    explicit ZipArchiveWriter(QIODevice *device);
    ~ZipArchiveWriter();

    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;

    bool open();
    // Adds an empty entry; "/" is appended when the name lacks it.
    bool addDirectory(const QString &name);
    // Deflates the bytes at the default level.
    bool addFile(const QString &name, const QByteArray &data);
    // Reads the source from its position to the end and adds the bytes.
    bool addFileFromDevice(const QString &name, QIODevice *source);
    bool finalize();

    bool isOpen() const { return m_archive != nullptr; }
    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &message);
    bool finishArchive(QByteArray &bytes);
    void discard();

    QIODevice *m_device = nullptr;
    zip *m_archive = nullptr;
    zip_source *m_buffer = nullptr;
    // libzip reads entry data only when the archive is closed.
    std::vector<QByteArray> m_entryData;
    QString m_lastError;
};

}  // namespace rv::document
