#pragma once

#include <cstdint>

namespace rv::document {

// The kinds of an open document, one home for the controller and the
// concerns. They stay plain ints in the page cache files, the project files
// and the QML interface, so the values never change.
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
};

}  // namespace rv::document
