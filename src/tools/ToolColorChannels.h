#pragma once

#include "tools/RvColor.h"
#include "tools/RvTool.h"

namespace rv::tools {

// A tool's colour as whole 0-255 channel numbers, each -1 without a colour:
// the form the change rows and the palette views hand to QML.
namespace ToolColorChannels {

constexpr int kNoColorChannel = -1;

struct Channels
{
    int r = kNoColorChannel;
    int g = kNoColorChannel;
    int b = kNoColorChannel;
    int a = kNoColorChannel;
};

inline Channels of(const RvTool *tool)
{
    const RvColor *color = tool->color();
    if (!color)
        return {};
    return {static_cast<int>(color->a()), static_cast<int>(color->b()), static_cast<int>(color->c()),
        static_cast<int>(color->alpha())};
}

}  // namespace ToolColorChannels

}  // namespace rv::tools
