#pragma once

// One template page: its size and margins, an optional background, text boxes
// and sanitized SVG objects. Plain values: texts are UTF-8 bytes, lists keep
// their order, copying copies everything.

#include "template/Affine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tmpl {

// Millimetres.
struct Page
{
    double widthMm = 0.0;
    double heightMm = 0.0;
    double marginL = 0.0;
    double marginT = 0.0;
    double marginR = 0.0;
    double marginB = 0.0;
};

// Millimetres on the page; (x, y) is the top-left corner.
struct RectMm
{
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

struct Background
{
    // A complete SVG document.
    std::string svgBytes;
    // Source ids lifted out of the background into items.
    std::vector<std::string> liftedIds;
    // Source id to the id the background uses instead.
    std::map<std::string, std::string> renamedIds;
    // From the background's own coordinates to the page.
    Affine placement;
};

enum class Overflow : int { Shrink = 0, Allow = 1 };

enum class Align : int { Left = 0, Center = 1, Right = 2 };

struct Span
{
    std::string text;
    // A single-stroke font family.
    std::string fontFamily;
    double fontSizePt = 0.0;
};

struct Paragraph
{
    Align align = Align::Left;
    double gapBeforeRatio = 1.0;
    std::vector<Span> spans;
};

struct TextBox
{
    // "rv-tb-" and decimal digits.
    std::string id;
    RectMm rect;
    std::vector<Paragraph> paragraphs;
    Overflow overflow = Overflow::Shrink;
    std::string penColor = "#000000";
    std::int32_t quarterTurns = 0;
};

struct SvgObject
{
    // "rv-obj-" and decimal digits.
    std::string id;
    // Sanitized fragment without an svg element of its own.
    std::string markup;
    // The markup's own coordinate system, in SVG user units (96 per inch).
    double nativeW = 0.0;
    double nativeH = 0.0;
    RectMm rect;
    std::int32_t quarterTurns = 0;
    // When set, the object is drawn in this one colour.
    std::optional<std::string> onePenColor;
};

struct TemplateModel
{
    std::string docId;
    // Kept by the model's owners; stored and carried here, never compared.
    std::uint64_t revision = 0;
    Page page;
    std::optional<Background> background;
    std::vector<TextBox> boxes;
    std::vector<SvgObject> objects;
    // The template SVG's "data-rv-source", carried through uninterpreted.
    std::optional<std::string> sourcePlatform;
};

// The names the written forms use: "shrink" or "allow"; "left", "center" or
// "right". A value outside the enumeration gets the first name.
const char *overflowName(Overflow overflow);
const char *alignName(Align align);
// "#rrggbb" in either case.
bool isHexColor(std::string_view text);
// The lowest JSON schema version that expresses the model: 3 for a background
// placed off the identity, 2 for a turned text box, else 1.
int requiredSchemaVersion(const TemplateModel &model);

}  // namespace rv::tmpl
