/*
 * Turns document text into an image: rewrites of the text come first, then the parser, then the
 * cuts at the page. Each rewrite in parseDocumentText takes the text the one before returned, and
 * parseDocument gets the last result. Style rules left out on the way are logged at once and
 * attached to the image only if parsing succeeds.
 */
#include "gcodecore/svg/DocumentParse.h"

#include "gcodecore/svg/CssInlining.h"
#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/PageClip.h"
#include "gcodecore/svg/SvgLog.h"

namespace rvsvgcore {

NSVGimage *parseDocument(std::string text, std::string_view sourceName)
{
    if (!hasPageClipMarker(text))
        return nsvgParse(std::move(text), "mm", 96.0f);
    // The parser may change the text it is given, so the page clip needs a copy made beforehand.
    // Text without the marker skips that cost.
    const std::string original = text;
    NSVGimage *image = nsvgParse(text.data(), "mm", 96.0f);
    if (image)
        applyPageClip(original, image, sourceName);
    return image;
}

namespace {

// With mode 1 and no rescale request, IllustratorPixelSize gives true and PixelSize false. A
// rescale request holds in any mode, but only for these two classes.
bool readsPixelsAsPoints(RootSizeClass sizeClass, const DocumentTextOptions &options)
{
    const bool pixels
        = sizeClass == RootSizeClass::PixelSize || sizeClass == RootSizeClass::IllustratorPixelSize;
    if (!pixels)
        return false;
    return options.rescaleRequested || options.illustratorDpiMode == 2
        || (options.illustratorDpiMode == 1 && sizeClass == RootSizeClass::IllustratorPixelSize);
}

}  // namespace

ParsedDocumentText parseDocumentText(std::string text, const DocumentTextOptions &options)
{
    ParsedDocumentText parsed;
    const RootSizeClass sizeClass = classifyRootSize(text);
    parsed.rootSizeClass = static_cast<int>(sizeClass);
    if (readsPixelsAsPoints(sizeClass, options)) {
        text = markRootSizeAsPoints(text);
        parsed.rootSizeClass = kRootSizeRewritten;
    }
    // The sheet goes first: a nested svg with its own style element can then be flattened too.
    std::vector<std::string> skipped;
    text = inlineDocumentStyleSheets(std::move(text), skipped);
    for (const std::string &rule : skipped)
        qCWarning(logSvg).noquote() << QString::fromStdString(
            options.sourceName + ": style rule not applied: " + rule);
    parsed.image.reset(parseDocument(flattenNestedSvgs(std::move(text)), options.sourceName));
    if (parsed.image && options.cutAtPage)
        parsed.image->outsidePageLength = cutImageAtPage(*parsed.image, options.sourceName);
    if (parsed.image && !skipped.empty()) {
        parsed.image->flags |= NSVG_FLAG_STYLE_RULES_SKIPPED;
        parsed.image->skippedStyleRules = std::move(skipped);
    }
    return parsed;
}

}  // namespace rvsvgcore
