#pragma once

#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/svg/SvgImage.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rv::tools {
class RvTool;
}  // namespace rv::tools

namespace rv::gcode {

// A large drawing's shapes lie far apart in memory: a walk over them asks for
// the shape some places ahead before it works on this one, so that it waits
// for many at once instead of for each in turn.
template <typename Shape> void prefetchShapeAhead(const std::vector<Shape *> &shapes, std::size_t i)
{
    constexpr std::size_t kAhead = 16;
    if (i + kAhead >= shapes.size())
        return;
    const rvsvgcore::NSVGshape *ahead = shapes[i + kAhead];
    // The grouping fields and the paths, a cache line apart.
    __builtin_prefetch(&ahead->stroke);
    __builtin_prefetch(&ahead->paths);
}

// One run of shapes that share a key: drawn as one tool pass.
struct ShapeGroup
{
    std::vector<const rvsvgcore::NSVGshape *> shapes;  // in drawing order
    QString key;
    std::string outputKey;  // the split file the group's text also goes to
    std::int32_t penNumber = -1;  // of the first shape
    rv::tools::RvTool *tool = nullptr;  // of the first shape; owned by the tool library
};

// Everything one pen draws after hidden-line removal: the visible pieces of
// its shapes plus what the operation loop needs to know about the pen.
struct PenGroup
{
    rvsvgcore::ExtractionResult paths;
    std::string outputKey;
    rv::tools::RvTool *tool = nullptr;
    const rvsvgcore::NSVGshape *representative = nullptr;
    std::int32_t penNumber = -1;
};

// A shape's tool and grouping key as one pass over the shapes sees them.
struct ShapeKind
{
    rv::tools::RvTool *tool = nullptr;  // owned by the tool library
    QString key;  // under the settings' grouping
    std::int32_t keyValue = 0;  // the key's number
};

// Both parts of a ShapeKind follow from the shape's stroke colour, layer and
// group alone, and a pass over many shapes meets few such kinds: each is
// worked out once per pass instead of once per shape.
class ShapeKinds
{
public:
    // The kind of shapes like this one when worked out already, else null;
    // valid until the next `add`.
    const ShapeKind *find(const rvsvgcore::NSVGshape *shape);
    const ShapeKind &add(const rvsvgcore::NSVGshape *shape, ShapeKind kind);

    // Each assigned tool id looked up in the library once per pass.
    QHash<QUuid, rv::tools::RvTool *> tools;

private:
    struct Fields
    {
        std::uint32_t colour = 0;
        std::int32_t layer = 0;
        std::int32_t group = 0;
        bool operator==(const Fields &) const = default;
    };
    struct FieldsHash
    {
        std::size_t operator()(const Fields &fields) const;
    };
    static Fields fieldsOf(const rvsvgcore::NSVGshape *shape);

    // A drawing whose every shape has a colour of its own keeps few at a time.
    static constexpr std::size_t kMostKinds = 4096;
    std::unordered_map<Fields, ShapeKind, FieldsHash> m_kinds;
    Fields m_lastFields;
    const ShapeKind *m_last = nullptr;
};

}  // namespace rv::gcode
