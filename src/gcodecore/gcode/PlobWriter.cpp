/*
 * Turns a parsed SVG image into the text of a plot file: flattened polylines in inches, grouped by
 * layer, then one element of plotter options. generatePlob makes a PlobText, whose write runs the
 * parts in file order, all appending to one stream. Shapes pass from writeLayers to writePolyline,
 * where flattenedPath turns the cubics into points and InchText turns the points into text. Layer
 * groups and polylines take their ids from one running number. Layer labels and plot options go
 * through escapeAttribute on their way into the stream.
 */
#include "gcodecore/gcode/PlobWriter.h"

#include "base/Hex.h"
#include "base/NumberText.h"
#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/paths/CubicSegment.h"

#include <initializer_list>
#include <locale>
#include <sstream>
#include <string_view>
#include <vector>

namespace rvsvgcore {

namespace {

constexpr const char *kDigestRootLabel = "__digest-root__";

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A numeric character reference ("&#38;", "&#x26;") or one of the entities
// XML defines without a DTD begins the text. Other names stay escaped: the
// file declares no entities, so they would make it unreadable.
bool startsWithReference(std::string_view text)
{
    // substr stops at the end of the text, so a cut-off "&am" simply compares unequal.
    for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (text.substr(0, entity.size()) == entity)
            return true;
    }
    if (text.substr(0, 2) != "&#")
        return false;
    // XML knows only the small x for hexadecimal, so "&#X26;" takes the decimal path, finds no
    // digit and is escaped.
    const bool hex = text.substr(0, 3) == "&#x";
    std::size_t i = hex ? 3 : 2;
    const std::size_t digitsStart = i;
    while (i < text.size()
        && (hex ? rv::base::isHexDigit(static_cast<unsigned char>(text[i])) : isDecimalDigit(text[i])))
        ++i;
    // At least one digit and the closing semicolon are required: "&#38;" passes, while "&#;" and
    // "&#38" do not.
    return i > digitsStart && i < text.size() && text[i] == ';';
}

// Layer labels come raw from the user's SVG (the parser decodes no entities),
// so references already in them are kept and only markup characters escaped.
std::string escapeAttribute(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            // Only the ampersand is decided here; the rest of a kept reference follows as ordinary
            // characters. "A & B" becomes "A &amp; B", while "A &amp; B" stays as it is.
            out += startsWithReference(text.substr(i)) ? "&" : "&amp;";
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

// Converts lengths to inches with one divisor chosen from the unit name: 50.8 mm and 192 px both
// give 2. Any other unit name leaves the numbers unchanged.
class InchText
{
public:
    explicit InchText(const std::string &units)
        : divisor_(units == "mm" ? 25.4f
                : units == "px"  ? 96.0f
                                 : 1.0f)
    { }

    std::string operator()(float value) const { return formatShort(value / divisor_); }

private:
    float divisor_;
};

// pts holds x and y in turn, so point 3 starts at index 6. The caller must make sure that the
// whole segment lies within npts.
CubicSegment cubicAt(const NSVGpath &path, int32_t first)
{
    CubicSegment segment;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const float *point = &path.pts[(first + static_cast<int32_t>(i)) * 2];
        segment[i] = {point[0], point[1], false};
    }
    return segment;
}

// Neighbouring cubics share a point, hence the step of 3: with 7 points the segments start at 0
// and 3, and first = 6 ends the loop. The first cubic is read unchecked, so npts must be at least
// 4, which writePolyline ensures.
std::vector<CommandPoint> flattenedPath(const NSVGpath &path, const PlobOptions &options)
{
    std::vector<CommandPoint> points = flattenCubic(cubicAt(path, 0), options.maxDepth, options.tolerance);
    for (int32_t first = 3; first + 3 < path.npts; first += 3)
        flattenCubicInto(cubicAt(path, first), options.maxDepth, points, options.tolerance);
    return points;
}

// Keeps references to the image and the options, so both must outlive it. The stream is never
// emptied, so one object serves one write.
class PlobText
{
public:
    PlobText(const NSVGimage &image, const PlobOptions &options)
        : image_(image)
        , options_(options)
        , inches_(options.units)
    {
        out_.imbue(std::locale::classic());
    }

    std::string write(const PlotData &plotData)
    {
        writeRoot();
        out_ << "   <metadata/>";
        writeLayers();
        writePlotData(plotData);
        out_ << "\n</svg>\n";
        return out_.str();
    }

private:
    // Writes the value as it stands; a caller whose value may hold markup characters must escape
    // it first.
    void attribute(std::string_view name, std::string_view value)
    {
        out_ << ' ' << name << "=\"" << value << '"';
    }

    void writeRoot()
    {
        const std::string width = inches_(image_.width);
        const std::string height = inches_(image_.height);
        out_ << "<?xml";
        attribute("version", "1.0");
        attribute("encoding", "UTF-8");
        out_ << "?>\n<svg";
        attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
        attribute("xmlns:cc", "http://creativecommons.org/ns#");
        attribute("xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#");
        attribute("xmlns:svg", "http://www.w3.org/2000/svg");
        attribute("xmlns", "http://www.w3.org/2000/svg");
        attribute("xmlns:inkscape", "http://www.inkscape.org/namespaces/inkscape");
        attribute("xmlns:sodipodi", "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd");
        attribute("xmlns:vx", kPlotDataNamespace);
        attribute("version", "1.1");
        attribute("width", width + "in");
        attribute("height", height + "in");
        // The viewBox repeats the size in inches without a unit. One user unit is therefore one
        // inch, and the polylines can hold plain inch numbers.
        attribute("viewBox", "0 0 " + width + " " + height);
        out_ << ">\n";
    }

    // A group opens at every change of layer between consecutive shapes, so
    // layers split in the shape list give several groups with one label.
    void writeLayers()
    {
        bool layerOpen = false;
        int32_t openLayer = 0;
        for (const NSVGshape *shape = image_.shapes; shape; shape = shape->next) {
            // The flag is needed beside the id: a first shape in layer 0 would otherwise match the
            // initial openLayer and get no group.
            if (!layerOpen || shape->layerId != openLayer) {
                if (layerOpen)
                    out_ << "</g>";
                openLayerGroup(shape->layerId);
                layerOpen = true;
                openLayer = shape->layerId;
            }
            // Tested after the group was opened, so a layer with nothing but hidden shapes still
            // appears as an empty group.
            if ((shape->visible & 1) == 0)
                continue;
            for (const NSVGpath *path = shape->paths; path; path = path->next)
                writePolyline(*path);
        }
        if (layerOpen)
            out_ << "</g>";
    }

    // The id borrows the number of the next polyline without using it up: after two polylines the
    // group is "layer3" and the next polyline is "3".
    void openLayerGroup(int32_t layerId)
    {
        const std::string label = layerId < 0 ? kDigestRootLabel : nsvgGroupName(&image_, layerId);
        out_ << "<g";
        attribute("inkscape:groupmode", "layer");
        attribute("inkscape:label", escapeAttribute(label));
        attribute("id", "layer" + std::to_string(nextPolyline_));
        out_ << '>';
    }

    void writePolyline(const NSVGpath &path)
    {
        // One cubic needs 4 points; with fewer, flattenedPath would read past the array.
        if (path.npts < 4)
            return;
        const std::vector<CommandPoint> points = flattenedPath(path, options_);
        if (points.size() < 2)
            return;
        std::string text;
        for (const CommandPoint &point : points) {
            if (!text.empty())
                text += ' ';
            text += inches_(point.x);
            text += ',';
            text += inches_(point.y);
        }
        out_ << "<polyline";
        attribute("id", std::to_string(nextPolyline_));
        attribute("points", text);
        out_ << "/>";
        // Raised only after a polyline was written, so skipped paths leave no gap in the numbers.
        ++nextPolyline_;
    }

    // Unlike attribute, this escapes the value itself, so callers pass raw text.
    void plotAttribute(std::string_view name, std::string_view value)
    {
        out_ << "\n     " << name << "=\"" << escapeAttribute(value) << '"';
    }

    void plotAttribute(std::string_view name, int32_t value) { plotAttribute(name, std::to_string(value)); }

    // The vx prefix used here is bound to its namespace by writeRoot; the two must change
    // together.
    void writePlotData(const PlotData &data)
    {
        out_ << "\n  <vx:plotdata";
        plotAttribute("application", data.application);
        plotAttribute("auto_rot", data.autoRotate);
        plotAttribute("handling", data.handling);
        plotAttribute("hiding", data.hiding);
        plotAttribute("layer", data.layer);
        plotAttribute("model", data.model);
        plotAttribute("optim", data.optim);
        plotAttribute("pause_dist", data.pauseDist);
        plotAttribute("pause_ref", data.pauseRef);
        plotAttribute("pause_warn", data.pauseWarn);
        plotAttribute("plob_version", "1");
        plotAttribute("rand_seed", data.randSeed);
        plotAttribute("rand_start", data.randStart);
        plotAttribute("row", data.row);
        out_ << " />";
    }

    const NSVGimage &image_;
    const PlobOptions &options_;
    const InchText inches_;
    std::ostringstream out_;
    int nextPolyline_ = 1;
};

}  // namespace

std::string generatePlob(const NSVGimage &image, const PlobOptions &options, const PlotData &plotData)
{
    return PlobText(image, options).write(plotData);
}

}  // namespace rvsvgcore
