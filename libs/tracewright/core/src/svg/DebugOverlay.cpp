/*
 * Builds an SVG fragment that marks the Bézier control points of the given paths, with an optional
 * legend, for insertion into a document. The generate method wraps the pieces in one group, and
 * each helper returns or appends complete elements. Coordinates are used as given, so the paths
 * must already be in document coordinates.
 */
#include "svg/DebugOverlay.h"

#include <string_view>

#include "base/NumberText.h"
#include "svg/SvgText.h"

namespace tracewright {

namespace {

void appendCoordinate(std::string &out, std::string_view name, double value)
{
    out += ' ';
    svg::append_attribute(out, name, rv::base::formatFixedDecimals(2, value));
}

// The colour is written into the attribute without escaping, so it has to be a plain colour name,
// as the literals passed here are.
void appendLine(std::string &out, const Point &from, const Point &to, std::string_view colour)
{
    out += "  <line";
    appendCoordinate(out, "x1", from.x);
    appendCoordinate(out, "y1", from.y);
    appendCoordinate(out, "x2", to.x);
    appendCoordinate(out, "y2", to.y);
    out += " stroke=\"";
    out += colour;
    out += "\" stroke-width=\"0.1\" stroke-dasharray=\"0.5,0.5\" opacity=\"0.6\" />\n";
}

void appendDot(std::string &out, const Point &centre, std::string_view colour)
{
    out += "  <circle";
    appendCoordinate(out, "cx", centre.x);
    appendCoordinate(out, "cy", centre.y);
    out += " r=\"0.4\" fill=\"";
    out += colour;
    out += "\" opacity=\"0.7\" />\n";
}

}  // namespace

std::string DebugOverlay::generate(const std::vector<Path> &paths, const DebugInfo &info)
{
    // With nothing switched on there is not even an empty group, so the result can be appended
    // unconditionally.
    if (!info.show_control_points && !info.show_curvature && !info.show_legend)
        return {};
    // The group opacity multiplies with that of each mark: lines at 0.6 show at 0.18 and dots at
    // 0.7 at 0.21.
    std::string out = "\n<!-- Enhanced Visual Debug Overlay -->\n<g id=\"debug-overlay\" opacity=\"0.3\">\n";
    for (const Path &path : paths) {
        if (info.show_control_points) {
            for (const BezierSegment &segment : path.segments)
                out += create_control_point_markers(segment);
        }
        if (info.show_curvature)
            out += create_curvature_visualization(path);
    }
    if (info.show_legend)
        out += create_legend();
    out += "</g>\n";
    return out;
}

// Ties each control point to the end of the curve it steers. The dots come after the lines so that
// they are painted on top.
std::string DebugOverlay::create_control_point_markers(const BezierSegment &segment)
{
    std::string out;
    appendLine(out, segment.start, segment.control1, "red");
    appendLine(out, segment.control2, segment.end, "blue");
    appendDot(out, segment.control1, "red");
    appendDot(out, segment.control2, "blue");
    return out;
}

std::string DebugOverlay::create_curvature_visualization(const Path &)
{
    return {};
}

// Fixed text at a fixed place, independent of the paths. Its red and blue repeat the colours used
// in create_control_point_markers, so a change there has to be made here too.
std::string DebugOverlay::create_legend()
{
    return "  <g id=\"debug-legend\" transform=\"translate(10, 10)\">\n"
           "    <rect x=\"0\" y=\"0\" width=\"120\" height=\"70\" fill=\"white\" stroke=\"black\" "
           "stroke-width=\"0.2\" opacity=\"0.9\" />\n"
           "    <text x=\"5\" y=\"10\" font-family=\"Arial\" font-size=\"3\" fill=\"black\">Debug "
           "Legend:</text>\n"
           "    <circle cx=\"10\" cy=\"20\" r=\"0.5\" fill=\"red\" />\n"
           "    <text x=\"15\" y=\"22\" font-family=\"Arial\" font-size=\"2.5\" fill=\"black\">Control Point "
           "1</text>\n"
           "    <circle cx=\"10\" cy=\"30\" r=\"0.5\" fill=\"blue\" />\n"
           "    <text x=\"15\" y=\"32\" font-family=\"Arial\" font-size=\"2.5\" fill=\"black\">Control Point "
           "2</text>\n"
           "  </g>\n";
}

}  // namespace tracewright
