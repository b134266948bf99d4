#pragma once

// The settings of one render, read by the traverser and every block's layout.

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// What a block does with text that does not fit its box.
enum OverflowCode : std::int32_t {
    OverflowAllow = 0,  // lines continue below the box
    OverflowHide = 1,  // stop before the first line past the box, marked truncated
    OverflowShrink = 2,  // scale down only
    OverflowFit = 3,  // scale up or down
    OverflowFlowOn = 4,  // stop before the overflowing line and report the words that fit
};

struct RenderSettings
{
    bool preserve_text = false;
    // Master switch of the handwriting variations; the amounts are 0..100.
    bool enable_defects = false;
    std::int32_t baseline_var = 15;
    std::int32_t indent_var = 15;
    std::int32_t kern_var = 15;
    std::int32_t size_var = 15;
    std::int32_t scrunch = 15;
    double max_scrunch = 0.25;
    std::int32_t leading_var = 15;
    bool distort_signature = true;
    std::int32_t overflow = OverflowAllow;
    // Where flow-on cuts: 0 the overflowing line, 1 its paragraph's start
    // when possible, 2 as 1 and else one line earlier.
    std::int32_t break_policy = 0;
    std::int32_t start_word = 0;
    // Values of 0 or less mean 2.0.
    double max_scale_to_fit = 10.0;
    // Percent of the natural advance of letters and of blanks.
    std::int32_t letter_spacing = 100;
    std::int32_t word_spacing = 100;
    // 1 seeds from the steady clock.
    std::int32_t rand_seed = 1;
    bool random_alt = true;
    bool reflow_svg2 = true;
    std::string font_face = "PlumoSpeculation";
    std::string default_face = "PlumoSpeculation";
    bool no_matching = false;
    bool script_enable = true;
    std::int32_t script_mode = 1;
    double script_timeout = 5.0;
    std::int32_t script_mistakes = 0;
    bool script_quiet = true;
    std::string script_url;
    // Empty lays out every element.
    std::vector<std::string> target_ids;
    bool sig_enable = true;
    // The user's signature drawing as path data, its width and the font-size
    // factor of signature slot characters.
    std::string signature;
    double signature_width = 0.0;
    double signature_scale = 1.5;
    bool constrain_to_box = false;
    bool report_metrics = false;
};

// Overall strength of the variations from the average of the five amounts:
// 0 below an average of 10, rising to 1 at 100.
double variationIntensity(const RenderSettings &settings);

}  // namespace text_engine
