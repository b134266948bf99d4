#pragma once

// The render's two traverser callbacks: the block callback lays a block out,
// gathers its strips into one styled group before the source element, fits a
// flowed block into its box and reports it; the element hook reports a blank
// block. Also the ink measures the fitting relies on.

#include "text_engine/Document.h"
#include "text_engine/Element.h"
#include "text_engine/InkBounds.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/Matrix.h"
#include "text_engine/RenderOptions.h"
#include "text_engine/TextHandling.h"
#include "text_engine/TextLayoutConfig.h"

#include <cstddef>
#include <string>
#include <vector>

namespace text_engine {

class DocumentTraverser;
class FontRegistry;

// One output group of a block and, when the layout kept them, the boxes of
// the glyph paths it holds.
struct StripRef
{
    Element group;
    const std::vector<PlacedStrip> *strips = nullptr;
};

// The union of the strips' ink under `transform`; `exactCount` receives the
// number of entries measured from path data.
InkBounds measureStripsInk(
    const std::vector<StripRef> &strips, const Matrix &transform, std::size_t *exactCount = nullptr);

// Ink of an element and its descendants; unreadable transforms are ignored.
InkBounds elementInk(const Element &element, const Matrix &transform);

// "stroke:<pen>;fill:none;…" for the pen colour of a source element.
std::string blockGroupStyle(const Element &source);

// The block being laid out, so that a failed walk can still report it.
struct PendingPlacement
{
    bool recording = false;
    std::string id;
    Matrix transform;
};

class BlockPlacer
{
public:
    // Everything is borrowed for the life of one render.
    BlockPlacer(Document &document, FontRegistry &registry, DocumentTraverser &traverser,
        const RenderOptions &options, RenderResult &result, std::vector<RenderWarning> &warnings);

    void placeBlock(const TextLayoutConfig &block, TextHandling handling, Element source,
        const Matrix &blockTransform, double strokeScale);
    void placeBlank(const Element &source);

    PendingPlacement pending;
    StrokeTarget target;

private:
    std::string reportableId(const Element &source) const;
    TextPlacement buildPlacement(const std::string &id, const TextLayoutConfig &block,
        const LayoutResult &layout, const Matrix &fit, double scale, const Matrix &blockTransform) const;
    void resetPending();

    Document &document_;
    FontRegistry &registry_;
    DocumentTraverser &traverser_;
    const RenderOptions &options_;
    RenderResult &result_;
    std::vector<RenderWarning> &warnings_;
};

}  // namespace text_engine
