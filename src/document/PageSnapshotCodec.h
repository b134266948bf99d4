#pragma once

// The cache file of a parked page: its record fields, its parsed image, its
// shape list and its preview geometry, little-endian, closed by a CRC-32 of
// every byte before it. Files are private to one running process, so a file
// of another version is simply refused; every count and length read is
// bounded and checked before anything is allocated.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rvsvgcore {
struct NSVGimage;
struct NSVGpaint;
struct NSVGpath;
}  // namespace rvsvgcore

namespace rv::document {

struct PageSnapshot;

static_assert(std::endian::native == std::endian::little,
    "snapshot files store numbers and blocks in memory order, which must be little-endian");

// CRC-32 of ISO-HDLC (zlib's); 0 for no bytes.
std::uint32_t crc32Update(const QByteArray &bytes);
// The same CRC carried on over more bytes: crc is the CRC of what came before.
std::uint32_t crc32Continue(std::uint32_t crc, const void *data, std::size_t size);

namespace snapshotio {

// Buffered output to a file that keeps the CRC of everything written.
class Sink
{
public:
    explicit Sink(QIODevice &file);
    // Writes nothing: reads the first size bytes of expected along with what
    // it is given and fails at the first block that differs or runs past them.
    Sink(QFile &expected, std::size_t size);
    bool write(const void *data, std::size_t size);
    // Writes out what is buffered; false when the file took less.
    bool flush();
    // CRC of every byte given to write so far.
    std::uint32_t crc() const;
    // Comparing, after flush: every byte given matched and none is left over.
    bool matchedWhole() const;

private:
    // Hands a block on to the file or the comparison.
    bool pass(const void *data, std::size_t size);

    QIODevice &m_file;
    const bool m_comparing = false;
    std::size_t m_expectedSize = 0;
    std::size_t m_matched = 0;
    std::vector<char> m_buffer;
    std::vector<char> m_expected;
    std::uint32_t m_crc = 0;
    bool m_failed = false;
};

// Input from bytes held in memory.
class Source
{
public:
    Source(const char *data, std::size_t size);
    bool read(void *data, std::size_t size);
    std::size_t available() const { return m_size - m_pos; }

private:
    const char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace snapshotio

// Arithmetic values in their own bytes; bool as one byte 0 or 1. The reader
// zero-fills the destination first, except for bool, which it sets only on
// success (true for any non-zero byte).
template <typename T> bool writeScalar(snapshotio::Sink &out, T value)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
        const std::uint8_t byte = value ? 1 : 0;
        return out.write(&byte, 1);
    } else {
        return out.write(&value, sizeof value);
    }
}

template <typename T> bool readScalar(snapshotio::Source &in, T &value)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
        std::uint8_t byte = 0;
        if (!in.read(&byte, 1))
            return false;
        value = byte != 0;
        return true;
    } else {
        value = T {};
        return in.read(&value, sizeof value);
    }
}

bool writeInts(snapshotio::Sink &out, const std::int32_t *values, std::size_t count);
bool readInts(snapshotio::Source &in, std::int32_t *values, std::size_t count);
bool writeBytes(snapshotio::Sink &out, const void *data, std::size_t size);
bool readBytes(snapshotio::Source &in, void *data, std::size_t size);

class PageSnapshotCodec
{
public:
    static constexpr std::uint32_t kVersion = 11;
    // No count or length read from a file may pass this.
    static constexpr std::uint64_t kMaxCount = 10'000'000;

    // Writes through the saver (a temporary beside path renamed over it in
    // one step), so path always holds either its old content or the whole new one.
    // A file there that already holds exactly these bytes is left alone.
    [[nodiscard]] static bool write(const PageSnapshot &page, const QString &path);
    // Fills page from the file at path. On failure page's image is null and
    // its shapes empty; fields read before the failure may have changed.
    [[nodiscard]] static bool read(PageSnapshot &page, const QString &path);

    // count is at most kMaxCount and count x elementSize bytes remain.
    static bool checkCount(const snapshotio::Source &in, std::uint64_t count, std::size_t elementSize);

    static bool writeString(snapshotio::Sink &out, const QString &text);
    static bool readString(snapshotio::Source &in, QString &text);
    static bool writeStdString(snapshotio::Sink &out, const QByteArray &bytes);
    static bool writeStdString(snapshotio::Sink &out, const std::string &bytes);
    static bool readStdString(snapshotio::Source &in, QByteArray &bytes);
    static bool readStdString(snapshotio::Source &in, std::string &bytes);
    static bool writeStringList(snapshotio::Sink &out, const QStringList &list);
    static bool readStringList(snapshotio::Source &in, QStringList &list);
    // A null set is written as an empty one.
    static bool writeIntSet(snapshotio::Sink &out, const std::set<std::int32_t> *values);
    static bool readIntSet(snapshotio::Source &in, std::set<std::int32_t> &values);
    static bool writePaint(snapshotio::Sink &out, const rvsvgcore::NSVGpaint &paint);
    // On failure paint holds no gradient.
    static bool readPaint(snapshotio::Source &in, rvsvgcore::NSVGpaint &paint);
    static bool writePaths(snapshotio::Sink &out, const rvsvgcore::NSVGpath *paths);
    // On failure nothing read is kept; on success first and last are the chain.
    static bool readPaths(snapshotio::Source &in, rvsvgcore::NSVGpath *&first, rvsvgcore::NSVGpath *&last);
    // A null image is written as a 0 present flag.
    static bool writeImage(snapshotio::Sink &out, const rvsvgcore::NSVGimage *image);
    // A new image, empty for a 0 present flag; null on failure.
    static rvsvgcore::NSVGimage *readImage(snapshotio::Source &in);
    static bool writeGrouping(snapshotio::Sink &out, const rv::renderer::BezierGrouping &grouping);
    // Fills a cleared grouping.
    static bool readGrouping(snapshotio::Source &in, rv::renderer::BezierGrouping &grouping);
};

}  // namespace rv::document
