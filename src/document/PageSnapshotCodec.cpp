/*
 * Saves a page to its cache file and restores it. Writing first compares the record with the file
 * already there and replaces that file only when they differ. Reading checks the CRC over the
 * whole payload before parsing, then takes the fields, the image, the shape list and the geometry
 * in the order they were written. The write and read functions mirror each other field by field,
 * so a change to one needs the same change in the other and a new kVersion.
 */
#include "document/PageSnapshotCodec.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "base/FileReplacing.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"

namespace rv::document {

using snapshotio::Sink;
using snapshotio::Source;

namespace {

constexpr char kMagic[4] = {'Q', 'P', 'N', 'V'};
// Magic, version and the trailing CRC.
constexpr qint64 kSmallestFile = 12;

// Takes four bytes, where writeScalar stores a bool in one. A field written with this must be read
// with readBool32, or every later field shifts by three bytes.
bool writeBool32(Sink &out, bool value)
{
    return writeScalar(out, std::uint32_t(value ? 1 : 0));
}

bool readBool32(Source &in, bool &value)
{
    std::uint32_t word = 0;
    if (!readScalar(in, word))
        return false;
    value = word != 0;
    return true;
}

// The position of every shapes entry in the image's shape list, -1 for one
// that is not there. The usual list is the image's own order, so the lookup
// table is built only when that does not hold.
std::vector<std::int32_t> shapeIndices(const PageSnapshot &page)
{
    std::vector<const rvsvgcore::NSVGshape *> order;
    if (page.image) {
        for (const rvsvgcore::NSVGshape *shape = page.image->shapes; shape; shape = shape->next)
            order.push_back(shape);
    }
    std::unordered_map<const rvsvgcore::NSVGshape *, std::int32_t> positions;
    std::vector<std::int32_t> indices;
    indices.reserve(page.shapes.size());
    for (std::size_t i = 0; i < page.shapes.size(); ++i) {
        const rvsvgcore::NSVGshape *shape = page.shapes[i];
        // The fast path holds while entry i is the image's shape i. For image shapes A, B, C and a
        // page list C, B, the first entry misses, builds the table and gives 2; the second matches
        // in place and gives 1.
        if (i < order.size() && order[i] == shape) {
            indices.push_back(static_cast<std::int32_t>(i));
            continue;
        }
        if (positions.empty()) {
            for (std::size_t k = 0; k < order.size(); ++k)
                positions.emplace(order[k], static_cast<std::int32_t>(k));
        }
        const auto found = positions.find(shape);
        indices.push_back(found == positions.end() ? -1 : found->second);
    }
    return indices;
}

// The order of these calls is the file layout. The same function serves real writing and
// comparing, depending on how the sink was made, and stops at the first call that fails.
bool writeRecord(Sink &out, const PageSnapshot &page)
{
    using Codec = PageSnapshotCodec;
    if (!writeBytes(out, kMagic, sizeof kMagic) || !writeScalar(out, Codec::kVersion)
        || !Codec::writeString(out, page.inputFile) || !Codec::writeString(out, page.loadedFileString)
        || !Codec::writeString(out, page.outputFile) || !Codec::writeString(out, page.originalPath)
        || !Codec::writeString(out, page.docId) || !writeScalar(out, page.documentKind)
        || !writeScalar(out, page.loadedFileWidth) || !writeScalar(out, page.loadedFileHeight)
        || !writeScalar(out, page.scale) || !writeScalar(out, page.xOffset) || !writeScalar(out, page.yOffset)
        || !writeScalar(out, page.rotation)
        || !writeBytes(out, page.artworkBounds.data(), sizeof(float) * page.artworkBounds.size())
        || !writeScalar(out, page.group) || !writeScalar(out, page.hasLayers)
        || !writeScalar(out, page.documentText) || !writeScalar(out, page.mergeRowNumber)
        || !writeScalar(out, page.flowStartWord) || !Codec::writeStringList(out, page.colorOrder)
        || !Codec::writeStringList(out, page.layerOrder) || !Codec::writeStringList(out, page.groupOrder)
        || !Codec::writeStdString(out, page.textBodyString) || !writeScalar(out, page.textDocumentFontSize)
        || !Codec::writeStdString(out, page.contentDigest) || !Codec::writeStdString(out, page.csvHash)
        || !writeBool32(out, page.resolved) || !writeBool32(out, page.unmergedPreview)
        || !writeBool32(out, page.illustratorRescaleRequested) || !writeScalar(out, page.illustratorScaling)
        || !Codec::writeImage(out, page.image.get()))
        return false;
    // Pointers mean nothing once the image is rebuilt, so the list is stored as positions in the
    // image's chain. It follows the image because the reader needs the finished chain to resolve
    // them.
    const std::vector<std::int32_t> indices = shapeIndices(page);
    if (!writeScalar(out, static_cast<std::uint32_t>(indices.size()))
        || !writeInts(out, indices.data(), indices.size()))
        return false;
    // A one-byte flag comes first, so the reader knows whether a geometry block follows.
    if (!page.grouping)
        return writeScalar(out, false);
    return writeScalar(out, true) && Codec::writeGrouping(out, *page.grouping);
}

// Fields 3 to 31: the record's own values.
bool readFields(Source &in, PageSnapshot &page)
{
    using Codec = PageSnapshotCodec;
    if (!Codec::readString(in, page.inputFile) || !Codec::readString(in, page.loadedFileString)
        || !Codec::readString(in, page.outputFile) || !Codec::readString(in, page.originalPath)
        || !Codec::readString(in, page.docId) || !readScalar(in, page.documentKind))
        return false;
    // A kind outside 0 to 2 is read as 0 and does not fail the record.
    if (page.documentKind < 0 || page.documentKind > 2)
        page.documentKind = 0;
    return readScalar(in, page.loadedFileWidth) && readScalar(in, page.loadedFileHeight)
        && readScalar(in, page.scale) && readScalar(in, page.xOffset) && readScalar(in, page.yOffset)
        && readScalar(in, page.rotation)
        && readBytes(in, page.artworkBounds.data(), sizeof(float) * page.artworkBounds.size())
        && readScalar(in, page.group) && readScalar(in, page.hasLayers) && readScalar(in, page.documentText)
        && readScalar(in, page.mergeRowNumber) && readScalar(in, page.flowStartWord)
        && Codec::readStringList(in, page.colorOrder) && Codec::readStringList(in, page.layerOrder)
        && Codec::readStringList(in, page.groupOrder) && Codec::readStdString(in, page.textBodyString)
        && readScalar(in, page.textDocumentFontSize) && Codec::readStdString(in, page.contentDigest)
        && Codec::readStdString(in, page.csvHash) && readBool32(in, page.resolved)
        && readBool32(in, page.unmergedPreview) && readBool32(in, page.illustratorRescaleRequested)
        && readScalar(in, page.illustratorScaling);
}

bool readShapeList(Source &in, const rvsvgcore::NSVGimage &image, std::vector<rvsvgcore::NSVGshape *> &shapes)
{
    std::uint32_t count = 0;
    // The count is checked against the bytes left before the vector is sized, so a wrong count
    // cannot cause a huge allocation.
    if (!readScalar(in, count) || !PageSnapshotCodec::checkCount(in, count, sizeof(std::int32_t)))
        return false;
    std::vector<std::int32_t> indices(count);
    if (!readInts(in, indices.data(), indices.size()))
        return false;
    std::vector<rvsvgcore::NSVGshape *> order;
    for (rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        order.push_back(shape);
    shapes.clear();
    shapes.reserve(indices.size());
    for (const std::int32_t index : indices) {
        // Entries stored as -1 or beyond the chain are dropped, so the list can come back shorter:
        // with three shapes, {2, -1, 1} gives the third and the second.
        if (index >= 0 && static_cast<std::size_t>(index) < order.size())
            shapes.push_back(order[static_cast<std::size_t>(index)]);
    }
    return true;
}

bool readGroupingBlock(Source &in, PageSnapshot &page)
{
    bool present = false;
    if (!readScalar(in, present))
        return false;
    if (!present)
        return true;
    // An existing grouping object is reused, so pointers to it stay valid. It has to be cleared
    // first, because readGrouping fills a cleared one.
    if (!page.grouping)
        page.grouping = std::make_unique<rv::renderer::BezierGrouping>();
    rv::renderer::BezierGrouping &grouping = *page.grouping;
    grouping.clearContents();
    // A failed read may have filled part of the grouping; clearing it again keeps partial geometry
    // from being shown.
    if (!PageSnapshotCodec::readGrouping(in, grouping)) {
        grouping.clearContents();
        return false;
    }
    // Make the preview upload the geometry it now holds.
    grouping.curvesDirty = true;
    grouping.enablementDirty = true;
    grouping.geometryCurrent = true;
    return true;
}

bool readBody(Source &in, PageSnapshot &page)
{
    char magic[4];
    std::uint32_t version = 0;
    // A foreign or differently versioned file is refused here, before any field of the page is
    // touched.
    if (!readBytes(in, magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0
        || !readScalar(in, version) || version != PageSnapshotCodec::kVersion)
        return false;
    if (!readFields(in, page))
        return false;
    // The shared pointer owns the image from here on, so each early return below frees it through
    // nsvgDelete.
    std::shared_ptr<rvsvgcore::NSVGimage> image(PageSnapshotCodec::readImage(in), rvsvgcore::nsvgDelete);
    if (!image)
        return false;
    std::vector<rvsvgcore::NSVGshape *> shapes;
    if (!readShapeList(in, *image, shapes) || !readGroupingBlock(in, page))
        return false;
    // Image and shapes are handed over only after everything has parsed, and together, because the
    // shapes point into this image.
    page.image = std::move(image);
    page.shapes = std::move(shapes);
    return true;
}

// The file at path holds exactly the bytes writing the page would give,
// trailing CRC included: parking a page again that has not changed since it
// was read then costs a comparison, not a write.
bool fileHoldsRecord(const PageSnapshot &page, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = file.size();
    if (size < kSmallestFile)
        return false;
    try {
        // The sink compares all but the last four bytes: for a 1000-byte file, 996 bytes of record
        // and then the stored CRC.
        Sink same(file, static_cast<std::size_t>(size - 4));
        std::uint32_t stored = 0;
        // The order matters: flush passes on the last buffered block, matchedWhole rules out a
        // file longer than the record, and the read then expects the file position to be at the
        // CRC.
        return writeRecord(same, page) && same.flush() && same.matchedWhole()
            && file.read(reinterpret_cast<char *>(&stored), sizeof stored) == sizeof stored
            && stored == same.crc();
    } catch (const std::bad_alloc &) {
        // Running out of memory here only means that the match could not be confirmed; write then
        // goes on to replace the file.
        return false;
    }
}

}  // namespace

bool PageSnapshotCodec::write(const PageSnapshot &page, const QString &path)
{
    if (fileHoldsRecord(page, path))
        return true;
    // The session's cache: no sync, and no sweep of a folder that goes with the run.
    rv::base::FileReplacer file(path, rv::base::FileReplacer::Kind::PrivateToThisRun);
    if (file.hasFailed())
        return false;
    bool ok = false;
    try {
        Sink out(*file.device());
        ok = writeRecord(out, page) && out.flush();
        // Taken before the CRC itself is written, since the sink counts every byte it is given.
        // The second flush is needed to push those last four bytes out.
        const std::uint32_t crc = out.crc();
        ok = ok && writeScalar(out, crc) && out.flush();
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // The failure has to be marked before finalize, which ends the replacement and gives the
    // result in both cases.
    if (!ok)
        file.setFailed(QStringLiteral("the page could not be written"));
    return file.finalize();
}

bool PageSnapshotCodec::read(PageSnapshot &page, const QString &path)
{
    // Shapes point into the image: neither may outlive a failed read.
    page.shapes.clear();
    page.image.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At least 12 bytes means the payload below is never shorter than magic and version, and size
    // - 4 cannot go negative.
    const qint64 size = file.size();
    if (size < kSmallestFile)
        return false;
    QByteArray copy;
    // The mapping lasts as long as file, and the fallback bytes as long as copy. Both are declared
    // at function level because data points into one of them until parsing ends.
    const char *data = reinterpret_cast<const char *>(file.map(0, size));
    if (!data) {
        copy = file.readAll();
        if (copy.size() != size)
            return false;
        data = copy.constData();
    }
    const auto payload = static_cast<std::size_t>(size - 4);
    std::uint32_t stored = 0;
    // Copied rather than read through a cast pointer, because the CRC may be unaligned: in a
    // 1003-byte file it starts at offset 999.
    std::memcpy(&stored, data + payload, sizeof stored);
    // Damage or a cut-off end is caught here, before any count or length in the payload is used.
    if (stored != crc32Continue(0, data, payload))
        return false;
    try {
        Source in(data, payload);
        return readBody(in, page);
    } catch (const std::bad_alloc &) {
        // An allocation failure partway through parsing becomes an ordinary false, with the image
        // null and the shapes empty as after any other failed read.
        page.shapes.clear();
        page.image.reset();
        return false;
    }
}

}  // namespace rv::document
