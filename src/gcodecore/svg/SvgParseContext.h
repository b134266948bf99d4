#pragma once

// State of one nsvgParse call: the stack of inherited attribute states, the
// point buffer of the outline being built and the bookkeeping that symbol and
// use resolution needs after the scan.

#include "gcodecore/paths/LargeTable.h"
#include "gcodecore/svg/SvgImage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rvsvgcore::svgparse {

constexpr int kAttribStackSize = 128;
constexpr int kMaxNamespacePrefixes = 4;
constexpr size_t kMaxNamespacePrefixLength = 31;
constexpr size_t kIdSize = 64;

// Budget of use expansion per parse: outside documents (templates, merge
// links) must not be able to grow a parse without bound.
struct CopyBudget
{
    int64_t maxShapes = 1'000'000;
    int64_t maxPoints = 50'000'000;
    // Expansions that copy nothing (symbols of nothing but uses) still cost time.
    int64_t maxReferences = 2'000'000;
};

// Attribute state of one open element.
inline constexpr uint8_t kFillGiven = 1;
inline constexpr uint8_t kStrokeGiven = 2;

struct NSVGattrib
{
    char id[kIdSize];
    float xform[6];
    // The parent's transform: a use places the element by its own ancestors instead.
    float parentXform[6];
    float useWidth, useHeight;
    uint32_t fillColor, strokeColor;  // 0xRRGGBB
    float opacity, fillOpacity, strokeOpacity, strokeWidth;
    float fontSize;  // pixels, for lengths in em and ex
    uint8_t fillRule, hasFill, hasStroke, visible, ownDisplayNone, hidden;
    uint8_t givenPaints;  // bit 0 fill, bit 1 stroke: given here or by an ancestor
    uint8_t invisible;  // visibility hidden or collapse; unlike display, a child may show again
    char href[kIdSize];
    uint8_t isLayer;
    char label[kIdSize];
    uint8_t skip;
    int32_t layerId;
};

// Turns a copy of an element's entry into the entry of a child of it, as a
// push makes it.
inline void makeChildEntry(NSVGattrib &copyOfParent)
{
    copyOfParent.ownDisplayNone = 0;
    std::memcpy(copyOfParent.parentXform, copyOfParent.xform, sizeof(copyOfParent.parentXform));
}

// Makes the records allocated on this thread come from `arena` until it ends
// (the previous arena, if a parse runs inside another, comes back then); the
// arena stops preparing chunks ahead then.
class ParseArenaScope
{
public:
    explicit ParseArenaScope(NSVGrecordArena *arena);
    ~ParseArenaScope();
    ParseArenaScope(const ParseArenaScope &) = delete;
    ParseArenaScope &operator=(const ParseArenaScope &) = delete;

private:
    NSVGrecordArena *m_arena;
    NSVGrecordArena *m_previous;
};

struct StringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

struct ShapeFree
{
    void operator()(NSVGshape *shape) const { nsvgFreeShape(shape); }
};
using ShapePtr = std::unique_ptr<NSVGshape, ShapeFree>;

// x, y pairs of the subpath being built; the capacity doubles from 8 points.
struct PointBuffer
{
    float *pts = nullptr;
    int count = 0;
    int capacity = 0;

    PointBuffer() = default;
    PointBuffer(const PointBuffer &) = delete;
    PointBuffer &operator=(const PointBuffer &) = delete;
    ~PointBuffer();
};

// What filing shapes leaves for the steps after the scan: the image's list
// of shapes, the records that resolving uses reads and the shapes' keys.
// The lists that grow with the drawing take huge pages once they are large:
// each growth writes a fresh copy, and on small pages that was a fault every
// few dozen entries.
struct BuiltShapes
{
    NSVGshape *tail = nullptr;
    int32_t count = 0;
    // The shapes' keys, gathered in runs (shapes in a row mostly share them)
    // and sorted into the image's key sets once at the end.
    std::vector<int32_t> strokeColorKeys;
    std::vector<int32_t> groupNumberKeys;
    std::vector<int32_t> layerIdKeys;
    // Shapes with an id, in creation order: a use draws the last one of its
    // id. The lookup is made when the uses are resolved, of the ids they name;
    // each entry keeps the hash of its id, so that finding the few named ones
    // doesn't read every shape of a large drawing again.
    struct ShapeWithId
    {
        NSVGshape *shape;
        size_t idHash;
        float parentXform[6];
    };
    LargeTable<ShapeWithId> withId;
    // Shapes made inside a group with an id (outside symbols), in element
    // order, with the number of the element that made them: what a use of
    // such a group copies. `shown`: not hidden by an ancestor.
    struct GroupedShape
    {
        int64_t element;
        NSVGshape *shape;
        bool shown;
    };
    LargeTable<GroupedShape> grouped;
    // Members in creation order.
    std::unordered_map<std::string, std::vector<NSVGshape *>, StringHash, std::equal_to<>> symbolMembers;
    // Shapes kept off the image (in defs, symbols, hidden): drawn only through uses.
    LargeTable<NSVGshape *> sideList;
    std::vector<NSVGshape *> useList;
    // Where the runs of shapes after the first begin, about every
    // kShapesPerRun shapes of the image, so that the runs can be moved into
    // the output unit side by side without walking the list first. Never a
    // use placeholder: resolving uses replaces those.
    std::vector<NSVGshape *> runStarts;
    int32_t countAtRunStart = 0;
};

constexpr int32_t kShapesPerRun = 16384;

// A large drawing's tables start at a huge page: growing to it through
// small ones faulted in each of their pages and copied the table at every step.
template <typename T> void startAtHugePage(LargeTable<T> &table)
{
    table.reserve(LargeTableAllocator<T>::kHugePage / sizeof(T) + 1);
}

// Where a made shape goes when it is filed.
enum ShapeFiling : uint8_t {
    kFileWithId = 1,  // among the shapes a use can name
    kFileAside = 2,  // kept off the image, drawn only through uses
    kFileAsSymbolMember = 4,  // a member of the symbol being read
    kFileInImage = 8,
    kFileAsUse = 16,  // a placeholder for the uses to resolve
};

// What a shape adds to the image's key sets.
struct ShapeKeys
{
    int32_t strokeColor = 0;
    int32_t groupNumber = 0;
    int32_t layerId = 0;
};
ShapeKeys keysOf(const NSVGshape &shape);

// A shape an element made, waiting to be filed in element order.
struct MadeShape
{
    NSVGshape *shape = nullptr;
    // Taken while the shape is fresh in its maker's cache: the filing thread
    // would otherwise fetch a line of every shape from another core for them.
    ShapeKeys keys;
    size_t idHash = 0;
    uint8_t filing = 0;  // ShapeFiling flags
    float parentXform[6] = {};  // of the element; kept when filed with its id
};

class ShapeBuilder;

struct SvgParseContext
{
    SvgParseContext(NSVGimage *image, float dpi, const CopyBudget &budget);
    SvgParseContext(const SvgParseContext &) = delete;
    SvgParseContext &operator=(const SvgParseContext &) = delete;
    // Releases everything the parse still owns (pending paths, side-list shapes).
    ~SvgParseContext();

    NSVGattrib &top() { return attrs[attrHead]; }
    const NSVGattrib &top() const { return attrs[attrHead]; }
    void pushAttr();
    void popAttr();

    NSVGattrib attrs[kAttribStackSize];
    int attrHead = 0;
    // Pushes refused at the full stack; their pops must not pop real entries.
    int skippedPushes = 0;

    PointBuffer points;
    NSVGpath *plist = nullptr;  // finished paths of the current element
    NSVGpath *plistTail = nullptr;
    MadeShape made;  // the current element's shape, once made

    NSVGimage *image;
    // Where the scan hands its drawable elements; what it filed comes back
    // into `built` when the scan ends.
    ShapeBuilder *shapeBuilder = nullptr;

    float viewMinX = 0, viewMinY = 0, viewWidth = 0, viewHeight = 0;
    // Without preserveAspectRatio the view box keeps its proportions and is
    // centred (xMidYMid meet), as SVG viewers show it.
    int32_t alignX = 1, alignY = 1, alignType = 1;
    float dpi;

    bool inDefs = false;
    // Open elements whose content is only drawn through references: defs,
    // clipPath, mask, pattern, marker (inDefs says whether there are any).
    int32_t defsDepth = 0;
    bool inSymbol = false;
    bool hasLayers = false;
    // Outlines count whatever their paint (a signature's shape is its outline).
    bool keepUnpaintedShapes = false;
    char symbolId[kIdSize] = {};

    int32_t groupCounter = 0;
    int32_t layerCount = 0;
    int32_t skipDepth = 0;

    // Nesting depth of the element being read, and the depth of the root of a
    // switch branch that is not drawn (0 when none is being passed over).
    int32_t elementDepth = 0;
    int32_t untakenBranchDepth = 0;
    // Open switch elements: their depth and whether a branch was taken yet.
    struct OpenSwitch
    {
        int32_t depth;
        bool taken;
    };
    std::vector<OpenSwitch> switches;

    std::unordered_map<int32_t, std::string> names;
    BuiltShapes built;
    // Keys view the id of the shape they map to; shapes outlive the map.
    struct IdTarget
    {
        NSVGshape *shape;
        const float *parentXform;
    };
    std::unordered_map<std::string_view, IdTarget> idMap;
    // A group with an id: the elements it holds and where its parent puts it.
    struct NamedGroup
    {
        int64_t firstElement;
        int64_t endElement;
        float parentXform[6];
        bool shown;  // not hidden by an ancestor
        bool ownDisplayNone;
    };
    struct IdentifiedGroup
    {
        std::string id;
        NamedGroup group;
    };
    // Named groups in the order they closed. A large drawing names few of
    // them in uses: only those are put in namedGroups, when the uses are
    // resolved, rather than every group into a map during the scan.
    LargeTable<IdentifiedGroup> closedNamedGroups;
    // The last group of each id a use names.
    std::unordered_map<std::string_view, const NamedGroup *> namedGroups;
    // Named groups still open, innermost last.
    struct OpenNamedGroup
    {
        IdentifiedGroup named;
        int32_t elementDepth;
    };
    std::vector<OpenNamedGroup> openNamedGroups;
    // The ids of bitmap images: a use of one draws nothing, as the image
    // itself doesn't, and is told as a bitmap rather than as missing.
    std::unordered_set<std::string, StringHash, std::equal_to<>> imageIds;
    // Where each symbol's parent puts it: members carry that transform.
    std::unordered_map<std::string, std::array<float, 6>, StringHash, std::equal_to<>> symbolParents;
    // The view box a symbol maps into the size it is used at.
    struct SymbolViewport
    {
        float viewBox[4];
        std::string preserveAspectRatio;
        float width = 0.0f;  // 0: not given
        float height = 0.0f;
    };
    std::unordered_map<std::string, SymbolViewport, StringHash, std::equal_to<>> symbolViewports;

    std::string svgPrefixes[kMaxNamespacePrefixes];
    int svgPrefixCount = 0;

    CopyBudget budget;
    int64_t copiedShapes = 0;
    int64_t copiedPoints = 0;
    int64_t expandedReferences = 0;
    bool copyBudgetExhausted = false;
};

// Bounded copy of text into a fixed zero-terminated field.
void copyField(char *field, size_t size, const char *text);

// Texts from this size on have their shapes built on a thread beside the scan.
constexpr size_t kBuildShapesBesideFrom = 1024 * 1024;

// How one parse runs.
struct ParseSettings
{
    CopyBudget budget;
    size_t buildShapesBesideFrom = kBuildShapesBesideFrom;
    // Keep shapes that neither fill nor stroke shows; hidden ones still go.
    bool keepUnpaintedShapes = false;
};

// nsvgParse with given settings.
NSVGimage *parseWith(char *text, const char *units, float dpi, const ParseSettings &settings);

// Nothing of a use with these attributes can be seen: hidden, fully transparent,
// or every paint it has made transparent.
bool isUnseen(const NSVGattrib &attr);
// Nothing of a shape with these attributes shows: hidden, fully transparent, or
// neither a stroke of some width and opacity nor a fill it can show (a line's can't).
bool showsNothing(const NSVGattrib &attr, bool fillCanShow);
// showsNothing, or only the hidden and fully transparent when paint doesn't count.
bool showsNothing(const SvgParseContext &p, const NSVGattrib &attr, bool fillCanShow);
// Fill and stroke paints of a shape from the entry's colours and opacities.
void setPaints(NSVGshape &shape, const NSVGattrib &attr);

// Files a made shape as its flags say; symbolId names the symbol being read.
// Marks the made shape as one a use can name by the entry's id.
void fileWithId(MadeShape &made, const NSVGattrib &attr);
void fileShape(BuiltShapes &built, NSVGimage &image, const char *symbolId, const MadeShape &made);
void addShapeKeys(BuiltShapes &built, const ShapeKeys &keys);
// Fills the image's key sets from the keys gathered by addShapeKeys.
void storeShapeKeys(SvgParseContext &p);

}  // namespace rvsvgcore::svgparse
