#include "FontSpecimen.h"

#include "Lengths.h"
#include "Transform.h"
#include "base/NumberText.h"
#include "text_engine/FontRegistry.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace text_engine {
namespace {

constexpr char kSodipodiNamespace[] = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
constexpr char kLabelFace[] = "vuzedizivirizozo";
constexpr char kDefaultFace[] = "PlumoSpeculation";
constexpr double kUserUnitsPerInch = 96.0;

// As a stream writes it in the classic locale: up to six significant digits.
std::string streamNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

Element specimenGroup(const SpecimenContext &context, const std::string &id)
{
    Element layer = createSpecimenLayer(context);
    Element group = layer.append_child("g");
    group.set("id", id);
    const std::string inverse = inverseLayerTransform(layer);
    if (!inverse.empty())
        group.set("transform", inverse);
    return group;
}

std::string addText(const SpecimenContext &context, Element &group, const std::string &family,
    const std::string &anchor, const std::string &text, double x, double y, double size)
{
    Element element = appendSpecimenText(group, family, anchor, text, x, y, size);
    const std::string id = context.document.generate_id();
    element.set("id", id);
    return id;
}

}  // namespace

double documentWidthInches(const Document &document)
{
    return parseLengthInches(document.root().get("width")).value_or(8.0);
}

double documentHeightInches(const Document &document)
{
    return parseLengthInches(document.root().get("height")).value_or(10.0);
}

double inchesPerUserUnit(const Document &document)
{
    const Element root = document.root();
    const std::string viewBox = root.get("viewBox");
    if (viewBox.empty())
        return 1.0 / kUserUnitsPerInch;
    const ViewBoxMapping mapping = parsePreserveAspectRatio(viewBox, root.get("preserveAspectRatio"),
        documentWidthInches(document), documentHeightInches(document));
    return (mapping.sx + mapping.sy) / 2.0;
}

double pageWidthUserUnits(const Document &document)
{
    const std::string viewBox = document.root().get("viewBox");
    std::vector<double> numbers;
    std::size_t position = 0;
    while (position < viewBox.size() && numbers.size() < 4) {
        const char c = viewBox[position];
        if (c == ',' || c == ' ' || (c >= '\t' && c <= '\r')) {
            ++position;
            continue;
        }
        std::size_t consumed = 0;
        try {
            numbers.push_back(rv::base::stod(std::string_view(viewBox).substr(position), &consumed));
        } catch (const std::exception &) {
            break;
        }
        position += consumed;
    }
    if (numbers.size() == 4)
        return numbers[2];
    return documentWidthInches(document) * kUserUnitsPerInch;
}

Element createSpecimenLayer(const SpecimenContext &context)
{
    Element root = context.document.root();
    for (const Element &child : root.children()) {
        if (child.local_name() != "namedview" || child.namespace_uri() != kSodipodiNamespace)
            continue;
        std::string id = child.get("inkscape:current-layer");
        if (id.empty())
            id = child.get("current-layer");
        if (!id.empty())
            if (const std::optional<Element> layer = context.document.find_by_id(id))
                return *layer;
        break;
    }
    Element layer = root.append_child("g");
    layer.set("id", "strokefont-table");
    return layer;
}

Element appendSpecimenText(Element &parent, const std::string &family, const std::string &anchor,
    const std::string &text, double x, double y, double fontSize)
{
    Element element = parent.append_child("text");
    element.set("x", streamNumber(x));
    element.set("y", streamNumber(y));
    element.set("style",
        "font-family:" + family + ";font-size:" + streamNumber(fontSize)
            + "px;fill:black;stroke:none;text-anchor:" + anchor);
    element.set_text(text);
    return element;
}

std::string inverseLayerTransform(const Element &layer)
{
    const std::string text = layer.get("transform");
    if (text.empty())
        return {};
    try {
        // A layer whose determinant is below 1e-10, or whose inverse overflows,
        // is left without one.
        const std::optional<Matrix> inverse
            = rv::base::inverse(parseTransform(text), {.singularBelow = 1e-10, .cofactorTranslation = true});
        return inverse ? formatTransform(*inverse) : std::string();
    } catch (const std::runtime_error &) {
        return {};
    }
}

std::vector<std::string> renderFontTable(const SpecimenContext &context)
{
    const double inches = inchesPerUserUnit(context.document);
    const double width = pageWidthUserUnits(context.document);
    const double size = 0.13 / inches;
    const double labelX = 0.3 * width;
    const double sampleX = labelX + size;
    double y = 1.5 * size;

    Element group = specimenGroup(context, "strokefont-font-table");
    std::vector<std::string> ids;
    for (const std::string &name : context.registry.fontStems()) {
        ids.push_back(addText(context, group, kLabelFace, "end", name, labelX, y, size));
        ids.push_back(addText(context, group, name, "start", context.options.sample_text, sampleX, y, size));
        y += 1.5 * size;
    }
    return ids;
}

std::vector<std::string> renderGlyphTable(const SpecimenContext &context)
{
    const std::string face = context.options.font_face.empty() ? kDefaultFace : context.options.font_face;
    const StrokeFont *font = context.registry.find(face);
    if (font == nullptr)
        return {};

    std::vector<std::string> entries;
    for (const auto &[text, alternates] : font->glyphs)
        for (const Glyph &glyph : alternates)
            if (glyph.pathData && !glyph.pathData->empty())
                entries.push_back(text);
    if (entries.empty())
        return {};
    std::sort(entries.begin(), entries.end());

    const double width = pageWidthUserUnits(context.document);
    const std::size_t columns
        = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(std::sqrt(double(entries.size())))));
    const double cell = width / static_cast<double>(columns + 1);
    const double size = cell / 1.5;

    Element group = specimenGroup(context, "strokefont-glyph-table");
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double x = (static_cast<double>(i % columns) + 0.5) * cell;
        const double y = static_cast<double>(i / columns + 1) * cell;
        ids.push_back(addText(context, group, face, "start", entries[i], x, y, size));
    }
    return ids;
}

}  // namespace text_engine
