#pragma once

// The composed template page cut into one standalone SVG document per box, so
// that each box renders on its own: the background keeps page coordinates,
// every text box and object sits at (0, 0) … (width, height) in a document
// of its own size.

#include "template/TemplateModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv::templateeditor {

// The id of the background's document.
inline constexpr std::string_view kBackgroundBoxId = "rv-background";

struct BoxSvg
{
    enum Kind : int { TextBox = 0, Object = 1, Background = 2 };

    std::string id;
    int kind = TextBox;
    // Where the box sits on the page.
    tmpl::RectMm rect;
    std::string svg;
    // fnv64Hex of svg.
    std::string digest;
};

// Fixed notation with that many decimals whatever the locale, trailing zeros
// and a bare point dropped, "-0" written as "0".
std::string formatMm(double value, int decimals);

// The background first (when the model has one), then the text boxes and the
// objects in the model's order, each only when the page holds its element.
// Empty when the page isn't an SVG document.
std::vector<BoxSvg> splitPageSvg(const std::string &pageSvg, const tmpl::TemplateModel &model);

}  // namespace rv::templateeditor
