#pragma once

// The parsed SVG document: a flat, document-ordered list of shapes whose
// outlines are cubic Bezier chains in the output unit. Shapes, paths, points
// and gradient records are made and freed only through the functions below.
// Made by a parse, they come from blocks the image owns (a parse makes
// hundreds of thousands of them) and a single free leaves them to the image;
// made elsewhere (the page snapshot codec, image copies, the page clip), they
// are plain heap blocks. An image may hold both. The image itself holds C++
// members and is made with new.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace rvsvgcore {

enum NSVGpaintType : uint8_t {
    NSVG_PAINT_NONE = 0,
    NSVG_PAINT_COLOR = 1,
    NSVG_PAINT_LINEAR_GRADIENT = 2,
    NSVG_PAINT_RADIAL_GRADIENT = 3,
};

enum NSVGfillRule : uint8_t {
    NSVG_FILLRULE_NONZERO = 0,
    NSVG_FILLRULE_EVENODD = 1,
};

// Notice bits of NSVGimage::flags.
enum NSVGimageFlags : uint8_t {
    NSVG_FLAG_HAS_TEXT = 0x01,
    NSVG_FLAG_HAS_IMAGE = 0x02,
    NSVG_FLAG_UNRESOLVED_REFERENCE = 0x04,
    NSVG_FLAG_DEPTH_LIMIT_REACHED = 0x08,
    NSVG_FLAG_SYMBOL_VIEWPORT = 0x10,
    NSVG_FLAG_HAS_LAYERS = 0x20,
    NSVG_FLAG_REFERENCE_CYCLE = 0x40,
    NSVG_FLAG_STYLE_RULES_SKIPPED = 0x80,
};

// Bits of NSVGimage::unfollowedEffects: features the parse met and does not
// follow, so the drawing differs from what a viewer shows.
enum NSVGeffects : uint8_t {
    NSVG_EFFECT_CLIP_PATH = 0x01,  // what it hides is drawn
    NSVG_EFFECT_MASK = 0x02,  // what it hides is drawn
    NSVG_EFFECT_MARKER = 0x04,  // not drawn
    NSVG_EFFECT_FOREIGN_OBJECT = 0x08,  // its content (HTML) is not drawn
};

struct NSVGgradientStop
{
    uint32_t color;
    float offset;
};

// Allocated with nsvgAllocGradient: the stops follow the record in one block.
struct NSVGgradient
{
    float xform[6];
    uint8_t spread;
    uint8_t arenaMade;  // set by the allocator: freed with its image
    float fx, fy;
    int32_t nstops;
    NSVGgradientStop stops[1];
};

struct NSVGpaint
{
    uint8_t type;
    union {
        uint32_t color;  // 0xAARRGGBB
        NSVGgradient *gradient;
    };
};

struct NSVGpath
{
    float bounds[4];  // minX, minY, maxX, maxY
    int32_t npts;  // 1 + 3n points for n cubic segments
    uint8_t arenaMade;  // set by the allocator: freed with its image
    float *pts;  // 2 * npts floats
    float end[2];
    NSVGpath *next;
};

struct NSVGshape
{
    char id[64];
    char href[64];  // only set on use placeholders during the parse
    int32_t layerId;
    NSVGpaint fill;
    NSVGpaint stroke;
    int32_t groupNumber;
    float opacity;
    float strokeWidth;
    float bounds[4];
    float xform[6];
    float useWidth, useHeight;
    NSVGpath *paths;
    NSVGpath *lastPath;
    int32_t index;
    uint8_t fillRule;
    uint8_t reservedFlag;
    uint8_t visible;  // bit 0: drawable; bit 1: use placeholder (parse only)
    // Parse only: the paints the element or its ancestors gave (bit 0 fill,
    // bit 1 stroke); a use's copy takes the use's paint for the others.
    uint8_t givenPaints;
    uint8_t arenaMade;  // set by the allocator: freed with its image
    NSVGshape *next;
    NSVGshape *prev;
};

// Zeroed blocks for the records of one parse, released all at once.
class NSVGrecordArena
{
public:
    NSVGrecordArena();
    ~NSVGrecordArena();
    NSVGrecordArena(const NSVGrecordArena &) = delete;
    NSVGrecordArena &operator=(const NSVGrecordArena &) = delete;

    // Null when memory runs out.
    void *allocate(size_t bytes);
    // Once the records run large, a helper thread makes the next chunks ready
    // ahead of the parse; this stops it and frees the chunks not taken.
    void stopPreparing();
    // No helper thread prepares chunks, here or in branches made later: where
    // it could only take turns with the parse's own threads, it costs more
    // than it saves.
    void prepareNothingAhead() { m_supplyWorks = false; }
    // The records will run large: chunks are huge pages from the first, here
    // and in branches made later, rather than a few megabytes of small pages
    // faulted in one by one first.
    void expectLarge() { m_hugeFromStart = true; }
    // An arena of its own for another thread of the same parse, freed with
    // this one. Not to be called while another thread allocates from this.
    NSVGrecordArena &branch();

private:
    struct ChunkFree
    {
        void operator()(unsigned char *chunk) const;
    };
    class ChunkSupply;
    std::unique_ptr<ChunkSupply> m_supply;
    bool m_supplyWorks = true;
    bool m_hugeFromStart = false;
    std::vector<std::unique_ptr<unsigned char, ChunkFree>> m_chunks;
    std::vector<std::unique_ptr<NSVGrecordArena>> m_branches;
    unsigned char *m_next = nullptr;
    size_t m_left = 0;
    size_t m_chunkSize = 0;
    size_t m_reserved = 0;  // bytes of all chunks so far
};

struct NSVGimage
{
    float bounds[4];
    float width;
    float height;
    float viewMinX, viewMinY, viewWidth, viewHeight;
    int32_t alignType;  // 0 none, 1 meet, 2 slice
    int32_t shapeCount;
    std::shared_ptr<std::set<int32_t>> strokeColors;
    std::shared_ptr<std::set<int32_t>> groupNumbers;
    std::shared_ptr<std::set<int32_t>> layerIds;
    std::unordered_map<int32_t, std::string> groupNames;
    uint8_t flags;
    // What the flags' notices name, as far as the parse kept it (a stored
    // page keeps only the flags): the style rules left out and the uses that
    // drew nothing, each with why ("#a (missing)").
    std::vector<std::string> skippedStyleRules;
    std::vector<std::string> unresolvedReferences;
    // Millimetres of outline the parse of a document cut away outside its
    // page, which no viewer shows either.
    double outsidePageLength = 0.0;
    uint8_t unfollowedEffects = 0;  // NSVGeffects
    NSVGshape *shapes;
    // The blocks of the records its parse made; null for images built otherwise.
    std::unique_ptr<NSVGrecordArena> arena;
};

// Parses zero-terminated SVG text in place (the scanner writes terminators
// into it). units: "px", "pt", "pc", "mm", "cm" or "in"; dpi resolves the
// physical units. Returns null only when memory runs out.
NSVGimage *nsvgParse(char *text, const char *units, float dpi);
// Takes the text by value, so no caller can hand in a buffer it still needs.
NSVGimage *nsvgParse(std::string text, const char *units, float dpi);

void nsvgDelete(NSVGimage *image);

// "root_<n>" for the negative root keys, the layer or group name otherwise,
// "default" when there is none.
std::string nsvgGroupName(const NSVGimage *image, int32_t id);

// Zeroed records; null when memory runs out. During a parse on this thread
// they come from the parsed image's blocks, otherwise from the heap.
NSVGshape *nsvgAllocShape();
// A path with room for npts points (pts zeroed). The points share the
// record's block: never free or replace pts on its own; make a new path.
NSVGpath *nsvgAllocPath(int32_t npts);
NSVGgradient *nsvgAllocGradient(int32_t nstops);

// Frees the shape with its paths and gradient paints.
void nsvgFreeShape(NSVGshape *shape);
// Frees a path chain with its points (one path when its next is null).
void nsvgFreePaths(NSVGpath *path);

// Widens box (min x, min y, max x, max y) by one cubic segment (8 floats): its
// end points and the curve's extremes between them, not its control hull.
void nsvgWidenByCubic(float *box, const float *segment);
// The same for one axis (0 for x, 1 for y), the other left as it is.
void nsvgWidenAxisByCubic(float *box, const float *segment, int axis);

}  // namespace rvsvgcore
