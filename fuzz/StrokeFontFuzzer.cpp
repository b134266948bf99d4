// Single-stroke SVG fonts over arbitrary bytes, read from a file as the font
// registry reads them, then every glyph's path data parsed and shaped, the
// kerning table built and looked up.
#include "text_engine/GlyphShape.h"
#include "text_engine/StrokeFont.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void shape(const text_engine::Glyph &glyph, double unitsPerEm)
{
    if (!glyph.pathData)
        return;
    if (const auto contours = text_engine::parsePathContours(*glyph.pathData))
        text_engine::writePathData(*contours, 2);
    text_engine::isUsableShape(text_engine::buildGlyphShape(*glyph.pathData, unitsPerEm));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create("font.svg", 0);
    if (fd < 0)
        return 0;
    std::optional<text_engine::StrokeFont> font;
    if (::write(fd, data, size) == static_cast<ssize_t>(size))
        font = text_engine::parseSvgFont("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (!font)
        return 0;

    for (const auto &[text, alternates] : font->glyphs) {
        font->variantCount(text);
        font->glyph(text, static_cast<int>(alternates.size()));
        font->firstMultiByteGlyph(text);
        for (const text_engine::Glyph &glyph : alternates)
            shape(glyph, font->unitsPerEm);
    }
    shape(font->missingGlyph, font->unitsPerEm);
    font->multiByteKeys();
    font->buildKerningTable();
    for (const text_engine::KerningPair &pair : font->hkernByText)
        font->kerning(pair.first, pair.second);
    return 0;
}
