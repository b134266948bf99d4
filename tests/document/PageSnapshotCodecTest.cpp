// The page cache file: a real parsed page comes back field for field; damaged,
// foreign and oversized files are refused without leaving a half-read image;
// a failed or killed write never costs the file that was there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <signal.h>
#include <sys/resource.h>

#include "OpenTestSupport.h"
#include "SnapshotTestPages.h"
#include "document/PageSnapshotCodec.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::crc32Update;
using rv::document::PageSnapshot;
using rv::document::PageSnapshotCodec;
using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

using rv::test::samplePage;

// Flattens the linked list so that a shape's place in the vector is its position in the document.
// The pointers are borrowed from the image and are good as long as it lives.
std::vector<const rvsvgcore::NSVGshape *> shapeList(const rvsvgcore::NSVGimage &image)
{
    std::vector<const rvsvgcore::NSVGshape *> shapes;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        shapes.push_back(shape);
    return shapes;
}

// The type decides which member may be read, so it is asserted first: a colour is compared for
// plain paint, and the gradient pointer is followed for the two gradient kinds alone. Other types
// have nothing more to compare.
void expectSamePaint(const rvsvgcore::NSVGpaint &a, const rvsvgcore::NSVGpaint &b)
{
    ASSERT_EQ(a.type, b.type);
    if (a.type == rvsvgcore::NSVG_PAINT_COLOR) {
        EXPECT_EQ(a.color, b.color);
    }
    if (a.type != rvsvgcore::NSVG_PAINT_LINEAR_GRADIENT && a.type != rvsvgcore::NSVG_PAINT_RADIAL_GRADIENT)
        return;
    EXPECT_EQ(0, std::memcmp(a.gradient->xform, b.gradient->xform, sizeof a.gradient->xform));
    EXPECT_EQ(a.gradient->spread, b.gradient->spread);
    EXPECT_EQ(a.gradient->fx, b.gradient->fx);
    EXPECT_EQ(a.gradient->fy, b.gradient->fy);
    // The loop below indexes both stop arrays with one count, so unequal counts have to end the
    // helper here.
    ASSERT_EQ(a.gradient->nstops, b.gradient->nstops);
    for (int i = 0; i < a.gradient->nstops; ++i) {
        EXPECT_EQ(a.gradient->stops[i].color, b.gradient->stops[i].color);
        EXPECT_EQ(a.gradient->stops[i].offset, b.gradient->stops[i].offset);
    }
}

// Walks both lists in step and remembers the last path of b, because the list's tail pointer has
// to be rebuilt on reading and can't be taken from the file as a pointer.
void expectSamePaths(const rvsvgcore::NSVGshape &a, const rvsvgcore::NSVGshape &b)
{
    const rvsvgcore::NSVGpath *p = a.paths;
    const rvsvgcore::NSVGpath *q = b.paths;
    const rvsvgcore::NSVGpath *lastOfB = nullptr;
    for (; p && q; p = p->next, q = q->next) {
        EXPECT_EQ(0, std::memcmp(p->bounds, q->bounds, sizeof p->bounds));
        // Has to hold before the points are compared: the byte count below comes from p alone and
        // would otherwise run past the end of q.
        ASSERT_EQ(p->npts, q->npts);
        EXPECT_EQ(0, std::memcmp(p->end, q->end, sizeof p->end));
        EXPECT_EQ(0, std::memcmp(p->pts, q->pts, sizeof(float) * 2 * std::size_t(p->npts)));
        lastOfB = q;
    }
    // The loop stops at the end of the shorter list, so a path left on either side means the
    // counts differ.
    EXPECT_FALSE(p || q) << "path counts differ";
    // For a shape without paths lastOfB is still null, so lastPath has to be null as well.
    EXPECT_EQ(b.lastPath, lastOfB);
}

void expectSameImage(const rvsvgcore::NSVGimage &a, const rvsvgcore::NSVGimage &b)
{
    EXPECT_EQ(0, std::memcmp(a.bounds, b.bounds, sizeof a.bounds));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.viewMinX, b.viewMinX);
    EXPECT_EQ(a.viewMinY, b.viewMinY);
    EXPECT_EQ(a.viewWidth, b.viewWidth);
    EXPECT_EQ(a.viewHeight, b.viewHeight);
    EXPECT_EQ(a.alignType, b.alignType);
    EXPECT_EQ(a.shapeCount, b.shapeCount);
    EXPECT_EQ(a.flags, b.flags);
    // Two null pointers fail as well: both images need these tables, and the tables need equal
    // contents.
    const auto same = [](const auto &x, const auto &y) { return x && y && *x == *y; };
    EXPECT_TRUE(same(a.strokeColors, b.strokeColors));
    EXPECT_TRUE(same(a.layerIds, b.layerIds));
    EXPECT_TRUE(same(a.groupNumbers, b.groupNumbers));
    EXPECT_EQ(a.groupNames, b.groupNames);
    const auto as = shapeList(a);
    const auto bs = shapeList(b);
    // Protects the indexing of bs in the loop.
    ASSERT_EQ(as.size(), bs.size());
    for (std::size_t i = 0; i < as.size(); ++i) {
        SCOPED_TRACE(i);
        const rvsvgcore::NSVGshape &x = *as[i];
        const rvsvgcore::NSVGshape &y = *bs[i];
        EXPECT_EQ(0, std::memcmp(x.id, y.id, sizeof x.id));
        EXPECT_EQ(0, std::memcmp(x.href, y.href, sizeof x.href));
        EXPECT_EQ(x.layerId, y.layerId);
        EXPECT_EQ(x.groupNumber, y.groupNumber);
        expectSamePaint(x.fill, y.fill);
        expectSamePaint(x.stroke, y.stroke);
        EXPECT_EQ(x.opacity, y.opacity);
        EXPECT_EQ(x.strokeWidth, y.strokeWidth);
        EXPECT_EQ(0, std::memcmp(x.bounds, y.bounds, sizeof x.bounds));
        EXPECT_EQ(0, std::memcmp(x.xform, y.xform, sizeof x.xform));
        EXPECT_EQ(x.useWidth, y.useWidth);
        EXPECT_EQ(x.useHeight, y.useHeight);
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(x.reservedFlag, y.reservedFlag);
        EXPECT_EQ(x.visible, y.visible);
        EXPECT_EQ(x.fillRule, y.fillRule) << "hidden-line removal reads the fill rule";
        // The backward links are checked against b's own list: null for the first shape, the shape
        // before it for the others.
        EXPECT_EQ(y.prev, i ? bs[i - 1] : nullptr);
        expectSamePaths(x, y);
    }
}

// Compares geometry, lookup tables, enablement and counts. The flags curvesDirty, enablementDirty
// and geometryCurrent are left out, because reading sets them whatever the written page held; the
// round-trip test checks them on its own.
void expectSameGrouping(const rv::renderer::BezierGrouping &a, const rv::renderer::BezierGrouping &b)
{
    ASSERT_EQ(a.curves.size(), b.curves.size());
    EXPECT_EQ(0,
        std::memcmp(a.curves.data(), b.curves.data(), a.curves.size() * sizeof(rv::renderer::CurveVertex)));
    EXPECT_EQ(a.colorIndexByKey, b.colorIndexByKey);
    EXPECT_EQ(a.layerIndexById, b.layerIndexById);
    EXPECT_EQ(a.layerNameById, b.layerNameById);
    EXPECT_EQ(a.layerIdByName, b.layerIdByName);
    EXPECT_EQ(a.layerIdByText, b.layerIdByText);
    EXPECT_EQ(a.groupIndexById, b.groupIndexById);
    EXPECT_EQ(a.colorEnabled, b.colorEnabled);
    EXPECT_EQ(a.layerEnabled, b.layerEnabled);
    EXPECT_EQ(a.groupEnabled, b.groupEnabled);
    EXPECT_EQ(a.colorCount, b.colorCount);
    EXPECT_EQ(a.layerCount, b.layerCount);
    EXPECT_EQ(a.groupCount, b.groupCount);
    EXPECT_EQ(a.documentWidth, b.documentWidth);
    EXPECT_EQ(a.documentHeight, b.documentHeight);
    EXPECT_EQ(a.textOverflowScale, b.textOverflowScale);
}

// Shape pointers of two pages can't be compared, so each is turned into its index in its own
// image. A shape that the image does not hold gives the shape count, one past the last valid
// index. The page must have an image.
std::vector<std::int32_t> positions(const PageSnapshot &page)
{
    const auto order = shapeList(*page.image);
    std::vector<std::int32_t> result;
    for (const rvsvgcore::NSVGshape *shape : page.shapes)
        result.push_back(std::int32_t(std::find(order.begin(), order.end(), shape) - order.begin()));
    return result;
}

// Every stored field of two records, the image and the geometry included.
void expectSamePage(const PageSnapshot &a, const PageSnapshot &b)
{
    EXPECT_EQ(a.inputFile, b.inputFile);
    EXPECT_EQ(a.loadedFileString, b.loadedFileString);
    EXPECT_EQ(a.outputFile, b.outputFile);
    EXPECT_EQ(a.originalPath, b.originalPath);
    EXPECT_EQ(a.docId, b.docId);
    EXPECT_EQ(a.documentKind, b.documentKind);
    EXPECT_EQ(a.loadedFileWidth, b.loadedFileWidth);
    EXPECT_EQ(a.loadedFileHeight, b.loadedFileHeight);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.xOffset, b.xOffset);
    EXPECT_EQ(a.yOffset, b.yOffset);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.artworkBounds, b.artworkBounds);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.hasLayers, b.hasLayers);
    EXPECT_EQ(a.documentText, b.documentText);
    EXPECT_EQ(a.mergeRowNumber, b.mergeRowNumber);
    EXPECT_EQ(a.flowStartWord, b.flowStartWord);
    EXPECT_EQ(a.colorOrder, b.colorOrder);
    EXPECT_EQ(a.layerOrder, b.layerOrder);
    EXPECT_EQ(a.groupOrder, b.groupOrder);
    EXPECT_EQ(a.textBodyString, b.textBodyString);
    EXPECT_EQ(a.textDocumentFontSize, b.textDocumentFontSize);
    EXPECT_EQ(a.contentDigest, b.contentDigest);
    EXPECT_EQ(a.csvHash, b.csvHash);
    EXPECT_EQ(a.resolved, b.resolved);
    EXPECT_EQ(a.unmergedPreview, b.unmergedPreview);
    EXPECT_EQ(a.illustratorRescaleRequested, b.illustratorRescaleRequested);
    EXPECT_EQ(a.illustratorScaling, b.illustratorScaling);
    // Both images are dereferenced next, so a missing one ends the comparison here; the grouping
    // is guarded in the same way below.
    ASSERT_TRUE(a.image && b.image);
    expectSameImage(*a.image, *b.image);
    EXPECT_EQ(positions(a), positions(b));
    ASSERT_TRUE(a.grouping && b.grouping);
    expectSameGrouping(*a.grouping, *b.grouping);
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payload as given, closed by its own CRC: damage that only the field
// checks can catch.
QByteArray sealed(QByteArray payload)
{
    // The CRC is taken before the append, so it covers the payload and not itself. Its four bytes
    // are added in the machine's order, which matches the file on a little-endian host.
    const std::uint32_t crc = crc32Update(payload);
    payload.append(reinterpret_cast<const char *>(&crc), sizeof crc);
    return payload;
}

// Drops the four CRC bytes at the end, the reverse of sealed. A changed payload has to go through
// sealed again, or the CRC check refuses it before its fields are looked at.
QByteArray payloadOf(const QByteArray &file)
{
    return file.left(file.size() - 4);
}

// The temporaries a write left in a folder.
QStringList temporariesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Overwrites four bytes in place in the machine's order; offset + 4 must lie inside the array.
// data() detaches a shared QByteArray, so changing a copy leaves the payload it came from as it
// was.
void putUint32(QByteArray &bytes, qsizetype offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

class PageSnapshotCodecTest : public testing::Test
{
protected:
    // Runs before the members are destroyed, so the session cache is shut down while the temporary
    // folder still exists.
    void TearDown() override { SessionCache::shutdown(); }

    QString path(const QString &name) const { return folder.filePath(name); }

    // Returns the path even when the write fails, after recording the failure. Calls that use the
    // default name replace each other's file, so the bytes have to be read before the next call.
    QString written(const PageSnapshot &page, const QString &name = QStringLiteral("page.bin"))
    {
        const QString target = path(name);
        EXPECT_TRUE(PageSnapshotCodec::write(page, target));
        return target;
    }

    // Reads bytes as a cache file into a fresh page.
    bool readsBack(const QByteArray &bytes, PageSnapshot &into)
    {
        // A name of its own, so crafted bytes do not replace a page that written() has put at
        // page.bin.
        const QString target = path(QStringLiteral("crafted.bin"));
        rv::test::writeFileBytes(target, bytes);
        return PageSnapshotCodec::read(into, target);
    }

    QTemporaryDir folder;
};

TEST_F(PageSnapshotCodecTest, AParsedPageComesBackFieldForField)
{
    // A real document through the controller's own open: layers, groups,
    // both gradient kinds, an even-odd fill, a use copy and text names.
    const QByteArray svg
        = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="120mm" height="80mm" viewBox="0 0 120 80">
 <defs>
  <linearGradient id="lg" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient>
  <radialGradient id="rg"><stop offset="0.2" stop-color="#0f0"/><stop offset="0.6" stop-color="#ff0" stop-opacity="0.5"/><stop offset="1" stop-color="#000"/></radialGradient>
 </defs>
 <g inkscape:groupmode="layer" inkscape:label="Outline" id="layer1">
  <path id="star" d="M10 10 L50 10 L20 40 L30 0 L40 40 Z M60 10 h10 v10 h-10 z" fill="url(#lg)" fill-rule="evenodd" stroke="#123456"/>
  <g id="inner"><circle cx="80" cy="40" r="12" fill="url(#rg)" stroke="#00ff00" stroke-width="2"/></g>
 </g>
 <g inkscape:groupmode="layer" inkscape:label="Detail">
  <use xlink:href="#star" x="5" y="30"/>
  <rect x="2" y="2" width="20" height="8" stroke="#ff0000" fill="none" opacity="0.5"/>
 </g>
</svg>)svg";
    const QString source = path(QStringLiteral("drawing.svg"));
    rv::test::writeFileBytes(source, svg);
    // Settings, library and grouping are declared before the converter that is given pointers to
    // them, so they are destroyed after it.
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    svgConverter converter(&live);
    converter.setSettings(&settings);
    converter.setToolLibrary(&library);
    ASSERT_TRUE(converter.loadDocument(QUrl::fromLocalFile(source).toString()));
    PageSnapshot &page = *converter.pages().front();
    ASSERT_TRUE(page.grouping);
    // Take the geometry out of the preview, as parking does.
    page.grouping->swapContents(live);
    ASSERT_FALSE(page.grouping->curves.empty());
    ASSERT_FALSE(page.grouping->layerIdByName.isEmpty());
    // The star, the circle, the copy made by the use element and the rectangle make four. These
    // checks keep the round trip from passing on a page that lacks what it is meant to carry.
    ASSERT_GE(shapeList(*page.image).size(), 4u);
    ASSERT_TRUE(std::any_of(page.shapes.begin(), page.shapes.end(), [](const rvsvgcore::NSVGshape *shape) {
        return shape->fillRule == rvsvgcore::NSVG_FILLRULE_EVENODD;
    }));
    page.outputFile = QStringLiteral("/out/ü.gcode");
    // The explicit length keeps the zero byte in the middle; a constructor that measures the
    // string would stop after the first letter. The body has to be stored by length, not up to a
    // terminator.
    page.textBodyString = QByteArray("a\0b", 3);
    page.contentDigest = "0a1b2c3d";
    page.csvHash = "9f";
    page.resolved = page.unmergedPreview = page.illustratorRescaleRequested = true;
    page.illustratorScaling = 4;
    page.mergeRowNumber = 3;
    page.flowStartWord = 8;
    // A null string is added at the end of the list, so an empty entry has to be kept and not
    // dropped. Qt's == treats null and empty strings as equal, so either may come back.
    page.colorOrder.append(QString());

    const QString file = written(page);
    EXPECT_TRUE(temporariesIn(folder.path()).isEmpty());

    // The target record is filled with values that differ from its defaults before the read. Had
    // they been left at their defaults, a reader that resets them could not be told from one that
    // leaves them alone.
    PageSnapshot back;
    back.groupNames = {{1, QStringLiteral("kept")}};
    back.randSeed = 77;
    back.seedValidationToken = 5;
    back.drawDistanceMM = 9.5;
    back.warnings = {QStringLiteral("kept")};
    back.placeholder = true;
    back.cacheFilePath = QStringLiteral("/not/touched");
    back.state = PageSnapshot::Parked;
    const std::int32_t identity = back.contextId;
    ASSERT_TRUE(PageSnapshotCodec::read(back, file));

    expectSamePage(page, back);
    // What the file does not hold stays the record's own.
    EXPECT_EQ(back.contextId, identity);
    EXPECT_EQ(back.groupNames.value(1), QStringLiteral("kept"));
    EXPECT_EQ(back.randSeed, 77);
    EXPECT_EQ(back.seedValidationToken, 5);
    EXPECT_EQ(back.drawDistanceMM, 9.5);
    EXPECT_EQ(back.warnings, QStringList {QStringLiteral("kept")});
    EXPECT_TRUE(back.placeholder);
    EXPECT_EQ(back.state, PageSnapshot::Parked) << "the cache, not the codec, moves the state";
    // Reading has to raise these itself, since new curves and enablement are in memory but not yet
    // in the preview.
    EXPECT_TRUE(
        back.grouping->curvesDirty && back.grouping->enablementDirty && back.grouping->geometryCurrent)
        << "the preview must upload what was read";
    back.cacheFilePath.clear();
    // Swaps the geometry back into the grouping that the converter points to, undoing the swap
    // made before the write.
    page.grouping->swapContents(live);
}

TEST_F(PageSnapshotCodecTest, TheFileIsLittleEndianWithItsMagicVersionAndCrc)
{
    PageSnapshot page;
    const QByteArray bytes = fileBytes(written(page));
    // Four bytes each for magic, version and CRC make 12, so a larger file holds fields as well.
    ASSERT_GT(bytes.size(), 12);
    // The version is 11, 0x0b, with its lowest byte first. The length of 8 is given because the
    // literal contains zero bytes.
    EXPECT_EQ(bytes.left(8), QByteArray("QPNV\x0b\0\0\0", 8));
    std::uint32_t crc = 0;
    std::memcpy(&crc, bytes.constData() + bytes.size() - 4, 4);
    // The CRC covers everything before it, magic and version included.
    EXPECT_EQ(crc, crc32Update(payloadOf(bytes)));
    // The CRC-32 of ISO-HDLC.
    EXPECT_EQ(crc32Update("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32Update({}), 0u);
}

TEST_F(PageSnapshotCodecTest, DamagedOrForeignFilesAreRefusedWithoutAnImage)
{
    const QByteArray good = fileBytes(written(*samplePage("a")));
    const QByteArray payload = payloadOf(good);
    // The grouping block starts right after the present byte, whose offset
    // a page without grouping shows: there the segment count stands.
    auto bare = samplePage("a");
    bare->grouping.reset();
    // Both pages are built alike up to the grouping, so the length of the bare payload is the
    // offset at which the full payload has its segment count.
    const qsizetype segmentCount = payloadOf(fileBytes(written(*bare, QStringLiteral("bare.bin")))).size();

    // The bytes are made by a function when the case runs. The lambdas refer to good, payload and
    // segmentCount, which therefore have to outlive the list, and each one changes its own copy.
    struct Case
    {
        const char *name;
        std::function<QByteArray()> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return QByteArray(); }},
        {"eleven bytes", [&] { return good.left(11); }},
        {"twelve bytes, sealed", [&] { return sealed(payload.left(8)); }},
        {"a byte of the payload flipped",
            [&] {
                QByteArray b = good;
                // One bit changes and the CRC is left as it was, so the CRC check has to catch it.
                b[40] = char(b[40] ^ 0x10);
                return b;
            }},
        {"the CRC flipped",
            [&] {
                QByteArray b = good;
                b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
                return b;
            }},
        {"another magic",
            [&] {
                QByteArray p = payload;
                p[3] = 'X';
                return sealed(p);
            }},
        {"version 10",
            [&] {
                QByteArray p = payload;
                // The version stands at offset 4. The current one is 11, so 10 and 12 show that
                // its neighbours on both sides are refused, not just older files.
                putUint32(p, 4, 10);
                return sealed(p);
            }},
        {"version 12",
            [&] {
                QByteArray p = payload;
                putUint32(p, 4, 12);
                return sealed(p);
            }},
        {"input file length past the limit",
            [&] {
                QByteArray p = payload;
                // The first string's length stands at offset 8, right after magic and version. One
                // more than ten million is over the limit, whatever the size of the file.
                putUint32(p, 8, 10'000'001);
                return sealed(p);
            }},
        {"segments the file can't hold",
            [&] {
                QByteArray p = payload;
                // This count is below the ten million limit, so it has to be refused by comparing
                // it with the bytes that are left.
                putUint32(p, segmentCount, 9'999'999);
                return sealed(p);
            }},
        {"grouping ends early, sealed", [&] { return sealed(payload.left(segmentCount + 10)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageSnapshot page;
        // The page starts with an image and a shape pointing into it. A refused read has to clear
        // both: with the image gone, a pointer left in shapes would refer to freed memory.
        page.image = rv::test::sampleImage("old");
        page.shapes.push_back(page.image->shapes);
        EXPECT_FALSE(readsBack(c.bytes(), page));
        EXPECT_FALSE(page.image);
        EXPECT_TRUE(page.shapes.empty());
    }

    // A cut at every byte, each sealed so that only the field reads can
    // notice: none may pass or leave a half-read image behind.
    for (qsizetype length = 8; length < payload.size(); ++length) {
        PageSnapshot page;
        ASSERT_FALSE(readsBack(sealed(payload.left(length)), page)) << "cut at " << length;
        ASSERT_FALSE(page.image);
    }
    PageSnapshot whole;
    // The uncut file has to read, or the refusals above would prove nothing.
    EXPECT_TRUE(readsBack(good, whole));
    EXPECT_FALSE(PageSnapshotCodec::read(whole, path(QStringLiteral("missing.bin"))));
}

TEST_F(PageSnapshotCodecTest, LengthsAreBoundedAtTenMillion)
{
    for (const qsizetype length : {qsizetype(10'000'000), qsizetype(10'000'001)}) {
        SCOPED_TRACE(length);
        PageSnapshot page;
        page.textBodyString = QByteArray(length, 'x');
        PageSnapshot back;
        // The write itself has to succeed for both lengths, since written() expects it; the limit
        // shows on reading. 10,000,000 bytes come back whole, and with 10,000,001 the read fails
        // and the body stays empty.
        EXPECT_EQ(PageSnapshotCodec::read(back, written(page)), length == 10'000'000);
        EXPECT_EQ(back.textBodyString.size(), length == 10'000'000 ? length : 0);
    }

    // Fixed-size counts need their bytes as well.
    const QByteArray bytes(16, '\0');
    const rv::document::snapshotio::Source in(bytes.constData(), std::size_t(bytes.size()));
    // With an element size of 0 only the limit counts, so ten million pass although the source has
    // 16 bytes. With a size of 4, four elements need exactly 16 bytes and pass, while five need 20
    // and fail.
    EXPECT_TRUE(PageSnapshotCodec::checkCount(in, 10'000'000, 0));
    EXPECT_FALSE(PageSnapshotCodec::checkCount(in, 10'000'001, 0));
    EXPECT_TRUE(PageSnapshotCodec::checkCount(in, 4, 4));
    EXPECT_FALSE(PageSnapshotCodec::checkCount(in, 5, 4));
    // The largest 32-bit count is far over the limit and has to be refused whatever its product
    // with the element size comes to.
    EXPECT_FALSE(PageSnapshotCodec::checkCount(in, 0xFFFFFFFFu, 52));
}

TEST_F(PageSnapshotCodecTest, OddValuesReadAsTheRecordAllows)
{
    // Offsets of a default record's resolved flag and has-layers byte:
    // magic, version, five empty strings, kind, five floats, rotation,
    // bounds, group; then after documentText, row, start word, three empty
    // lists, empty body, font size and two empty byte strings.
    constexpr qsizetype kHasLayers = 76;
    constexpr qsizetype kResolved = 121;
    PageSnapshot plain;
    QByteArray payload = payloadOf(fileBytes(written(plain)));
    ASSERT_EQ(payload[kHasLayers], '\0');
    // Writes the bytes 2, 0, 0, 0. A flag that is neither 0 nor 1 has to read as true without
    // spilling over into unmergedPreview.
    putUint32(payload, kResolved, 2);
    payload[kHasLayers] = 2;
    PageSnapshot flags;
    ASSERT_TRUE(readsBack(sealed(payload), flags));
    EXPECT_TRUE(flags.resolved);
    EXPECT_TRUE(flags.hasLayers);
    EXPECT_FALSE(flags.unmergedPreview);

    // 0, 1 and 2 come back unchanged; 3, 7 and -1 come back as 0. An unknown kind is no reason to
    // refuse the page, so the read still succeeds.
    for (const std::int32_t kind : {0, 1, 2, 3, 7, -1}) {
        PageSnapshot page;
        page.documentKind = kind;
        PageSnapshot back;
        ASSERT_TRUE(PageSnapshotCodec::read(back, written(page)));
        EXPECT_EQ(back.documentKind, kind >= 0 && kind <= 2 ? kind : 0) << kind;
    }

    // No image: an empty one comes back, not a null one.
    PageSnapshot back;
    ASSERT_TRUE(PageSnapshotCodec::read(back, written(plain)));
    ASSERT_TRUE(back.image);
    EXPECT_EQ(back.image->shapes, nullptr);
    EXPECT_EQ(back.image->width, 0.0f);
    // The table has to exist even when it holds nothing, so that code reading an empty image can
    // follow the pointer.
    EXPECT_TRUE(back.image->strokeColors && back.image->strokeColors->empty());
}

TEST_F(PageSnapshotCodecTest, TheShapeListKeepsItsOrderAndDropsForeignShapes)
{
    auto page = samplePage("a", 4);
    const auto order = shapeList(*page->image);
    // Allocated on its own and linked into no image, so the test has to free it itself, after the
    // write has gone through the page's shape list.
    rvsvgcore::NSVGshape *stranger = rvsvgcore::nsvgAllocShape();
    page->shapes = {const_cast<rvsvgcore::NSVGshape *>(order[2]), stranger,
        const_cast<rvsvgcore::NSVGshape *>(order[0]), const_cast<rvsvgcore::NSVGshape *>(order[2])};
    PageSnapshot back;
    ASSERT_TRUE(PageSnapshotCodec::read(back, written(*page)));
    rvsvgcore::nsvgFreeShape(stranger);
    // The repeated shape stays twice and the stranger leaves no gap: 2, stranger, 0, 2 becomes 2,
    // 0, 2.
    EXPECT_EQ(positions(back), (std::vector<std::int32_t> {2, 0, 2}));

    // An index at or past the image's shape count is skipped on reading;
    // in a page without grouping the last index stands before the present byte.
    auto bare = samplePage("a", 4);
    bare->shapes = {const_cast<rvsvgcore::NSVGshape *>(shapeList(*bare->image)[1])};
    bare->grouping.reset();
    QByteArray payload = payloadOf(fileBytes(written(*bare)));
    // The payload ends with a four-byte index and the one-byte present flag, so the index starts
    // five bytes from the end. With four shapes the valid indexes are 0 to 3, and 4 is the first
    // one past them.
    putUint32(payload, payload.size() - 5, 4);
    PageSnapshot skipped;
    // A bad index costs its own entry, not the page: the read succeeds with an empty shape list.
    ASSERT_TRUE(readsBack(sealed(payload), skipped));
    EXPECT_TRUE(skipped.shapes.empty());
}

TEST_F(PageSnapshotCodecTest, APageWithoutGroupingLeavesTheReadersGroupingAlone)
{
    auto page = samplePage("a");
    page->grouping.reset();
    PageSnapshot back;
    back.grouping = rv::test::sampleGrouping(5);
    // Cleared first, so a read that marks the grouping as changed can be told from one that does
    // not touch it.
    back.grouping->curvesDirty = false;
    ASSERT_TRUE(PageSnapshotCodec::read(back, written(*page)));
    EXPECT_EQ(back.grouping->curves.size(), 5u);
    EXPECT_FALSE(back.grouping->curvesDirty);

    // A reader without one gets one when the file has geometry.
    PageSnapshot fresh;
    ASSERT_TRUE(PageSnapshotCodec::read(fresh, written(*samplePage("b"))));
    ASSERT_TRUE(fresh.grouping);
    // The sample page is built with the default sample grouping, so a newly made one serves as the
    // expected value.
    expectSameGrouping(*rv::test::sampleGrouping(), *fresh.grouping);
}

TEST_F(PageSnapshotCodecTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    const QString target = written(*samplePage("old"));
    const QByteArray before = fileBytes(target);

    // Short of space half way: the process may write no more than 2 KiB.
    {
        // Built before the limit is set, and with 200 shapes its file is larger than 2 KiB, so the
        // write starts normally and fails part of the way through.
        auto big = samplePage("new", 200);
        rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error that the codec can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowering the soft limit alone lets an ordinary process raise it again afterwards.
        small.rlim_cur = 2048;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = PageSnapshotCodec::write(*big, target);
        // The limit holds for the whole process and also for a log that the test output is sent
        // to, so it is put back before the first check can print.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_TRUE(temporariesIn(folder.path()).isEmpty());
    }
    // The target can't be replaced: a folder stands there.
    const QString occupied = path(QStringLiteral("occupied.bin"));
    // The folder is not empty, so it can't be replaced by a rename. The failure comes at the last
    // step, after the temporary has been written, and the temporary has to be removed all the
    // same.
    ASSERT_TRUE(QDir().mkpath(occupied + QStringLiteral("/inside")));
    EXPECT_FALSE(PageSnapshotCodec::write(*samplePage("new"), occupied));
    EXPECT_TRUE(QFile::exists(occupied + QStringLiteral("/inside")));
    EXPECT_TRUE(temporariesIn(folder.path()).isEmpty());
    // No folder at all: not even the temporary can be made.
    EXPECT_FALSE(PageSnapshotCodec::write(*samplePage("new"), path(QStringLiteral("none/page.bin"))));
    // The codec must not create missing parent folders.
    EXPECT_FALSE(QDir(path(QStringLiteral("none"))).exists());
}

// A writer killed at any moment leaves one whole page at the target: the
// old one or the new one, never a gap or a mix.
TEST_F(PageSnapshotCodecTest, AKilledWriterLeavesOneWholePage)
{
    const QString target = path(QStringLiteral("page.bin"));
    auto *random = QRandomGenerator::global();
    // The target is kept between rounds, so a later writer starts over the page that the previous
    // kill left there.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QStringLiteral(RV_SNAPSHOT_WRITER), {target});
        ASSERT_TRUE(writer.waitForStarted());
        // The helper says when its first page stands.
        ASSERT_TRUE(writer.waitForReadyRead(10000));
        // Between 1 and just under 40 milliseconds, a new delay each round, so the kill falls at
        // different points of the writing.
        QThread::usleep(random->bounded(1000, 40000));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        // Waits until the process is gone, so the file can't change while it is read. A killed
        // process can't remove its temporary, so the folder is not checked for leftovers.
        ASSERT_TRUE(writer.waitForFinished(10000));

        PageSnapshot back;
        ASSERT_TRUE(PageSnapshotCodec::read(back, target));
        const bool first = back.docId == QStringLiteral("doc-first");
        ASSERT_TRUE(first || back.docId == QStringLiteral("doc-second")) << qPrintable(back.docId);
        // The document id tells which page survived, and that page is then built again with its
        // own shape count, 400 or 900. A file with the id of one page and contents of the other
        // fails the field comparison.
        const auto expected = samplePage(first ? "first" : "second", first ? 400 : 900);
        expectSamePage(*expected, back);
    }
}

}  // namespace
