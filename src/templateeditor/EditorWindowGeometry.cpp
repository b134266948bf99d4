#include "templateeditor/EditorWindowGeometry.h"

#include <algorithm>
#include <cstdint>

namespace rv::templateeditor {

namespace {

// The screen shrunk so that the window together with its frame fits.
PixelRect usableArea(const PixelRect &screen, const FrameMargins &m)
{
    return {screen.x + m.left, screen.y + m.top, std::max(0, screen.width - m.left - m.right),
        std::max(0, screen.height - m.top - m.bottom)};
}

std::int64_t overlapArea(const PixelRect &a, const PixelRect &b)
{
    const std::int64_t w = std::int64_t(std::min(a.x + a.width, b.x + b.width)) - std::max(a.x, b.x);
    const std::int64_t h = std::int64_t(std::min(a.y + a.height, b.y + b.height)) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

PixelSize fitted(const PixelSize &wanted, const PixelSize &minSize, const PixelRect &area)
{
    return {std::min(std::max(minSize.width, wanted.width), area.width),
        std::min(std::max(minSize.height, wanted.height), area.height)};
}

}  // namespace

PixelRect fitEditorGeometry(const PixelRect &saved, const std::vector<PixelRect> &screens, int preferredIndex,
    const PixelSize &minSize, const PixelSize &defaultSize, const FrameMargins &margins)
{
    if (screens.empty())
        return saved.isValid() ? saved : PixelRect {0, 0, defaultSize.width, defaultSize.height};

    std::vector<PixelRect> usable;
    usable.reserve(screens.size());
    for (const PixelRect &screen : screens)
        usable.push_back(usableArea(screen, margins));
    const int count = static_cast<int>(usable.size());
    const PixelRect &preferred = usable[preferredIndex >= 0 && preferredIndex < count ? preferredIndex : 0];

    if (!saved.isValid()) {
        const PixelSize size = fitted(defaultSize, minSize, preferred);
        return {preferred.x + (preferred.width - size.width) / 2,
            preferred.y + (preferred.height - size.height) / 2, size.width, size.height};
    }

    const PixelRect *area = &preferred;
    std::int64_t best = 0;
    for (const PixelRect &candidate : usable) {
        const std::int64_t overlap = overlapArea(candidate, saved);
        if (overlap > best) {
            best = overlap;
            area = &candidate;
        }
    }
    const PixelSize size = fitted({saved.width, saved.height}, minSize, *area);
    const int x = std::min(std::max(saved.x, area->x), area->x + area->width - size.width);
    const int y = std::min(std::max(saved.y, area->y), area->y + area->height - size.height);
    return {x, y, size.width, size.height};
}

}  // namespace rv::templateeditor
