#pragma once

// A text box as a flowed SVG text element: the text flows in the box's
// "-bounds" rectangle, one tspan per paragraph and a nested one per span;
// overflow, pen and quarter turns travel in data-rv- attributes.

#include "template/TemplateModel.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace rv::tmpl {

// One piece of the element's character content.
struct BoxCharData
{
    // 0: what comes before a paragraph (break and gap line); 1: a span's text.
    int kind = 0;
    std::size_t paragraph = 0;
    // 0 for kind 0.
    std::size_t span = 0;
    // Unescaped; all pieces together are the element's character content.
    std::string text;
};

using BoxCharCallback = std::function<void(const BoxCharData &)>;

// Appends the element and a line feed; the callback (may be empty) hears
// every piece of content in document order.
void writeTextBoxElement(std::ostream &out, const TextBox &box, const BoxCharCallback &callback);
std::string textBoxSvg(const TextBox &box, const BoxCharCallback &callback = {});

}  // namespace rv::tmpl
