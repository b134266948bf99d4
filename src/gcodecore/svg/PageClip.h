#pragma once

// The page clip of composed template pages. A composed page keeps its content
// in one group clipped to the page rectangle; the parser doesn't clip, so the
// group's shapes are cut here, in place, at the page rectangle. Which shapes
// belong to the group is found by parsing the page in parts (a structural
// analysis that is cached per text, since one page is parsed again and again).

#include "gcodecore/svg/SvgImage.h"

#include <QByteArray>

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace rvsvgcore {

struct PageClipEntry
{
    // The key: a fast hash, the length and the SHA-256 digest of the text.
    std::uint64_t hash = 0;
    std::uint64_t length = 0;
    QByteArray digest;
    bool ok = false;  // the page is clippable; otherwise all below are 0
    std::uint64_t first = 0;  // the clip group's shapes in the image's shape list
    std::uint64_t end = 0;
    std::uint64_t shapeCount = 0;  // of the image the entry was computed for
    float clipMinX = 0.0f;  // the page rectangle in the image's millimetres
    float clipMaxX = 0.0f;
    float clipMinY = 0.0f;
    float clipMaxY = 0.0f;

    bool sameKey(const PageClipEntry &other) const;
};

// The process-wide cache of analyses, the 32 most recent distinct texts.
class PageClipCache
{
public:
    static constexpr std::size_t kCapacity = 32;

    static PageClipCache &instance();

    // The first entry with the key that is not clippable, or that is
    // clippable for an image of `shapeCount` shapes.
    std::optional<PageClipEntry> find(const PageClipEntry &key, std::uint64_t shapeCount) const;
    // Replaces the entries with the entry's key and counts a computation.
    void store(const PageClipEntry &entry);
    std::uint64_t computeCount() const;

private:
    PageClipCache() = default;

    mutable std::mutex mutex_;
    std::deque<PageClipEntry> entries_;
    std::uint64_t computeCount_ = 0;
};

using PageClipHashHook = std::function<std::uint64_t(std::string_view text)>;
using SharedImage = std::shared_ptr<NSVGimage>;

// What the log calls a document whose file it doesn't know.
inline constexpr std::string_view kUnnamedDocument = "the document";

enum class PagePart {
    Before,  // the root's children before the clip group
    Through,  // ... and the clip group
    Without,  // all but the clip group
};

// Whether the text names the page clip at all.
bool hasPageClipMarker(std::string_view text);

// Clips the image parsed from `text` in place; true when it clipped.
bool applyPageClip(std::string_view text, NSVGimage *image, std::string_view sourceName = kUnnamedDocument);
// Cuts the image's shapes at its own page (0, 0, width, height), as renderers
// show no more than the root's viewport: pieces outside are dropped, shapes
// left without paths removed. Returns the length, in millimetres, cut away.
double cutImageAtPage(NSVGimage &image, std::string_view sourceName = kUnnamedDocument);
// Takes the place of the standard hash in the cache key; empty removes it.
void setPageClipHashHook(PageClipHashHook hook);
std::uint64_t pageClipComputeCount();

// The image's shapes in list order; empty for null.
std::vector<NSVGshape *> imageShapes(const NSVGimage *image);
// The document without some root children, parsed in millimetres at 96 dpi
// (null inside when the parser fails). k is the index among all root child nodes.
SharedImage parsePagePart(const pugi::xml_document &document, std::size_t k, PagePart part);
// Whether the full image is exactly the shapes before the group, the group's
// shapes and the shapes after it, as the parts tell.
bool pagePartsMatch(
    const SharedImage &before, const SharedImage &through, const SharedImage &without, const NSVGimage *full);
// Tight bounds of a cubic chain: min x, min y, max x, max y. Paths of fewer
// than 4 points give their stored bounds.
std::array<float, 4> cubicPathBounds(const NSVGpath *path);

}  // namespace rvsvgcore
