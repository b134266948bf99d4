#pragma once

#include "gcodecore/svg/PageClip.h"
#include "gcodecore/svg/SvgImage.h"
#include "gcodecore/svg/SvgTextUtils.h"

#include <memory>
#include <string>

namespace rvsvgcore {

// Parses document text in millimetres at 96 dpi, and clips a composed
// template page at its page rectangle. The parser works in place, so the
// text is taken by value. Null when the parser fails; free with nsvgDelete.
NSVGimage *parseDocument(std::string text, std::string_view sourceName = kUnnamedDocument);

// What decides whether a pixel-sized root is read as points.
struct DocumentTextOptions
{
    // The user's Illustrator resolution mode: 2 rewrites every pixel-sized
    // root, 1 only those written by Illustrator, 0 none.
    int illustratorDpiMode = 0;
    // The document itself asks to be rescaled.
    bool rescaleRequested = false;
    // What the log calls the document: the user's file name (UTF-8).
    std::string sourceName = std::string(kUnnamedDocument);
};

// The root size class recorded for a document whose pixel size was read as points.
inline constexpr int kRootSizeRewritten = 4;

struct NSVGimageDelete
{
    void operator()(NSVGimage *image) const { nsvgDelete(image); }
};

struct ParsedDocumentText
{
    std::unique_ptr<NSVGimage, NSVGimageDelete> image;  // null when the parser fails
    int rootSizeClass = static_cast<int>(RootSizeClass::Undetermined);  // or kRootSizeRewritten
};

// The one way document text becomes an image: the root size is classified and,
// when the options ask for it, a pixel size is read as points; the style
// sheets are inlined (what they hold that can't be read is left out, logged
// and named in the image); nested svg elements become groups; then the text
// is parsed as parseDocument does, and what lies outside the page is cut away
// as renderers leave it out (its length kept in the image).
ParsedDocumentText parseDocumentText(std::string text, const DocumentTextOptions &options = {});

}  // namespace rvsvgcore
