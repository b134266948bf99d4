/*
 * Turns parsed SVG shapes into painter paths and colours, and tells beforehand whether a text is
 * SVG at all; the functions share no state.
 */
#include "templateeditor/StrokeShapes.h"

#include <pugixml.hpp>

#include <string_view>

namespace rv::templateeditor {

bool isSvgDocument(const std::string &text)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_minimal, pugi::encoding_auto))
        return false;
    // A prefixed root such as "svg:svg" passes too, because just the part after the colon is
    // compared.
    const std::string_view name = document.document_element().name();
    const std::size_t colon = name.find(':');
    return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == "svg";
}

QPainterPath shapePath(const rvsvgcore::NSVGshape &shape)
{
    QPainterPath path;
    for (const rvsvgcore::NSVGpath *part = shape.paths; part; part = part->next) {
        if (part->npts < 1)
            continue;
        const float *p = part->pts;
        path.moveTo(p[0], p[1]);
        // With npts at 7 the loop runs for i = 1 and i = 4 and adds two cubics; trailing points
        // that don't make up three are ignored.
        for (int i = 1; i + 2 < part->npts; i += 3)
            path.cubicTo(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], p[2 * i + 4], p[2 * i + 5]);
    }
    return path;
}

std::optional<QColor> shapeColor(const rvsvgcore::NSVGshape &shape)
{
    if (shape.stroke.type == rvsvgcore::NSVG_PAINT_COLOR)
        return QColor::fromRgb(shape.stroke.color & 0xFFFFFFu);
    if (shape.fill.type == rvsvgcore::NSVG_PAINT_COLOR)
        return QColor::fromRgb(shape.fill.color & 0xFFFFFFu);
    return std::nullopt;
}

}  // namespace rv::templateeditor
