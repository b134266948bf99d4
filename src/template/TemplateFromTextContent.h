#pragma once

// A one-box template for a text document, which has no SVG to import: the
// box fills the page inside its margins and carries the styled paragraphs.

#include "template/TemplateModel.h"
#include "template/TemplateSvgImport.h"

namespace rv::text {
struct TextContent;
}  // namespace rv::text

namespace rv::tmpl {

// Reads docId and the default font family and size of the options. Sizes
// are not checked here: the model is validated where it is used.
TemplateModel templateFromTextContent(
    const text::TextContent &content, const Page &page, const ImportOptions &options);

}  // namespace rv::tmpl
