/*
 * Cuts the shapes of a parsed image at a page rectangle, editing the image's linked lists in
 * place. applyPageClip takes the range of shapes to cut from the cache, or works it out from the
 * markup and three partial parses and then stores it. clipShape cuts one shape at a time, and
 * recomputeImageBounds has to run after the last cut because clipShape leaves the image's bounds
 * alone. cutImageAtPage shares that cutting but needs neither markers nor cache. The cache and the
 * hash hook are process-wide, each behind its own mutex; the image isn't locked, so its caller
 * must be its only user meanwhile.
 */
#include "gcodecore/svg/PageClip.h"

#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/paths/MachineTransform.h"
#include "gcodecore/paths/ShapeFlattening.h"
#include "gcodecore/svg/FetchAhead.h"
#include "gcodecore/svg/SvgLog.h"

#include "base/NumberText.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace rvsvgcore {

namespace {

constexpr std::string_view kMarkerAttribute = "data-rv-page-clip";
constexpr char kClipId[] = "rv-page-clip";
// Must stay "url(#" + kClipId + ")", or the group and its clipPath are no longer found as a pair.
constexpr char kClipReference[] = "url(#rv-page-clip)";
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// The one hook of the process; the mutex guards both replacing and calling it.
struct HashHook
{
    std::mutex mutex;
    PageClipHashHook hook;

    static HashHook &instance()
    {
        static HashHook hashHook;
        return hashHook;
    }
};

// Fills only the three key fields; the rest keeps its defaults, so the result serves for lookup
// and not as an analysis.
PageClipEntry keyFor(std::string_view text)
{
    PageClipEntry key;
    {
        HashHook &hashHook = HashHook::instance();
        const std::lock_guard lock(hashHook.mutex);
        // The hook runs with the mutex held, so it must not call setPageClipHashHook itself. Its
        // values needn't be unique: sameKey also compares length and digest, so a constant hash
        // still finds the right entry.
        key.hash = hashHook.hook ? hashHook.hook(text) : std::hash<std::string_view> {}(text);
    }
    key.length = text.size();
    key.digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return key;
}

bool hasAttribute(pugi::xml_node node, const char *name, const char *value)
{
    // A missing attribute reads as an empty string in pugixml, so its presence is tested apart
    // from its value.
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute && std::strcmp(attribute.value(), value) == 0;
}

std::size_t attributeCount(pugi::xml_node node)
{
    const auto attributes = node.attributes();
    return static_cast<std::size_t>(std::distance(attributes.begin(), attributes.end()));
}

// Compares the whole name, prefix included: "svg:g" is not "g".
bool isNamed(pugi::xml_node node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The index of the one clip group among all root child nodes.
std::optional<std::size_t> clipGroupIndex(pugi::xml_node root)
{
    std::optional<std::size_t> found;
    std::size_t index = 0;
    for (const pugi::xml_node child : root.children()) {
        // Exactly two attributes are allowed, so a group that also has, say, a transform doesn't
        // match; the rectangle is mapped through the root's viewBox alone.
        if (isNamed(child, "g") && attributeCount(child) == 2 && hasAttribute(child, "data-rv-page-clip", "1")
            && hasAttribute(child, "clip-path", kClipReference)) {
            // Two matching groups leave no single range of shapes, so neither is taken.
            if (found)
                return std::nullopt;
            found = index;
        }
        // Counts every child node, not just elements, because parsePagePart compares its k against
        // the same kind of index.
        ++index;
    }
    return found;
}

// The one clipPath with the marker's id in the root's own defs, or a null node.
pugi::xml_node clipPathElement(pugi::xml_node root)
{
    pugi::xml_node found;
    for (const pugi::xml_node defs : root.children("defs")) {
        for (const pugi::xml_node clipPath : defs.children("clipPath")) {
            if (!hasAttribute(clipPath, "id", kClipId))
                continue;
            if (found)
                return {};
            found = clipPath;
        }
    }
    // Tested after the search, so a second clipPath with the same id rules the page out even if it
    // lacks the marker. With id and marker as the only attributes, there can be no clipPathUnits
    // or transform to change what the rectangle means.
    if (!found || attributeCount(found) != 2 || !hasAttribute(found, "data-rv-page-clip", "1"))
        return {};
    return found;
}

struct PageRectangle
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// One finite number and nothing after it: no unit.
std::optional<double> plainNumber(const char *value)
{
    const std::string_view text(value);
    const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(text);
    // "210" is consumed whole and passes; "210mm" leaves two characters over and fails, as does an
    // empty text, which consumes nothing.
    if (number.consumed == 0 || number.consumed != text.size() || number.outOfRange
        || !std::isfinite(number.value))
        return std::nullopt;
    return number.value;
}

// Accepts a clipPath whose only element is a plain rect; anything that could give another outline
// yields nullopt.
std::optional<PageRectangle> pageRectangle(pugi::xml_node clipPath)
{
    pugi::xml_node rect;
    for (const pugi::xml_node child : clipPath.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Refuses a second element of any kind as well as a first one that isn't a rect.
        if (rect || !isNamed(child, "rect"))
            return std::nullopt;
        rect = child;
    }
    if (!rect || !rect.first_attribute())
        return std::nullopt;
    PageRectangle page;
    bool hasWidth = false;
    bool hasHeight = false;
    // x and y may be absent and then stay 0, as in SVG. An unknown attribute such as rx ends the
    // reading, since it could change the outline.
    for (const pugi::xml_attribute attribute : rect.attributes()) {
        const std::optional<double> number = plainNumber(attribute.value());
        if (!number)
            return std::nullopt;
        const std::string_view name(attribute.name());
        if (name == "x") {
            page.x = *number;
        } else if (name == "y") {
            page.y = *number;
        } else if (name == "width") {
            page.width = *number;
            hasWidth = true;
        } else if (name == "height") {
            page.height = *number;
            hasHeight = true;
        } else {
            return std::nullopt;
        }
    }
    if (!hasWidth || !hasHeight || !(page.width > 0) || !(page.height > 0))
        return std::nullopt;
    return page;
}

struct PageMarkers
{
    std::size_t groupIndex = 0;
    PageRectangle page;
};

// All the markers must be there and unambiguous; a single miss means the page isn't clipped.
std::optional<PageMarkers> readMarkers(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!isNamed(root, "svg") || !hasAttribute(root, "data-rv-template", "1"))
        return std::nullopt;
    const std::optional<std::size_t> groupIndex = clipGroupIndex(root);
    if (!groupIndex)
        return std::nullopt;
    const pugi::xml_node clipPath = clipPathElement(root);
    if (!clipPath)
        return std::nullopt;
    const std::optional<PageRectangle> page = pageRectangle(clipPath);
    if (!page)
        return std::nullopt;
    return PageMarkers {*groupIndex, *page};
}

// The log names the document the message is about.
QString named(std::string_view sourceName, const char *message)
{
    return QString::fromUtf8(sourceName.data(), static_cast<qsizetype>(sourceName.size()))
        + QStringLiteral(": ") + QString::fromUtf8(message);
}

// The analysis of one text; the key's fields are filled in by the caller.
PageClipEntry analyse(std::string_view text, const NSVGimage &image, std::string_view sourceName)
{
    pugi::xml_document document;
    // A default entry has ok = false. The caller stores it too, so a page that can't be clipped
    // isn't analysed again on each parse.
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default))
        return {};
    const std::optional<PageMarkers> markers = readMarkers(document);
    if (!markers)
        return {};
    // Both sizes are divisors below; written as !(x > 0), the test also catches NaN.
    if (!(image.viewWidth > 0) || !(image.viewHeight > 0))
        return {};
    // Image units per viewBox unit: an image width of 210 for a view width of 2100 gives 0.1.
    const double sx = static_cast<double>(image.width) / static_cast<double>(image.viewWidth);
    const double sy = static_cast<double>(image.height) / static_cast<double>(image.viewHeight);
    // The limit is one millionth of the larger scale: 1 and 1.000002 differ by more than that and
    // are refused.
    if (!(sx > 0) || !(sy > 0) || std::fabs(sx - sy) > std::max(sx, sy) * 0.000001) {
        qCWarning(logSvg).noquote() << named(
            sourceName, "page clip: the page is not scaled evenly; not clipped");
        return {};
    }
    const std::size_t k = markers->groupIndex;
    // The group is known only as a node index, while the image is a flat list of shapes. Parsing
    // the page up to the group, through it and without it turns the one into the other by
    // counting.
    const SharedImage before = parsePagePart(document, k, PagePart::Before);
    const SharedImage through = parsePagePart(document, k, PagePart::Through);
    const SharedImage without = parsePagePart(document, k, PagePart::Without);
    if (!pagePartsMatch(before, through, without, &image)) {
        qCWarning(logSvg).noquote() << named(sourceName,
            "page clip: the background's shapes could not be told apart from the rest of the page; not "
            "clipped");
        return {};
    }
    const PageRectangle &page = markers->page;
    const double vx = image.viewMinX;
    const double vy = image.viewMinY;
    PageClipEntry entry;
    entry.ok = true;
    // With 3 shapes before the group and 8 through it, the group owns indices 3 to 7; end is one
    // past the last.
    entry.first = imageShapes(before.get()).size();
    entry.end = imageShapes(through.get()).size();
    entry.shapeCount = imageShapes(&image).size();
    // Moves the viewBox corner to 0, then scales. With x = -10, width = 100, vx = -20 and sx =
    // 0.5, the edges are 5 and 55.
    entry.clipMinX = static_cast<float>((page.x - vx) * sx);
    entry.clipMaxX = static_cast<float>((page.x + page.width - vx) * sx);
    entry.clipMinY = static_cast<float>((page.y - vy) * sy);
    entry.clipMaxY = static_cast<float>((page.y + page.height - vy) * sy);
    return entry;
}

struct Bounds
{
    // Starts inverted, so the first add sets all four values. Without an add, min stays above max.
    std::array<float, 4> box {kLargestFloat, kLargestFloat, -kLargestFloat, -kLargestFloat};

    void add(const float *other)
    {
        box[0] = std::min(box[0], other[0]);
        box[1] = std::min(box[1], other[1]);
        box[2] = std::max(box[2], other[2]);
        box[3] = std::max(box[3], other[3]);
    }
};

// The kept chains of the cut pieces of one path.
class PathList
{
public:
    void append(NSVGpath *path)
    {
        // Overwrites next, so a caller walking a chain must have read it beforehand.
        path->next = nullptr;
        (last_ ? last_->next : first_) = path;
        last_ = path;
    }
    NSVGpath *first() const { return first_; }
    NSVGpath *last() const { return last_; }

private:
    NSVGpath *first_ = nullptr;
    NSVGpath *last_ = nullptr;
};

// A new path of a cut piece, or null when the piece is no cubic chain or memory runs out.
NSVGpath *pathOfPiece(const std::vector<float> &points)
{
    // The values are x, y pairs, and a chain of n cubic segments has 3n + 1 points. 14 values are
    // 7 points, two segments; 10 values are 5 points and are refused, as (5 - 1) % 3 is 1.
    const std::size_t count = points.size() / 2;
    if (points.size() % 2 != 0 || points.size() < 8 || (count - 1) % 3 != 0)
        return nullptr;
    NSVGpath *path = nsvgAllocPath(static_cast<int32_t>(count));
    if (!path)
        return nullptr;
    std::copy(points.begin(), points.end(), path->pts);
    path->end[0] = points[points.size() - 2];
    path->end[1] = points[points.size() - 1];
    const std::array<float, 4> bounds = cubicPathBounds(path);
    std::copy(bounds.begin(), bounds.end(), path->bounds);
    return path;
}

// Min x, min y, max x, max y.
using ClipRect = std::array<float, 4>;

// The entry keeps both x values first, while ClipRect has both minima first.
ClipRect rectOf(const PageClipEntry &clip)
{
    return {clip.clipMinX, clip.clipMinY, clip.clipMaxX, clip.clipMaxY};
}

// The edges count as inside, so a path that just touches the rectangle is left whole.
bool insideClip(const float *b, const ClipRect &clip)
{
    return b[0] >= clip[0] && b[1] >= clip[1] && b[2] <= clip[2] && b[3] <= clip[3];
}

// Replaces a path that leaves the rectangle by its pieces inside it; the length cut away.
double appendCutPieces(
    NSVGpath *path, const ClipRect &clip, PathList &kept, Bounds &bounds, std::string_view sourceName)
{
    // A shape on the stack that only borrows the path. The path's next must be null here, or the
    // paths behind it would be handed over too.
    NSVGshape single {};
    single.paths = path;
    rvsvgcore::ExtractionResult result;
    // The limits go in as min x, max x, min y, max y, unlike the order within ClipRect.
    rvsvgcore::flattenShapes(
        result, {&single}, rvsvgcore::MachineTransform {}, clip[0], clip[2], clip[1], clip[3]);
    for (const rvsvgcore::PointList &piece : result.pointLists) {
        NSVGpath *piecePath = pathOfPiece(piece.points);
        if (!piecePath) {
            qCWarning(logSvg).noquote() << named(sourceName, "page clip: a cut piece could not be kept (")
                                        << piece.points.size() << " values)";
            // Only this piece is dropped; the other pieces of the path are still kept.
            continue;
        }
        kept.append(piecePath);
        bounds.add(piecePath->bounds);
    }
    return result.clippedLength;
}

// The shape must be in this image's list, and its pointer is dead afterwards.
void unlinkAndFree(NSVGimage &image, NSVGshape *shape)
{
    (shape->prev ? shape->prev->next : image.shapes) = shape->next;
    // Keeps the backward links whole, which the next removal relies on to find its predecessor.
    if (shape->next)
        shape->next->prev = shape->prev;
    nsvgFreeShape(shape);
    --image.shapeCount;
}

// The length cut away; a shape left without paths is gone afterwards.
double clipShape(NSVGimage &image, NSVGshape *shape, const ClipRect &clip, std::string_view sourceName)
{
    double cutLength = 0.0;
    PathList kept;
    Bounds bounds;
    bool cut = false;
    NSVGpath *path = shape->paths;
    // Takes the chain off the shape, so that each path is either moved to kept or freed, never
    // both.
    shape->paths = nullptr;
    while (path) {
        // Read before the path is appended or freed, as either one loses the link.
        NSVGpath *next = path->next;
        path->next = nullptr;
        const std::array<float, 4> b = cubicPathBounds(path);
        if (insideClip(b.data(), clip)) {
            kept.append(path);
            bounds.add(b.data());
        } else {
            // The pieces are cut from a path that carries its tight bounds instead of those stored
            // earlier.
            std::copy(b.begin(), b.end(), path->bounds);
            cutLength += appendCutPieces(path, clip, kept, bounds, sourceName);
            // Its pieces are copies by now. next was set to null above, so the rest of the chain
            // isn't freed along with it.
            nsvgFreePaths(path);
            cut = true;
        }
        path = next;
    }
    shape->paths = kept.first();
    // Also true for a shape that came in without paths.
    if (!kept.first()) {
        unlinkAndFree(image, shape);
        return cutLength;
    }
    // Without a cut, the same paths are linked in the same order, so lastPath and the stored
    // bounds still hold.
    if (cut) {
        shape->lastPath = kept.last();
        std::copy(bounds.box.begin(), bounds.box.end(), shape->bounds);
    }
    return cutLength;
}

// Takes the shapes' stored bounds as they are, so these must be up to date. An image with no
// shapes left gets inverted bounds, min above max.
void recomputeImageBounds(NSVGimage &image)
{
    FetchAhead fetch;
    Bounds bounds;
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next) {
        fetch.past(shape);
        bounds.add(shape->bounds);
    }
    std::copy(bounds.box.begin(), bounds.box.end(), image.bounds);
}

// Geometry only: paint isn't compared. The points must agree bit for bit, with no tolerance, as
// both sides come from the same parser.
bool sameShape(const NSVGshape *a, const NSVGshape *b)
{
    if (!std::equal(std::begin(a->bounds), std::end(a->bounds), std::begin(b->bounds)))
        return false;
    const NSVGpath *p = a->paths;
    const NSVGpath *q = b->paths;
    for (; p && q; p = p->next, q = q->next) {
        if (p->npts != q->npts
            || std::memcmp(p->pts, q->pts, static_cast<std::size_t>(p->npts) * 2 * sizeof(float)) != 0)
            return false;
    }
    // Both chains must end together; otherwise one shape has extra paths.
    return !p && !q;
}

}  // namespace

bool PageClipEntry::sameKey(const PageClipEntry &other) const
{
    return hash == other.hash && length == other.length && digest == other.digest;
}

PageClipCache &PageClipCache::instance()
{
    static PageClipCache cache;
    return cache;
}

std::optional<PageClipEntry> PageClipCache::find(const PageClipEntry &key, std::uint64_t shapeCount) const
{
    const std::lock_guard lock(mutex_);
    for (const PageClipEntry &entry : entries_) {
        // The range of a clippable entry is only valid for an image with the same number of
        // shapes, so with another count the entry is passed over and the caller analyses anew.
        if (entry.sameKey(key) && (!entry.ok || entry.shapeCount == shapeCount))
            return entry;
    }
    return std::nullopt;
}

void PageClipCache::store(const PageClipEntry &entry)
{
    const std::lock_guard lock(mutex_);
    ++computeCount_;
    // Two threads can miss the same text and both analyse it; the later result replaces the
    // earlier, so a key is held once.
    std::erase_if(entries_, [&entry](const PageClipEntry &stored) { return stored.sameKey(entry); });
    // The entry stored longest ago goes first. A hit in find doesn't renew an entry.
    while (entries_.size() >= kCapacity)
        entries_.pop_front();
    entries_.push_back(entry);
}

std::uint64_t PageClipCache::computeCount() const
{
    const std::lock_guard lock(mutex_);
    return computeCount_;
}

// A plain text search that spares unmarked documents the hashing and parsing. It also hits inside
// a comment or text content, so readMarkers has the final say.
bool hasPageClipMarker(std::string_view text)
{
    return text.find(kMarkerAttribute) != std::string_view::npos;
}

bool applyPageClip(std::string_view text, NSVGimage *image, std::string_view sourceName)
{
    if (!image || !hasPageClipMarker(text))
        return false;
    // Taken before any cut: clipShape may unlink and free shapes, and indices into the live list
    // would then shift.
    const std::vector<NSVGshape *> shapes = imageShapes(image);
    const PageClipEntry key = keyFor(text);
    std::optional<PageClipEntry> entry = PageClipCache::instance().find(key, shapes.size());
    if (!entry) {
        // Computed without a lock: the analysis parses the text four times.
        entry = analyse(text, *image, sourceName);
        // analyse leaves the key empty, and an entry stored that way would never be found for this
        // text.
        entry->hash = key.hash;
        entry->length = key.length;
        entry->digest = key.digest;
        PageClipCache::instance().store(*entry);
    }
    if (!entry->ok)
        return false;
    // end can't pass the end of shapes: pagePartsMatch held for the analysed image, and find
    // returns a clippable entry only for an equal shape count. Each shape is visited once, so
    // freeing it harms no later step.
    for (std::uint64_t index = entry->first; index < entry->end; ++index)
        clipShape(*image, shapes[index], rectOf(*entry), sourceName);
    recomputeImageBounds(*image);
    // Also true when the shapes already lay inside and nothing was cut off.
    return true;
}

double cutImageAtPage(NSVGimage &image, std::string_view sourceName)
{
    // Without a positive size there is no page to cut at, and the image stays as it is.
    if (!(image.width > 0.0f) || !(image.height > 0.0f))
        return 0.0;
    const ClipRect page {0.0f, 0.0f, image.width, image.height};
    FetchAhead fetch;
    double cutLength = 0.0;
    bool cut = false;
    for (NSVGshape *shape = image.shapes, *next = nullptr; shape; shape = next) {
        fetch.past(shape);
        // A shape cut away entirely is freed.
        next = shape->next;
        // Relies on the stored bounds enclosing the shape's paths; such a shape is skipped without
        // a look at its points.
        if (insideClip(shape->bounds, page))
            continue;
        cutLength += clipShape(image, shape, page, sourceName);
        cut = true;
    }
    if (cut)
        recomputeImageBounds(image);
    return cutLength;
}

// Entries already cached stay. If the new hash differs for their text, they no longer match and
// are pushed out by later ones.
void setPageClipHashHook(PageClipHashHook hook)
{
    HashHook &hashHook = HashHook::instance();
    const std::lock_guard lock(hashHook.mutex);
    hashHook.hook = std::move(hook);
}

std::uint64_t pageClipComputeCount()
{
    return PageClipCache::instance().computeCount();
}

// The pointers are borrowed: the image still owns the shapes, and a pointer ends with its shape.
std::vector<NSVGshape *> imageShapes(const NSVGimage *image)
{
    std::vector<NSVGshape *> shapes;
    if (!image)
        return shapes;
    for (NSVGshape *shape = image->shapes; shape; shape = shape->next)
        shapes.push_back(shape);
    return shapes;
}

SharedImage parsePagePart(const pugi::xml_document &document, std::size_t k, PagePart part)
{
    pugi::xml_document copy;
    // Works on a copy, because the caller cuts three different parts from the same document.
    copy.reset(document);
    pugi::xml_node root = copy.document_element();
    std::vector<pugi::xml_node> removed;
    std::size_t index = 0;
    for (const pugi::xml_node child : root.children()) {
        // For k = 2 among five children, Before keeps 0 and 1, Through keeps 0 to 2, and Without
        // keeps 0, 1, 3 and 4.
        const bool remove = part == PagePart::Before ? index >= k
            : part == PagePart::Through              ? index > k
                                                     : index == k;
        if (remove)
            removed.push_back(child);
        ++index;
    }
    // Removed in a second pass, as removing a node during the walk would break the iteration.
    for (const pugi::xml_node child : removed)
        root.remove_child(child);
    std::ostringstream out;
    copy.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return SharedImage(nsvgParse(std::move(out).str(), "mm", 96.0f), nsvgDelete);
}

bool pagePartsMatch(
    const SharedImage &before, const SharedImage &through, const SharedImage &without, const NSVGimage *full)
{
    if (!before || !through || !without)
        return false;
    const std::vector<NSVGshape *> b = imageShapes(before.get());
    const std::vector<NSVGshape *> t = imageShapes(through.get());
    const std::vector<NSVGshape *> w = imageShapes(without.get());
    const std::vector<NSVGshape *> f = imageShapes(full);
    const std::size_t n = b.size();
    // The first two tests also keep the unsigned subtraction from wrapping. With 3 shapes before,
    // 8 through and 5 without, the full image must have 8 + 5 - 3 = 10.
    if (t.size() < n || w.size() < n || f.size() != t.size() + w.size() - n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!sameShape(f[i], b[i]) || !sameShape(f[i], w[i]))
            return false;
    }
    for (std::size_t i = n; i < t.size(); ++i) {
        if (!sameShape(f[i], t[i]))
            return false;
    }
    for (std::size_t j = n; j < w.size(); ++j) {
        // Shapes after the group sit later in the full image by the group's size, t.size() - n. In
        // the example above, w[3] is compared with f[8] and w[4] with f[9].
        if (!sameShape(f[t.size() - n + j], w[j]))
            return false;
    }
    return true;
}

std::array<float, 4> cubicPathBounds(const NSVGpath *path)
{
    if (!path->pts || path->npts < 4)
        return {path->bounds[0], path->bounds[1], path->bounds[2], path->bounds[3]};
    Bounds bounds;
    // Steps by three because a segment's end point is the next one's start: 7 points give segments
    // at 0 and 3. Points left over that fill no segment don't count.
    for (int32_t i = 0; i + 3 < path->npts; i += 3)
        nsvgWidenByCubic(bounds.box.data(), &path->pts[i * 2]);
    return bounds.box;
}

}  // namespace rvsvgcore
