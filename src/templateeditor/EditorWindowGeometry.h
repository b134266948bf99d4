#pragma once

// Where the editor window opens: the remembered rectangle kept on a screen
// that still exists, or a centred default. Pixels in the desktop's
// coordinates; a window rectangle excludes its frame.

#include <vector>

namespace rv::templateeditor {

struct PixelSize
{
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Nothing saved reads as an invalid rectangle.
    bool isValid() const { return width > 0 && height > 0; }

    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

struct FrameMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline constexpr PixelSize kDefaultEditorWindowSize {1200, 800};

// saved: the remembered rectangle (invalid when none); screens: each
// screen's available rectangle; preferredIndex: the screen to use when the
// saved one overlaps none (out of range means the first).
PixelRect fitEditorGeometry(const PixelRect &saved, const std::vector<PixelRect> &screens, int preferredIndex,
    const PixelSize &minSize, const PixelSize &defaultSize, const FrameMargins &margins);

}  // namespace rv::templateeditor
