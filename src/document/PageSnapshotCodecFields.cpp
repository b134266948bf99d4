// The field writers and readers of the page cache file: the primitive
// encodings, the parsed image block and the preview geometry block.
#include "document/PageSnapshotCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"

namespace rv::document {

using snapshotio::Sink;
using snapshotio::Source;

// Gradient stops are written and read as raw memory, so padding or a new field in NSVGgradientStop
// would change the file layout; this stops the build instead. A gradient with 3 stops takes 3 * 8
// = 24 bytes after its count.
static_assert(sizeof(rvsvgcore::NSVGgradientStop) == 8, "gradient stops are stored as one block");

namespace {

// 65536 bytes. The sink gathers up to this much before passing a block on, and reads back pieces
// of at most this size when it compares.
constexpr std::size_t kSinkBuffer = 1 << 16;

// For these two types paint.gradient is dereferenced by writePaint and allocated by readPaint, so
// both must agree on this test.
bool isGradient(std::uint8_t type)
{
    return type == rvsvgcore::NSVG_PAINT_LINEAR_GRADIENT || type == rvsvgcore::NSVG_PAINT_RADIAL_GRADIENT;
}

// Counts take 32 bits in the file whatever size type the container uses, matching the
// std::uint32_t that the readers expect.
bool writeCount(Sink &out, std::size_t count)
{
    return writeScalar(out, static_cast<std::uint32_t>(count));
}

// A count whose entries have no fixed size: only the limit applies.
bool readLimitedCount(Source &in, std::uint32_t &count)
{
    // With an element size of 0 the byte test in checkCount compares 0 with the bytes left and
    // passes. A count that is too large for the data is therefore noticed only when an entry in
    // the caller's loop cannot be read.
    return readScalar(in, count) && PageSnapshotCodec::checkCount(in, count, 0);
}

// Checks the count against the bytes left before the caller sizes a container by it, so a damaged
// count cannot ask for more elements than the remaining data could hold.
bool readSizedCount(Source &in, std::uint32_t &count, std::size_t elementSize)
{
    return readScalar(in, count) && PageSnapshotCodec::checkCount(in, count, elementSize);
}

// Keys in ascending order: a hash's own order follows its history, and a
// page parked again unchanged must come out as the same bytes.
template <typename Table> auto sortedKeys(const Table &table)
{
    std::vector<typename Table::key_type> keys;
    keys.reserve(static_cast<std::size_t>(table.size()));
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // Qt iterators offer key(), the others are expected to point at a pair. The choice is made
        // at compile time, so one helper serves both the QHash tables and the image's groupNames.
        if constexpr (requires { it.key(); })
            keys.push_back(it.key());
        else
            keys.push_back(it->first);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Stores the count, then each key directly followed by its value. readTable depends on that
// pairing but not on the key order.
template <typename Key, typename Value> bool writeTable(Sink &out, const QHash<Key, Value> &table)
{
    if (!writeCount(out, static_cast<std::size_t>(table.size())))
        return false;
    for (const Key key : sortedKeys(table)) {
        if (!writeScalar(out, key) || !writeScalar(out, table.value(key)))
            return false;
    }
    return true;
}

// Adds to the table without clearing it: entries already there stay, and a key that occurs again
// takes the later value. On failure the table keeps what was read so far, so the caller has to
// discard it.
template <typename Key, typename Value> bool readTable(Source &in, QHash<Key, Value> &table)
{
    std::uint32_t count = 0;
    if (!readSizedCount(in, count, sizeof(Key) + sizeof(Value)))
        return false;
    table.reserve(static_cast<qsizetype>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        Key key {};
        Value value {};
        if (!readScalar(in, key) || !readScalar(in, value))
            return false;
        table.insert(key, value);
    }
    return true;
}

// The count is in words, not bytes: 3 words take 4 bytes of count and 12 of data, 16 in all.
bool writeWords(Sink &out, const std::vector<std::uint32_t> &words)
{
    return writeCount(out, words.size())
        && writeBytes(out, words.data(), words.size() * sizeof(std::uint32_t));
}

bool readWords(Source &in, std::vector<std::uint32_t> &words)
{
    std::uint32_t count = 0;
    if (!readSizedCount(in, count, sizeof(std::uint32_t)))
        return false;
    // The count has been checked against the remaining bytes, so this resize cannot exceed the
    // size of the data and the read below cannot fall short.
    words.resize(count);
    return readBytes(in, words.data(), words.size() * sizeof(std::uint32_t));
}

// The order of the fields is the file format. Nothing in the data names a field, so readShape must
// take the same fields in the same order, and a change here needs its counterpart there. The links
// between shapes and the lastPath pointer are not stored; the readers rebuild them from the order
// of the entries.
bool writeShape(Sink &out, const rvsvgcore::NSVGshape &shape)
{
    return writeBytes(out, shape.id, sizeof shape.id) && writeBytes(out, shape.href, sizeof shape.href)
        && writeScalar(out, shape.groupNumber) && PageSnapshotCodec::writePaint(out, shape.fill)
        && PageSnapshotCodec::writePaint(out, shape.stroke) && writeScalar(out, shape.layerId)
        && writeScalar(out, shape.opacity) && writeScalar(out, shape.strokeWidth)
        && writeBytes(out, shape.bounds, sizeof shape.bounds)
        && writeBytes(out, shape.xform, sizeof shape.xform) && writeScalar(out, shape.useWidth)
        && writeScalar(out, shape.useHeight) && writeScalar(out, shape.index)
        && writeScalar(out, shape.reservedFlag) && writeScalar(out, shape.visible)
        && writeScalar(out, shape.fillRule) && PageSnapshotCodec::writePaths(out, shape.paths);
}

// Fills a shape that is already linked into its image, so a failure part way
// is freed with the image.
bool readShape(Source &in, rvsvgcore::NSVGshape &shape)
{
    std::uint8_t excluded = 0;
    const bool ok = readBytes(in, shape.id, sizeof shape.id) && readBytes(in, shape.href, sizeof shape.href)
        && readScalar(in, shape.groupNumber) && PageSnapshotCodec::readPaint(in, shape.fill)
        && PageSnapshotCodec::readPaint(in, shape.stroke) && readScalar(in, shape.layerId)
        && readScalar(in, shape.opacity) && readScalar(in, shape.strokeWidth)
        && readBytes(in, shape.bounds, sizeof shape.bounds) && readBytes(in, shape.xform, sizeof shape.xform)
        && readScalar(in, shape.useWidth) && readScalar(in, shape.useHeight) && readScalar(in, shape.index)
        && readScalar(in, excluded) && readScalar(in, shape.visible) && readScalar(in, shape.fillRule)
        && PageSnapshotCodec::readPaths(in, shape.paths, shape.lastPath);
    // Any stored value other than 0 becomes 1, so a byte of 7 reads as 1. When the chain above
    // stopped early, excluded is still 0 and the caller drops the image anyway.
    shape.reservedFlag = excluded != 0 ? 1 : 0;
    return ok;
}

}  // namespace

namespace snapshotio {

// Writing mode: blocks go to the file as the buffer fills, and m_crc runs over the blocks passed
// on.
Sink::Sink(QIODevice &file)
    : m_file(file)
{
    m_buffer.reserve(kSinkBuffer);
}

// Comparing mode: nothing is written. Each block is held against the next bytes of the expected
// file, read from its current position, and size is the length the whole output must reach. The
// same field writers can thus tell whether a page would come out as the bytes already on disk.
Sink::Sink(QFile &expected, std::size_t size)
    : m_file(expected)
    , m_comparing(true)
    , m_expectedSize(size)
{
    m_buffer.reserve(kSinkBuffer);
    m_expected.resize(kSinkBuffer);
}

// Fields are written a few bytes at a time: they are gathered, so the CRC,
// the file and the comparison each see large blocks.
bool Sink::write(const void *data, std::size_t size)
{
    // A failure is permanent: after one bad block each later write and flush is refused, so
    // nothing can be appended behind a gap.
    if (m_failed)
        return false;
    // Gathered bytes leave first, which keeps the output in call order. With 65000 bytes gathered
    // and 1000 arriving, the sum of 66000 exceeds 65536, so the 65000 are passed on and the 1000
    // start a new block.
    if (m_buffer.size() + size > kSinkBuffer && !flush())
        return false;
    // A block this large skips the buffer. The buffer is empty by now, because any gathered byte
    // would have pushed the sum over the limit and caused the flush above.
    if (size >= kSinkBuffer)
        return pass(data, size);
    const auto *bytes = static_cast<const char *>(data);
    // The sum fits in kSinkBuffer here, so the insert stays within the reserved capacity and does
    // not reallocate.
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

// Passes on whatever is gathered, even a small rest. It has to run before matchedWhole(), while
// crc() can do without it.
bool Sink::flush()
{
    if (m_failed)
        return false;
    const bool ok = m_buffer.empty() || pass(m_buffer.data(), m_buffer.size());
    // Cleared whether or not the pass worked: m_crc already includes these bytes, and leaving them
    // would make crc() count them twice.
    m_buffer.clear();
    return ok;
}

bool Sink::pass(const void *data, std::size_t size)
{
    // The CRC is advanced before the block is written or compared, so after a failure it covers
    // bytes that may not have arrived. It means something only while no call has failed.
    m_crc = crc32Continue(m_crc, data, size);
    const auto *bytes = static_cast<const char *>(data);
    if (!m_comparing) {
        const auto length = static_cast<qint64>(size);
        m_failed = m_file.write(bytes, length) != length;
        return !m_failed;
    }
    // Output that would run past the expected length is a mismatch before anything is read. With
    // 100 bytes expected and 90 matched, a block of 11 fails at once. m_matched never exceeds
    // m_expectedSize, so the subtraction cannot wrap.
    m_failed = size > m_expectedSize - m_matched;
    while (!m_failed && size > 0) {
        // A block may be larger than the read-back buffer, because write() passes large ones
        // directly. 150000 bytes are compared as 65536, 65536 and 18928.
        const std::size_t piece = std::min(size, m_expected.size());
        const auto length = static_cast<qint64>(piece);
        m_failed = m_file.read(m_expected.data(), length) != length
            || std::memcmp(m_expected.data(), bytes, piece) != 0;
        bytes += piece;
        size -= piece;
        m_matched += piece;
    }
    return !m_failed;
}

// Continues the CRC over the bytes still gathered without storing the result, so it can be asked
// at any point between writes and does not disturb the running value.
std::uint32_t Sink::crc() const
{
    return crc32Continue(m_crc, m_buffer.data(), m_buffer.size());
}

// True only after a final flush(), since gathered bytes have not been compared yet. The length
// test catches output that is merely the beginning of the file: 80 matching bytes out of 100 are
// not a match. A writing sink answers false.
bool Sink::matchedWhole() const
{
    return m_comparing && !m_failed && m_buffer.empty() && m_matched == m_expectedSize;
}

// Only the pointer is kept, so the data must outlive the source.
Source::Source(const char *data, std::size_t size)
    : m_data(data)
    , m_size(size)
{ }

bool Source::read(void *data, std::size_t size)
{
    // All or nothing: a read beyond the end copies no byte and leaves the position where it was.
    if (size > available())
        return false;
    // An empty vector may hand over a null data(), which memcpy must not be given even for a size
    // of 0.
    if (size > 0)
        std::memcpy(data, m_data + m_pos, size);
    m_pos += size;
    return true;
}

}  // namespace snapshotio

// The values go out in the machine's own byte order, and readInts takes them back the same way.
bool writeInts(Sink &out, const std::int32_t *values, std::size_t count)
{
    return out.write(values, count * sizeof(std::int32_t));
}

bool readInts(Source &in, std::int32_t *values, std::size_t count)
{
    return in.read(values, count * sizeof(std::int32_t));
}

bool writeBytes(Sink &out, const void *data, std::size_t size)
{
    return out.write(data, size);
}

bool readBytes(Source &in, void *data, std::size_t size)
{
    return in.read(data, size);
}

// The check to make before allocating for a stored count. The limit comes first, so the product is
// formed only for a bounded count. With 4-byte elements and 10 bytes left, a count of 2 passes (8
// bytes) and 3 is refused (12 bytes).
bool PageSnapshotCodec::checkCount(const Source &in, std::uint64_t count, std::size_t elementSize)
{
    if (count > kMaxCount)
        return false;
    return count * elementSize <= in.available();
}

// The stored length counts UTF-8 bytes, not characters: a text of the single letter é is stored as
// a count of 2 and two bytes.
bool PageSnapshotCodec::writeString(Sink &out, const QString &text)
{
    return writeStdString(out, text.toUtf8());
}

bool PageSnapshotCodec::readString(Source &in, QString &text)
{
    QByteArray bytes;
    if (!readStdString(in, bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

bool PageSnapshotCodec::writeStdString(Sink &out, const QByteArray &bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    return writeCount(out, size) && writeBytes(out, bytes.constData(), size);
}

// Gives the same bytes as the QByteArray overload, so a string written from one type can be read
// into the other.
bool PageSnapshotCodec::writeStdString(Sink &out, const std::string &bytes)
{
    return writeCount(out, bytes.size()) && writeBytes(out, bytes.data(), bytes.size());
}

bool PageSnapshotCodec::readStdString(Source &in, QByteArray &bytes)
{
    std::uint32_t size = 0;
    if (!readSizedCount(in, size, 1))
        return false;
    // The bytes need no initial fill, because the read below overwrites all of them: the count has
    // just been checked against what is left.
    bytes = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
    return readBytes(in, bytes.data(), size);
}

bool PageSnapshotCodec::readStdString(Source &in, std::string &bytes)
{
    std::uint32_t size = 0;
    if (!readSizedCount(in, size, 1))
        return false;
    bytes.resize(size);
    return readBytes(in, bytes.data(), size);
}

bool PageSnapshotCodec::writeStringList(Sink &out, const QStringList &list)
{
    if (!writeCount(out, static_cast<std::size_t>(list.size())))
        return false;
    return std::all_of(
        list.cbegin(), list.cend(), [&](const QString &text) { return writeString(out, text); });
}

bool PageSnapshotCodec::readStringList(Source &in, QStringList &list)
{
    // Emptied first, so the result never mixes with earlier entries. After a failure the list
    // holds the strings read until then.
    list.clear();
    std::uint32_t count = 0;
    if (!readLimitedCount(in, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        QString text;
        if (!readString(in, text))
            return false;
        list.append(text);
    }
    return true;
}

// A missing set is stored like an empty one, as a count of 0. The difference is lost on reading,
// where readIntSet delivers an empty set for both.
bool PageSnapshotCodec::writeIntSet(Sink &out, const std::set<std::int32_t> *values)
{
    if (!values)
        return writeCount(out, 0);
    // Set nodes are not contiguous, so the values are copied to go out as one block. The set
    // iterates in ascending order, which also keeps the bytes the same from one writing to the
    // next.
    const std::vector<std::int32_t> ordered(values->cbegin(), values->cend());
    return writeCount(out, ordered.size()) && writeInts(out, ordered.data(), ordered.size());
}

bool PageSnapshotCodec::readIntSet(Source &in, std::set<std::int32_t> &values)
{
    std::uint32_t count = 0;
    if (!readSizedCount(in, count, sizeof(std::int32_t)))
        return false;
    std::vector<std::int32_t> read(count);
    if (!readInts(in, read.data(), read.size()))
        return false;
    values.clear();
    // The hint makes each insert cheap for the ascending order that writeIntSet produces. It is
    // only a hint: values out of order or repeated in the data still end up as a proper set.
    for (const std::int32_t value : read)
        values.insert(values.end(), value);
    return true;
}

// The type decides what follows it: a colour value, a gradient block, or nothing for any other
// type. readPaint branches on the same three cases, so a new kind of paint with data of its own
// has to be added to both.
bool PageSnapshotCodec::writePaint(Sink &out, const rvsvgcore::NSVGpaint &paint)
{
    if (!writeScalar(out, paint.type))
        return false;
    if (paint.type == rvsvgcore::NSVG_PAINT_COLOR)
        return writeScalar(out, paint.color);
    if (!isGradient(paint.type))
        return true;
    const rvsvgcore::NSVGgradient &gradient = *paint.gradient;
    // A negative stop count is stored as 0, in keeping with the unsigned count in the file, and no
    // stop is written.
    const auto stops = static_cast<std::size_t>(std::max(gradient.nstops, 0));
    return writeBytes(out, gradient.xform, sizeof gradient.xform) && writeScalar(out, gradient.spread)
        && writeScalar(out, gradient.fx) && writeScalar(out, gradient.fy) && writeCount(out, stops)
        && writeBytes(out, gradient.stops, stops * sizeof(rvsvgcore::NSVGgradientStop));
}

bool PageSnapshotCodec::readPaint(Source &in, rvsvgcore::NSVGpaint &paint)
{
    // The paint stays at "none" until its content is complete. A gradient type is set only
    // together with a valid pointer, so a failed read leaves nothing that claims a gradient it
    // does not have.
    paint.type = rvsvgcore::NSVG_PAINT_NONE;
    paint.color = 0;
    std::uint8_t type = 0;
    if (!readScalar(in, type))
        return false;
    if (type == rvsvgcore::NSVG_PAINT_COLOR) {
        paint.type = type;
        return readScalar(in, paint.color);
    }
    if (!isGradient(type)) {
        paint.type = type;
        return true;
    }
    // The stop count, which sizes the allocation, comes after these fields in the file, so they
    // wait in locals until the gradient exists.
    float xform[6];
    std::uint8_t spread = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    std::uint32_t stops = 0;
    if (!readBytes(in, xform, sizeof xform) || !readScalar(in, spread) || !readScalar(in, fx)
        || !readScalar(in, fy) || !readSizedCount(in, stops, sizeof(rvsvgcore::NSVGgradientStop)))
        return false;
    rvsvgcore::NSVGgradient *gradient = rvsvgcore::nsvgAllocGradient(static_cast<std::int32_t>(stops));
    if (!gradient)
        return false;
    std::memcpy(gradient->xform, xform, sizeof xform);
    gradient->spread = spread;
    gradient->fx = fx;
    gradient->fy = fy;
    if (!readBytes(in, gradient->stops, stops * sizeof(rvsvgcore::NSVGgradientStop))) {
        // The gradient is not attached to the paint yet, so freeing the image would not reach it
        // and it has to be released here.
        std::free(gradient);
        return false;
    }
    paint.type = type;
    paint.gradient = gradient;
    return true;
}

// The list carries no count of its own, but the count has to precede the entries, so the list is
// walked twice.
bool PageSnapshotCodec::writePaths(Sink &out, const rvsvgcore::NSVGpath *paths)
{
    std::size_t count = 0;
    for (const rvsvgcore::NSVGpath *path = paths; path; path = path->next)
        ++count;
    if (!writeCount(out, count))
        return false;
    for (const rvsvgcore::NSVGpath *path = paths; path; path = path->next) {
        // A point is an x, y pair of floats: 4 points take 4 * 2 * 4 = 32 bytes. A negative npts
        // gives no point data.
        const auto points = static_cast<std::size_t>(std::max(path->npts, 0));
        if (!writeBytes(out, path->bounds, sizeof path->bounds) || !writeScalar(out, path->npts)
            || !writeBytes(out, path->end, sizeof path->end)
            || !writeBytes(out, path->pts, points * 2 * sizeof(float)))
            return false;
    }
    return true;
}

// Rebuilds the list in file order and returns both of its ends. On failure the paths made so far
// are freed and both ends set to null, so the shape that owns the list does not free them again.
bool PageSnapshotCodec::readPaths(Source &in, rvsvgcore::NSVGpath *&first, rvsvgcore::NSVGpath *&last)
{
    first = last = nullptr;
    std::uint32_t count = 0;
    if (!readLimitedCount(in, count))
        return false;
    const auto fail = [&] {
        rvsvgcore::nsvgFreePaths(first);
        first = last = nullptr;
        return false;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        float bounds[4];
        std::uint32_t points = 0;
        float end[2];
        // A negative point count reads as a huge unsigned one and is refused.
        if (!readBytes(in, bounds, sizeof bounds) || !readScalar(in, points)
            || !readBytes(in, end, sizeof end) || !checkCount(in, points, 2 * sizeof(float)))
            return fail();
        // Allocated only after the point count has been checked against the bytes left. The path
        // is linked into the list before its points are read, so that fail() frees it with the
        // others.
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(static_cast<std::int32_t>(points));
        if (!path)
            return fail();
        (last ? last->next : first) = path;
        last = path;
        std::memcpy(path->bounds, bounds, sizeof bounds);
        std::memcpy(path->end, end, sizeof end);
        if (!readBytes(in, path->pts, std::size_t(points) * 2 * sizeof(float)))
            return fail();
    }
    return true;
}

// A leading 1 or 0 says whether an image follows; a missing image takes just those four bytes. As
// in writeShape, the order of the fields is the format and has to match readImage.
bool PageSnapshotCodec::writeImage(Sink &out, const rvsvgcore::NSVGimage *image)
{
    if (!image)
        return writeScalar(out, std::uint32_t(0));
    if (!writeScalar(out, std::uint32_t(1)) || !writeBytes(out, image->bounds, sizeof image->bounds)
        || !writeScalar(out, image->width) || !writeScalar(out, image->height)
        || !writeScalar(out, image->viewMinX) || !writeScalar(out, image->viewMinY)
        || !writeScalar(out, image->viewWidth) || !writeScalar(out, image->viewHeight)
        || !writeScalar(out, image->alignType) || !writeScalar(out, image->shapeCount)
        || !writeScalar(out, image->flags) || !writeIntSet(out, image->strokeColors.get())
        || !writeIntSet(out, image->layerIds.get()) || !writeIntSet(out, image->groupNumbers.get())
        || !writeCount(out, image->groupNames.size()))
        return false;
    // The names vary in length, so this table cannot go through writeTable and is written entry by
    // entry, in key order.
    for (const std::int32_t id : sortedKeys(image->groupNames)) {
        if (!writeScalar(out, id) || !writeStdString(out, image->groupNames.at(id)))
            return false;
    }
    // The list itself is counted for the reader's loop; shapeCount goes out above as a plain field
    // and does not steer the reading.
    std::size_t shapes = 0;
    for (const rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next)
        ++shapes;
    if (!writeCount(out, shapes))
        return false;
    for (const rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next) {
        if (!writeShape(out, *shape))
            return false;
    }
    return true;
}

// Returns an image the caller owns, or null on failure. A stored "no image" comes back as an empty
// image, so null does not stand for it. Until the release at the end the smart pointer owns the
// half-built image, and each early return frees it with the shapes linked so far.
rvsvgcore::NSVGimage *PageSnapshotCodec::readImage(Source &in)
{
    std::unique_ptr<rvsvgcore::NSVGimage, rvsvgcore::NSVGimageDelete> image(
        new (std::nothrow) rvsvgcore::NSVGimage {});
    if (!image)
        return nullptr;
    // Created before the presence flag is looked at, so the empty image has its sets too. The
    // readIntSet calls below dereference them.
    image->strokeColors = std::make_shared<std::set<std::int32_t>>();
    image->layerIds = std::make_shared<std::set<std::int32_t>>();
    image->groupNumbers = std::make_shared<std::set<std::int32_t>>();
    std::uint32_t present = 0;
    if (!readScalar(in, present))
        return nullptr;
    if (present == 0)
        return image.release();
    std::uint32_t names = 0;
    if (!readBytes(in, image->bounds, sizeof image->bounds) || !readScalar(in, image->width)
        || !readScalar(in, image->height) || !readScalar(in, image->viewMinX)
        || !readScalar(in, image->viewMinY) || !readScalar(in, image->viewWidth)
        || !readScalar(in, image->viewHeight) || !readScalar(in, image->alignType)
        || !readScalar(in, image->shapeCount) || !readScalar(in, image->flags)
        || !readIntSet(in, *image->strokeColors) || !readIntSet(in, *image->layerIds)
        || !readIntSet(in, *image->groupNumbers) || !readLimitedCount(in, names))
        return nullptr;
    for (std::uint32_t i = 0; i < names; ++i) {
        std::int32_t id = 0;
        std::string name;
        if (!readScalar(in, id) || !readStdString(in, name))
            return nullptr;
        image->groupNames[id] = std::move(name);
    }
    std::uint32_t shapes = 0;
    if (!readLimitedCount(in, shapes))
        return nullptr;
    rvsvgcore::NSVGshape *last = nullptr;
    for (std::uint32_t i = 0; i < shapes; ++i) {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        if (!shape)
            return nullptr;
        // The links are rebuilt from the file order: the first shape becomes the head, each later
        // one is hooked behind the last.
        shape->prev = last;
        (last ? last->next : image->shapes) = shape;
        last = shape;
        if (!readShape(in, *shape))
            return nullptr;
    }
    return image.release();
}

// The curves are written as raw CurveVertex memory, so the layout of that struct is part of the
// file format, as is the order of the fields after it.
bool PageSnapshotCodec::writeGrouping(Sink &out, const rv::renderer::BezierGrouping &grouping)
{
    const std::vector<rv::renderer::CurveVertex> &curves = grouping.curves;
    if (!writeCount(out, curves.size())
        || !writeBytes(out, curves.data(), curves.size() * sizeof(rv::renderer::CurveVertex))
        || !writeTable(out, grouping.colorIndexByKey) || !writeTable(out, grouping.layerIndexById)
        || !writeCount(out, static_cast<std::size_t>(grouping.layerNameById.size())))
        return false;
    for (const std::int32_t id : sortedKeys(grouping.layerNameById)) {
        if (!writeScalar(out, id) || !writeStdString(out, grouping.layerNameById.value(id)))
            return false;
    }
    return writeTable(out, grouping.groupIndexById) && writeWords(out, grouping.colorEnabled)
        && writeWords(out, grouping.layerEnabled) && writeWords(out, grouping.groupEnabled)
        && writeScalar(out, grouping.colorCount) && writeScalar(out, grouping.layerCount)
        && writeScalar(out, grouping.groupCount) && writeScalar(out, grouping.documentWidth)
        && writeScalar(out, grouping.documentHeight) && writeScalar(out, grouping.textOverflowScale);
}

// Expects an empty grouping: the tables and the derived lookups are filled without being cleared.
// When it returns false the grouping may be partly filled and should be discarded.
bool PageSnapshotCodec::readGrouping(Source &in, rv::renderer::BezierGrouping &grouping)
{
    std::uint32_t segments = 0;
    if (!readSizedCount(in, segments, sizeof(rv::renderer::CurveVertex)))
        return false;
    grouping.curves.resize(segments);
    std::uint32_t names = 0;
    if (!readBytes(in, grouping.curves.data(), grouping.curves.size() * sizeof(rv::renderer::CurveVertex))
        || !readTable(in, grouping.colorIndexByKey) || !readTable(in, grouping.layerIndexById)
        || !readLimitedCount(in, names))
        return false;
    for (std::uint32_t i = 0; i < names; ++i) {
        std::int32_t id = 0;
        QByteArray name;
        if (!readScalar(in, id) || !readStdString(in, name))
            return false;
        grouping.layerNameById.insert(id, name);
    }
    if (!readTable(in, grouping.groupIndexById) || !readWords(in, grouping.colorEnabled)
        || !readWords(in, grouping.layerEnabled) || !readWords(in, grouping.groupEnabled)
        || !readScalar(in, grouping.colorCount) || !readScalar(in, grouping.layerCount)
        || !readScalar(in, grouping.groupCount) || !readScalar(in, grouping.documentWidth)
        || !readScalar(in, grouping.documentHeight) || !readScalar(in, grouping.textOverflowScale))
        return false;
    // The lookups by layer name and by key text are not stored; both follow
    // from what is.
    for (auto it = grouping.layerNameById.cbegin(); it != grouping.layerNameById.cend(); ++it)
        grouping.layerIdByName.insert(it.value(), it.key());
    // The id in decimal text leads back to the id: layer 7 is found under "7".
    for (auto it = grouping.layerIndexById.cbegin(); it != grouping.layerIndexById.cend(); ++it)
        grouping.layerIdByText.insert(QString::number(it.key()), it.key());
    return true;
}

}  // namespace rv::document
