/*
 * Maps enumerators to their written names, tests colour strings and picks the schema version a
 * model needs.
 */
#include "template/TemplateModel.h"

#include "base/Hex.h"

#include <algorithm>

namespace rv::tmpl {

namespace {

bool isHexDigit(char c)
{
    return rv::base::isHexDigit(static_cast<unsigned char>(c));
}

}  // namespace

const char *overflowName(Overflow overflow)
{
    return overflow == Overflow::Allow ? "allow" : "shrink";
}

const char *alignName(Align align)
{
    switch (align) {
    case Align::Center:
        return "center";
    case Align::Right:
        return "right";
    default:
        return "left";
    }
}

bool isHexColor(std::string_view text)
{
    // The length test comes first, so text[0] exists; "#FFF" fails with 4 characters.
    return text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), isHexDigit);
}

int requiredSchemaVersion(const TemplateModel &model)
{
    // Tested first because the highest need wins: a placed background together with a turned box
    // gives 3, not 2.
    if (model.background && !model.background->placement.isIdentity(kIdentityPlacement))
        return 3;
    const bool turnedBox = std::any_of(
        model.boxes.begin(), model.boxes.end(), [](const TextBox &box) { return box.quarterTurns != 0; });
    return turnedBox ? 2 : 1;
}

}  // namespace rv::tmpl
