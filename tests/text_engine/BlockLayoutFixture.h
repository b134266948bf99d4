/*
 * Writes a small SVG font into a scratch folder, scans it into a registry and parses an empty
 * document, so that tests can lay text out with widths worked out by hand. SetUp() has to run
 * first, because block() copies the font index found there and context() hands out pointers to the
 * registry, target and settings kept here. block() gives the input, context() the state to lay it
 * out in, and lineTexts() turns the resulting line metrics back into strings to compare.
 */
#pragma once

// A block-layout test bench: a monospaced font in which every letter is 0.5
// em wide and a blank 0.25 em, an empty SVG document to write into, and
// blocks with one style per character.

#include "ScratchFolder.h"
#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/RenderSettings.h"
#include "text_engine/TextLayoutConfig.h"
#include "text_engine/Utf8Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BlockLayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string glyphs;
        for (char c = '!'; c <= '~'; ++c) {
            // These three can't stand raw in the double-quoted XML attribute. The quote gets its
            // own glyph below, written as an entity; & and < get none in this font.
            if (c == '"' || c == '&' || c == '<')
                continue;
            glyphs += std::string("<glyph unicode=\"") + c + "\" d=\"M 50 0 L 450 700\"/>";
        }
        glyphs += "<glyph unicode=\"&quot;\" d=\"M 100 700 L 100 500 M 300 700 L 300 500\"/>";
        // The blanks override the font's default advance of 500: 250 of 1000 units per em is 2.5
        // px at size 10.
        glyphs += "<glyph unicode=\" \" horiz-adv-x=\"250\"/>";
        glyphs += "<glyph unicode=\"&#xA0;\" horiz-adv-x=\"250\"/>";
        scratch_.write("Mono.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
            "<font-face font-family=\"Mono\" units-per-em=\"1000\" ascent=\"800\" descent=\"-200\"/>"
            "<missing-glyph d=\"M 0 0 L 500 0\"/>"
                + glyphs + "</font></defs></svg>");
        // The registry got its folder when the fixture was constructed, before the font file
        // existed, so the scan must come after the write.
        registry_.scan();
        font_ = registry_.fontIndex("Mono");
        ASSERT_GE(font_, 0);
        document_ = text_engine::Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        target_.document = &document_;
    }

    // Size 10 px: letters 5 px wide, blanks 2.5 px; lines 12.5 px high.
    text_engine::TextLayoutConfig block(
        const std::string &text, double width = 0.0, double height = 0.0) const
    {
        text_engine::TextLayoutConfig config;
        config.text = text;
        config.width = width;
        config.height = height;
        text_engine::CharStyle style;
        style.font_id = font_;
        style.font_size = 10.0;
        style.line_height_size = 10.0;
        style.use_alt_line_height = false;
        // One style per decoded character, not per byte: a two-byte letter such as an e with an
        // acute accent takes a single entry.
        config.chars.assign(text_engine::decodeUtf8(text).size(), style);
        return config;
    }

    // The context points into the fixture's members, so it must not outlive the fixture.
    std::unique_ptr<text_engine::LayoutContext> context()
    {
        return std::make_unique<text_engine::LayoutContext>(&registry_, &target_, &settings_, 0);
    }

    // The texts of the laid-out lines, from the line metrics.
    static std::vector<std::string> lineTexts(
        const text_engine::TextLayoutConfig &config, const std::vector<text_engine::LineMetrics> &metrics)
    {
        // Line metrics count decoded characters, with end_char exclusive, so the text is cut
        // before it is encoded again; cutting the bytes could split a letter.
        const std::u32string text = text_engine::decodeUtf8(config.text);
        std::vector<std::string> lines;
        for (const text_engine::LineMetrics &line : metrics)
            lines.push_back(
                text_engine::encodeUtf8(text.substr(line.first_char, line.end_char - line.first_char)));
        return lines;
    }

    // Must be declared before registry_, whose initialiser asks it for the folder.
    ScratchFolder scratch_;
    text_engine::FontRegistry registry_ {scratch_.path("")};
    text_engine::RenderSettings settings_;
    text_engine::StrokeTarget target_;
    text_engine::Document document_;
    std::int32_t font_ = 0;
};
