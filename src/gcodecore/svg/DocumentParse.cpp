#include "gcodecore/svg/DocumentParse.h"

#include "gcodecore/svg/PageClip.h"

namespace rv::svg {

NSVGimage *parseDocument(std::string text)
{
    if (!hasPageClipMarker(text))
        return nsvgParse(std::move(text), "mm", 96.0f);
    const std::string original = text;
    NSVGimage *image = nsvgParse(text.data(), "mm", 96.0f);
    if (image)
        applyPageClip(original, image);
    return image;
}

}  // namespace rv::svg
