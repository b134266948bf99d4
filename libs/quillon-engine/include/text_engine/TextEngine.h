#pragma once

// The text engine's entry: renders the text of an SVG document as stroked
// single-stroke glyph paths, over the fonts of its font folders.

#include "text_engine/FontRegistry.h"
#include "text_engine/RenderOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace text_engine {

class TextEngine
{
public:
    // Scans the folders at once; registry errors propagate.
    explicit TextEngine(const std::string &fontDirectory);
    explicit TextEngine(const std::vector<std::string> &fontDirectories);
    ~TextEngine();
    TextEngine(TextEngine &&other) noexcept;
    TextEngine &operator=(TextEngine &&other) noexcept;
    TextEngine(const TextEngine &) = delete;
    TextEngine &operator=(const TextEngine &) = delete;

    // Input parse errors, specimen and handwriting-client construction
    // errors propagate; a runtime error in the walk returns the input with
    // warning 1.
    RenderResult render(const std::string &svg, const RenderOptions &options);
    std::string renderSvg(const std::string &svg, const RenderOptions &options);

    // The font list after refreshing the registry with the extra location.
    std::vector<FontEntry> fontNames(const std::string &extraLocation);
    bool hasFont(const std::string &family) const;
    std::vector<std::string> fontDirectories() const;

    // Refreshes the registry for the options' face and makes the effective
    // face the default font.
    void prepareFonts(const RenderOptions &options);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace text_engine
