#pragma once

// The input of one render (also the target of the settings file) and what a
// render gives back.

#include "text_engine/MissingGlyphs.h"
#include "text_engine/RenderWarning.h"
#include "text_engine/TextPlacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

struct RenderOptions
{
    // Used instead of font_face unless empty or exactly "other".
    std::string font_option = "other";
    // A family name or the path of a font file.
    std::string font_face = "PlumoSpeculation";
    std::int32_t letter_spacing = 100;
    std::int32_t word_spacing = 100;
    std::int32_t overflow = 0;
    std::int32_t break_policy = 0;
    bool enable_defects = false;
    std::int32_t baseline_var = 15;
    std::int32_t indent_var = 15;
    std::int32_t kern_var = 15;
    std::int32_t size_var = 15;
    std::int32_t leading_var = 15;
    std::int32_t scrunch = 15;
    std::int32_t rand_seed = 1;
    bool preserve_text = false;
    // "render", "font_table" or "glyph_table".
    std::string mode = "render";
    std::string sample_text = "The five boxing wizards jump quickly";
    bool script_enable = true;
    std::int32_t script_mode = 1;
    double script_timeout = 5.0;
    std::int32_t script_mistakes = 0;
    bool script_quiet = true;
    std::string script_url;
    double max_scale_to_fit = 10.0;
    double max_scrunch = 0.25;
    double signature_scale = 1.5;
    std::string user_signature;
    double signature_width = 0.0;
    bool sig_enable = true;
    bool distort_signature = true;
    bool random_alt = true;
    bool reflow_svg2 = true;
    bool no_matching = false;
    bool alt_matching = true;
    // Kept for the settings file; a render does not read them.
    double curve_tolerance = 0.002;
    bool check_updates = true;
    // Empty renders every element.
    std::vector<std::string> target_ids;
    // Parse even input that holds no text.
    bool force_process = false;
    // Fit each flowed block's ink into its box.
    bool constrain_to_box = false;
    std::int32_t start_word = 0;
    bool report_metrics = false;
};

// The defaults, with the face and the user's signature drawing.
RenderOptions makeRenderOptions(const std::string &face, const std::string &userSignature);

struct RenderResult
{
    std::string svg;
    std::vector<RenderWarning> warnings;
    // Some block looked up at least one glyph.
    bool any_glyph = false;
    // Of all blocks' text scales, the one farthest from 1.
    double scale_factor = 1.0;
    // Word index where flowed text was cut; -1 for none.
    std::int32_t truncation_index = -1;
    std::int32_t flow_word_total = 0;
    std::int32_t handwriting_count = 0;
    std::vector<BlockReport> blocks;
    std::vector<TextPlacement> placements;
    // The render was abandoned because no fonts could be used.
    bool no_fonts = false;
    // Of all blocks, per font, the characters drawn with its missing glyph.
    std::vector<MissingGlyphs> missing_glyphs;
};

}  // namespace text_engine
