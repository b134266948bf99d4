#pragma once

#include <cstdint>

namespace rv::document {

// The kinds of an open document, one home for the controller and the
// concerns. They stay plain ints in the page cache files, the project files
// and the QML interface, so the values never change. The controller spells
// the ones QML names from these.
struct DocumentKinds
{
    // How the open document is laid out over pages.
    enum DocumentMode : std::int32_t {
        SingleFile = 0,
        FileBatch = 1,
        MergeBatch = 2,
        FlowDocument = 3,
        FlowMerge = 4,
    };
    // What text the open document holds.
    enum DocumentTextKind : std::int32_t { NoText = 0, SvgWithText = 1, TextDocument = 2 };
    // What a page's drawing was read from.
    enum DocumentSource : std::int32_t { SvgFile = 0, TextDocumentFile = 1, ComposedSource = 2 };
    // What blocks generation and export; the first matching rule wins.
    enum BlockingKind : std::int32_t { None = 0, PageLimit = 1, MergeData = 2, Signature = 3, Font = 4 };
    // Where the name of a font that can't be rendered came from.
    enum FontOrigin : std::int32_t { Selection = 0, Project = 1, Request = 2 };
    // The render state of a flowed cell as the interface draws it.
    enum class CellRenderState : std::int32_t {
        NeverRendered = 0,
        Rendering = 1,
        Fresh = 2,
        Stale = 3,
        RenderError = 4,
    };
};

}  // namespace rv::document
