#pragma once

#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/svg/SvgImage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class RvTool;

// One run of shapes that share a key: drawn as one tool pass.
struct ShapeGroup
{
    std::vector<const NSVGshape *> shapes;  // in drawing order
    QString key;
    std::string outputKey;  // the split file the group's text also goes to
    std::int32_t penNumber = -1;  // of the first shape
    RvTool *tool = nullptr;  // of the first shape; owned by the tool library
};

// Everything one pen draws after hidden-line removal: the visible pieces of
// its shapes plus what the operation loop needs to know about the pen.
struct PenGroup
{
    rvsvgcore::ExtractionResult paths;
    std::string outputKey;
    RvTool *tool = nullptr;
    const NSVGshape *representative = nullptr;
    std::int32_t penNumber = -1;
};
