#pragma once

// Whether an element is drawn: display, visibility, and Inkscape's lock
// flag, which counts like display none.

#include "text_engine/Element.h"

#include <cstdint>
#include <string>

namespace text_engine {

enum class HidingLevel : std::uint8_t {
    Shown = 0,
    // Its own text is skipped, but a child may still be visible.
    Invisible = 1,
    // Neither it nor anything below it is drawn.
    NotRendered = 2,
};

struct HidingState
{
    HidingLevel level = HidingLevel::Shown;
    // The visibility the element's children inherit.
    std::string visibility;
};

// What an element says about itself; the style attribute wins over the
// presentation attributes. Values are trimmed and lower-cased.
struct HidingProperties
{
    std::string display;
    std::string visibility;
    bool insensitive = false;
};

HidingProperties ownHidingProperties(const Element &element);
// Some descendant outside locked or undisplayed subtrees declares
// visibility "visible" itself.
bool hasVisibleDescendant(const Element &element);
HidingState hidingState(const Element &element, const std::string &inheritedVisibility);

}  // namespace text_engine
