/*
 * Gives tests a working engine whose output can be read back as plain path data. SetUp writes two
 * SVG fonts to a scratch folder and then builds the engine on that folder. The static helpers
 * build the input, from a flowed paragraph up to a whole page, and the options for a run; strokes
 * then pulls the path data out of an SVG, where the two stroke constants show which font was used.
 */
#pragma once

// A text engine over two small fonts told apart by their strokes: in
// "Alpha" every letter is a horizontal stroke, in "Beta" a vertical one.
// Letters are 0.5 em wide, a blank 0.25 em.

#include "ScratchFolder.h"
#include "text_engine/Document.h"
#include "text_engine/TextEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class EngineFixture : public ::testing::Test
{
protected:
    static constexpr char kAlphaStroke[] = "M 0 0 L 400 0";
    static constexpr char kBetaStroke[] = "M 0 0 L 0 700";

    void SetUp() override
    {
        writeFont("Alpha.svg", "Alpha", kAlphaStroke);
        writeFont("Beta.svg", "Beta", kBetaStroke);
        engine_ = std::make_unique<text_engine::TextEngine>(fonts_.path(""));
    }

    // Only ASCII letters and the blank get a glyph; other characters are left to the missing-glyph
    // stroke. family and stroke go into the markup unescaped, so they must not hold quotes,
    // ampersands or angle brackets.
    void writeFont(const std::string &file, const std::string &family, const std::string &stroke)
    {
        std::string glyphs;
        for (char c = 'a'; c <= 'z'; ++c)
            glyphs += std::string("<glyph unicode=\"") + c + "\" d=\"" + stroke + "\"/>";
        for (char c = 'A'; c <= 'Z'; ++c)
            glyphs += std::string("<glyph unicode=\"") + c + "\" d=\"" + stroke + "\"/>";
        glyphs += "<glyph unicode=\" \" horiz-adv-x=\"250\"/>";
        fonts_.write(file,
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
            "<font-face font-family=\""
                + family
                + "\" units-per-em=\"1000\" ascent=\"800\" descent=\"-200\"/>"
                  "<missing-glyph d=\"M 0 0 L 500 0\"/>"
                + glyphs + "</font></defs></svg>");
    }

    // An 8.5 × 11 inch page in px with the namespaces the walk reads.
    static std::string page(const std::string &body, const std::string &rootAttributes = {})
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
               " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
               " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""
               " width=\"8.5in\" height=\"11in\" "
            + rootAttributes + ">" + body + "</svg>";
    }

    // text is inserted as markup, so it may hold child elements, and the caller has to escape a
    // literal ampersand. attributes must not bring a second style, since an XML element may carry
    // an attribute only once. Lines are 10 × 1.25 = 12.5 px high.
    static std::string flowed(const std::string &id, const std::string &text, double width, double height,
        const std::string &attributes = {})
    {
        return "<flowRoot id=\"" + id + "\" " + attributes
            + " style=\"font-size:10px;line-height:1.25\"><flowRegion><rect x=\"10\" y=\"20\" width=\""
            + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/></flowRegion><flowPara>"
            + text + "</flowPara></flowRoot>";
    }

    static text_engine::RenderOptions options(const std::string &face = "Alpha")
    {
        text_engine::RenderOptions options = text_engine::makeRenderOptions(face, "");
        options.script_enable = false;
        return options;
    }

    // The d of every path in the document.
    static std::vector<std::string> strokes(const std::string &svg)
    {
        // Holds its own strings, so the result outlives the local document.
        std::vector<std::string> data;
        const text_engine::Document document = text_engine::Document::parse(svg);
        for (const text_engine::Element &path : document.root().find_elements("path"))
            data.push_back(path.get("d"));
        return data;
    }

    // Declared before engine_ and therefore destroyed after it: members go in reverse order, so
    // the font folder outlives the engine.
    ScratchFolder fonts_;
    std::unique_ptr<text_engine::TextEngine> engine_;
};
