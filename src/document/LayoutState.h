#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rv::document {

// The layout of one page together with the document's paper and margins, as
// the undo history captures and restores it. Qt-free on purpose: it is a plain
// value the history compares and hands back.

struct LayoutState
{
    std::int32_t contextId = -1;  // the active page's snapshot id, -1 without a page
    bool isTextDocument = false;
    bool multipageFlow = false;  // text flowed over several pages
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    std::int32_t rotation = 0;  // quarter turns, 0 to 3
    bool useDocumentBounds = false;
    bool centerToPage = false;
    std::int32_t textOverflow = 0;
    bool artWasJustCentered = false;
    float paperX = 0.0f;
    float paperY = 0.0f;
    float paperXuser = 0.0f;
    float paperYuser = 0.0f;
    float xMargin = 0.0f;
    float xMarginRight = 0.0f;
    float yMargin = 0.0f;
    float yMarginBottom = 0.0f;
    bool linkMargins = false;
};

namespace LayoutField {
enum : std::uint32_t {
    Scale = 0x1,
    XOffset = 0x2,
    YOffset = 0x4,
    Rotation = 0x8,
    UseDocumentBounds = 0x10,
    CenterToPage = 0x20,
    TextOverflow = 0x40,
    ArtWasJustCentered = 0x80,
    PaperX = 0x100,
    PaperY = 0x200,
    PaperXuser = 0x400,
    PaperYuser = 0x800,
    XMargin = 0x1000,
    XMarginRight = 0x2000,
    YMargin = 0x4000,
    YMarginBottom = 0x8000,
    LinkMargins = 0x10000,
    PageFields = 0xFF,  // placement of one page
    DocumentFields = 0x1FF00,  // paper and margins, shared by every page
};
}  // namespace LayoutField

// Relative tolerance so that float noise from settings round trips is not a step.
inline bool layoutFloatEqual(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    const double x = a, y = b;
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
    return std::fabs(x - y) <= 0.000001 * scale;
}

// Mask of the fields that differ; the context and the two document flags take no part.
inline std::uint32_t diffLayoutStates(const LayoutState &a, const LayoutState &b)
{
    using namespace LayoutField;
    std::uint32_t mask = 0;
    auto floats = [&](float x, float y, std::uint32_t bit) {
        if (!layoutFloatEqual(x, y))
            mask |= bit;
    };
    auto exact = [&](auto x, auto y, std::uint32_t bit) {
        if (x != y)
            mask |= bit;
    };
    floats(a.scale, b.scale, Scale);
    floats(a.xOffset, b.xOffset, XOffset);
    floats(a.yOffset, b.yOffset, YOffset);
    exact(a.rotation, b.rotation, Rotation);
    exact(a.useDocumentBounds, b.useDocumentBounds, UseDocumentBounds);
    exact(a.centerToPage, b.centerToPage, CenterToPage);
    exact(a.textOverflow, b.textOverflow, TextOverflow);
    exact(a.artWasJustCentered, b.artWasJustCentered, ArtWasJustCentered);
    floats(a.paperX, b.paperX, PaperX);
    floats(a.paperY, b.paperY, PaperY);
    floats(a.paperXuser, b.paperXuser, PaperXuser);
    floats(a.paperYuser, b.paperYuser, PaperYuser);
    floats(a.xMargin, b.xMargin, XMargin);
    floats(a.xMarginRight, b.xMarginRight, XMarginRight);
    floats(a.yMargin, b.yMargin, YMargin);
    floats(a.yMarginBottom, b.yMarginBottom, YMarginBottom);
    exact(a.linkMargins, b.linkMargins, LinkMargins);
    return mask;
}

// What the undo history needs of the object that owns the layout.
class ILayoutState
{
public:
    virtual ~ILayoutState() = default;
    // The live layout of the active page with the document's paper and margins.
    virtual LayoutState captureState() const = 0;
    // Writes back exactly the fields whose bits are set; page bits go to the page state.contextId names.
    virtual void applyState(const LayoutState &state, std::uint32_t mask) = 0;
    // True while loading, activating, rendering or generating: captured states mean nothing then.
    virtual bool isLayoutBusy() const = 0;
    virtual std::int32_t activeContextId() const = 0;
};

}  // namespace rv::document
