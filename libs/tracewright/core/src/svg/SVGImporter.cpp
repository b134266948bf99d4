/*
 * Turns exported SVG text back into stroked paths, a title and a page size by matching raw text,
 * without an XML parser. import_from_string checks the root, namespace and version, reads the
 * metadata and then runs ElementWalk over the same text; a refusal sets an error code and ends the
 * import. The walk jumps between group starts, path starts and group ends with one NextMarker for
 * each, and keeps a stack of Style values, so a path can fall back on what its enclosing groups
 * set. Paths outside a group are passed over, and paths whose data yields no segments are dropped.
 */
#include "tracewright/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/NumberText.h"
#include "svg/PathDataReader.h"
#include "svg/SvgText.h"
#include "tracewright/path/Path.h"

// The importer scans text by hand instead of with std::regex (which recurses
// per character and overflows the stack on long values); each scan gives the
// same first match as the dialect's expression would.
namespace tracewright {

namespace {

constexpr std::string_view kRoot = "<svg";
constexpr std::string_view kVersionName = "rivvel:version=";
constexpr std::string_view kGroupStart = "<g";
constexpr std::string_view kPathStart = "<path";
constexpr std::string_view kGroupEnd = "</g>";
constexpr std::string_view kInherit = "inherit";

// The stroke settings in force inside a group. The initial values, opaque black at width 0.3, hold
// until a group or the path gives its own.
struct Style
{
    bool has_stroke = false;
    Color stroke {0, 0, 0, 255};
    bool has_stroke_width = false;
    double stroke_width = 0.3;
    bool has_stroke_opacity = false;
    double stroke_opacity = 1.0;
};

using AttributeMap = std::unordered_map<std::string, std::string>;

// The first `opening` followed by a run of accepted characters (at least
// `minimum` of them) and then `closing`: the group of an expression such as
// opening([^"]+)closing.
template <typename Accept>
std::optional<std::string> firstDelimited(const std::string &text, std::string_view opening, Accept accept,
    size_t minimum, std::string_view closing)
{
    // A candidate that fails does not end the search: with a minimum of 1, an empty viewBox value
    // is passed over and a later one can still match.
    for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
        const size_t begin = at + opening.size();
        size_t end = begin;
        while (end < text.size() && accept(text[end]))
            ++end;
        // The run may reach the end of the text; end then equals its size, which compare accepts,
        // and the missing closing simply fails to match.
        if (end - begin >= minimum && text.compare(end, closing.size(), closing) == 0)
            return text.substr(begin, end - begin);
    }
    return std::nullopt;
}

bool notQuote(char c)
{
    return c != '"';
}

std::optional<double> readNumber(const std::string &text)
{
    return rv::base::tryParseDouble(text);
}

// "…mm" loses its unit; other units are read as plain numbers.
std::optional<double> parse_dimension(const std::string &text)
{
    // The length test asks for at least one character before the unit and keeps size minus 2 from
    // wrapping round to npos, which rfind returns when there is no mm. 210mm is read as 210.
    if (text.size() >= 3 && text.rfind("mm") == text.size() - 2)
        return readNumber(text.substr(0, text.size() - 2));
    return readNumber(text);
}

// An opacity of 0.5 gives 127.5, which rounds to 128.
uint8_t opacityByte(double opacity)
{
    // Opacities outside 0..1 saturate instead of wrapping around.
    return static_cast<uint8_t>(std::clamp(std::round(opacity * 255.0), 0.0, 255.0));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A character that is no hex digit counts as zero instead of rejecting the colour, so #1G0000
    // has a red of 16.
    return 0;
}

// "#RRGGBB" only; anything else is opaque black.
Color parse_hex_color(const std::string &text, double opacity)
{
    if (text.size() != 7 || text[0] != '#')
        return {0, 0, 0, 255};
    const auto byteAt
        = [&text](size_t i) { return static_cast<uint8_t>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])); };
    // #FF8000 at opacity 0.5 becomes 255, 128, 0 with alpha 128.
    return {byteAt(1), byteAt(3), byteAt(5), opacityByte(opacity)};
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '-';
}

// name="value" pairs, left to right, names of letters, ':' and '-' only;
// a later name replaces an earlier one.
AttributeMap parse_attributes(std::string_view tag)
{
    AttributeMap attributes;
    size_t at = 0;
    while (at < tag.size()) {
        if (!isNameChar(tag[at])) {
            ++at;
            continue;
        }
        size_t nameEnd = at;
        while (nameEnd < tag.size() && isNameChar(tag[nameEnd]))
            ++nameEnd;
        // The element's own name lands here, since no equals sign and quote follow it, and so do
        // attributes in single quotes or with a space before the equals sign.
        if (tag.compare(nameEnd, 2, "=\"") != 0) {
            at = nameEnd;
            continue;
        }
        const size_t valueEnd = tag.find('"', nameEnd + 2);
        if (valueEnd == std::string_view::npos)
            break;  // no later attribute can close either
        attributes[std::string(tag.substr(at, nameEnd - at))]
            = std::string(tag.substr(nameEnd + 2, valueEnd - nameEnd - 2));
        // Going on after the closing quote keeps words inside a value from being taken for names.
        at = valueEnd + 1;
    }
    return attributes;
}

// The attribute's value when present and not "inherit".
const std::string *ownValue(const AttributeMap &attributes, const std::string &name)
{
    const auto found = attributes.find(name);
    // Absent and inherit look the same to callers, which then keep the outer value. The returned
    // pointer refers into the map and lasts only as long as the entry does.
    if (found == attributes.end() || found->second == kInherit)
        return nullptr;
    return &found->second;
}

// A number that cannot be parsed is treated like a missing one, so the outer value stays in force.
std::optional<double> ownNumber(const AttributeMap &attributes, const std::string &name)
{
    const std::string *value = ownValue(attributes, name);
    return value ? readNumber(*value) : std::nullopt;
}

// Starts from a full copy of the outer style and overrides what the tag sets, so popping the stack
// is enough to restore the outer settings.
Style groupStyle(const Style &inherited, const AttributeMap &attributes)
{
    Style style = inherited;
    if (const std::string *stroke = ownValue(attributes, "stroke")) {
        // Opacity is tracked as a separate number, so the colour is parsed as opaque here and
        // pathOf works out the final alpha.
        style.stroke = parse_hex_color(*stroke, 1.0);
        style.has_stroke = true;
    }
    if (const auto width = ownNumber(attributes, "stroke-width")) {
        style.stroke_width = *width;
        style.has_stroke_width = true;
    }
    if (const auto opacity = ownNumber(attributes, "stroke-opacity")) {
        style.stroke_opacity = *opacity;
        style.has_stroke_opacity = true;
    }
    return style;
}

// A path element's own stroke over its group's; nothing without drawable data.
std::optional<Path> pathOf(const AttributeMap &attributes, const Style &style)
{
    // The nearest opacity wins and is not multiplied with outer ones: a path of 0.8 in a group of
    // 0.5 gets 0.8.
    const double opacity = ownNumber(attributes, "stroke-opacity").value_or(style.stroke_opacity);
    Path path;
    if (const std::string *stroke = ownValue(attributes, "stroke"))
        path.color = parse_hex_color(*stroke, opacity);
    else
        path.color = {style.stroke.r, style.stroke.g, style.stroke.b, opacityByte(opacity)};
    path.stroke_width = ownNumber(attributes, "stroke-width").value_or(style.stroke_width);
    const auto data = attributes.find("d");
    if (data == attributes.end() || data->second.empty())
        return std::nullopt;
    path.segments = parse_path_data(data->second);
    if (path.segments.empty())
        return std::nullopt;
    return path;
}

// The next occurrence of a marker at or after a position, found once and
// reused until the walk passes it, so the walk stays linear.
class NextMarker
{
public:
    NextMarker(const std::string &text, std::string_view marker)
        : text_(text)
        , marker_(marker)
    { }

    // Positions must not decrease between calls. After a step back, the remembered hit could lie
    // beyond a marker that the caller has yet to see.
    size_t at_or_after(size_t position)
    {
        // A failed search is final: npos is kept, so a marker that no longer occurs does not cost
        // a scan to the end on each call.
        if (!searched_ || (found_ != std::string::npos && found_ < position)) {
            found_ = text_.find(marker_, position);
            searched_ = true;
        }
        return found_;
    }

private:
    // Held by reference, so the text must outlive the marker and stay unchanged.
    const std::string &text_;
    std::string_view marker_;
    size_t found_ = std::string::npos;
    bool searched_ = false;
};

// Complete also covers a walk cut short by an unclosed start tag; TooDeep is the one outcome that
// import_from_string refuses.
enum class WalkEnd {
    Complete,
    TooDeep,
};

// Groups and their paths in document order, depth first, with an explicit
// stack of group styles instead of recursion. A start tag without ">" ends
// the walk and keeps what was read.
class ElementWalk
{
public:
    explicit ElementWalk(const std::string &text)
        : text_(text)
        , nextGroup_(text, kGroupStart)
        , nextPath_(text, kPathStart)
        , nextEnd_(text, kGroupEnd)
    { }

    // The outer loop finds a group while none is open, and the inner loop follows the text until
    // that group's stack is empty again. Position only moves forward, as NextMarker needs.
    WalkEnd run()
    {
        // Each outermost group starts from these defaults, so nothing carries over from one to the
        // next.
        const Style root;
        size_t position = 0;
        while (true) {
            const size_t group = nextGroup_.at_or_after(position);
            if (group == std::string::npos)
                return WalkEnd::Complete;
            position = group;
            std::vector<Style> open;
            if (!openGroup(position, root, open))
                return WalkEnd::Complete;
            while (!open.empty() && position < text_.size()) {
                const size_t g = nextGroup_.at_or_after(position);
                const size_t p = nextPath_.at_or_after(position);
                const size_t e = nextEnd_.at_or_after(position);
                // npos is the largest size_t, so a marker that is not found loses to one that is.
                const size_t first = std::min({g, p, e});
                // Groups are still open but no marker is left; the outer loop then finds no
                // further group and ends as Complete.
                if (first == std::string::npos)
                    break;
                if (first == e) {
                    position = e + kGroupEnd.size();
                    open.pop_back();
                } else if (first == g) {
                    // Tested before the push, so a group at exactly the maximum depth is accepted
                    // and the next one inside it is refused.
                    if (open.size() >= size_t(SVGImporter::kMaxGroupDepth))
                        return WalkEnd::TooDeep;
                    position = g;
                    if (!openGroup(position, open.back(), open))
                        return WalkEnd::Complete;
                } else if (!readPath(position = p, open.back())) {
                    return WalkEnd::Complete;
                }
            }
        }
    }

    std::vector<Path> paths;

private:
    // The start tag through its ">", or nothing when it never closes.
    std::optional<std::string_view> startTag(size_t position) const
    {
        const size_t close = text_.find('>', position);
        if (close == std::string::npos)
            return std::nullopt;
        return std::string_view(text_).substr(position, close + 1 - position);
    }

    // Leaves position and stack untouched on failure; on success position is just past the tag,
    // ready for the next search.
    bool openGroup(size_t &position, const Style &inherited, std::vector<Style> &open)
    {
        const auto tag = startTag(position);
        if (!tag)
            return false;
        // The inherited style may be the last element of this same vector. groupStyle finishes its
        // copy before push_back can move the elements, so the reference is not used after that.
        open.push_back(groupStyle(inherited, parse_attributes(*tag)));
        position += tag->size();
        return true;
    }

    // False means just an unclosed tag. A path without drawable data is skipped and the walk goes
    // on.
    bool readPath(size_t &position, const Style &style)
    {
        const auto tag = startTag(position);
        if (!tag)
            return false;
        if (std::optional<Path> path = pathOf(parse_attributes(*tag), style))
            paths.push_back(std::move(*path));
        position += tag->size();
        return true;
    }

    // Declared before the markers and shared with them by reference; the string must live as long
    // as the walk.
    const std::string &text_;
    NextMarker nextGroup_;
    NextMarker nextPath_;
    NextMarker nextEnd_;
};

// Width and height from the view box's four numbers, else from the size
// attributes; 210 × 297 when neither gives both.
void readSize(const std::string &text, DocumentMetadata &metadata)
{
    // Commas are not accepted, so a view box of 0,0,210,297 does not match and the size attributes
    // are used.
    const auto viewBoxChar
        = [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-'; };
    if (const auto viewBox = firstDelimited(text, "viewBox=\"", viewBoxChar, 1, "\"")) {
        std::istringstream numbers(*viewBox);
        // Fixes the decimal point as a dot, whatever global locale the host program has set.
        numbers.imbue(std::locale::classic());
        double x = 0, y = 0, width = 0, height = 0;
        // The origin is read only to reach the last two numbers, which are taken as millimetres.
        // With fewer than four numbers the size attributes get their turn.
        if (numbers >> x >> y >> width >> height) {
            metadata.width_mm = width;
            metadata.height_mm = height;
            return;
        }
    }
    const auto width = firstDelimited(text, "width=\"", notQuote, 1, "\"");
    if (!width)
        return;
    const auto height = firstDelimited(text, "height=\"", notQuote, 1, "\"");
    if (!height)
        return;
    const auto widthMm = parse_dimension(*width);
    const auto heightMm = parse_dimension(*height);
    // Both or neither: one unreadable value leaves both defaults, so a read side is not paired
    // with a default one.
    if (widthMm && heightMm) {
        metadata.width_mm = *widthMm;
        metadata.height_mm = *heightMm;
    }
}

void refuse(SVGImportResult &result, int32_t code, std::string message)
{
    result.error_code = code;
    result.error_message = std::move(message);
}

}  // namespace

SVGImportResult SVGImporter::import_from_string(
    const std::string &svg_text, const std::string &expected_version, bool skip_version_check) const
{
    SVGImportResult result;
    if (svg_text.size() < 4 || svg_text.find(kRoot) == std::string::npos) {
        refuse(result, 1, "Invalid SVG format.");
        return result;
    }
    const std::string declaration
        = "xmlns:rivvel=\"" + svg::namespace_uri(svg::kImporterNamespacePath) + "\"";
    if (svg_text.find(declaration) == std::string::npos || svg_text.find(kVersionName) == std::string::npos) {
        refuse(result, 2, "Missing Rivvel namespace (only engine-exported SVGs supported).");
        return result;
    }
    const auto version = firstDelimited(svg_text, "rivvel:version=\"", notQuote, 1, "\"");
    // Compares exact text, so 1.0 and 1.0.0 differ. The test applies only when the caller expects
    // a version and the text holds a non-empty one in double quotes.
    if (!skip_version_check && !expected_version.empty() && version && *version != expected_version) {
        refuse(result, 5, "Version mismatch.");
        return result;
    }

    DocumentMetadata metadata;
    metadata.title = "Imported";
    readSize(svg_text, metadata);
    // A minimum of 0 lets an empty title element match, and its empty text then replaces the
    // default.
    if (const auto title = firstDelimited(
            svg_text, "<title>", [](char c) { return c != '<'; }, 0, "</title>"))
        metadata.title = *title;
    // Stored before the walk, so a result refused with code 3 or 4 still carries the title and
    // size.
    result.metadata = metadata;

    ElementWalk walk(svg_text);
    // Paths gathered before the limit was hit stay in the walk and are not handed over, so this
    // refusal returns none.
    if (walk.run() == WalkEnd::TooDeep) {
        refuse(result, 3, "SVG group nesting is deeper than 256 levels.");
        return result;
    }
    if (walk.paths.empty()) {
        refuse(result, 4, "The SVG contained no drawable paths.");
        return result;
    }
    result.paths.reserve(walk.paths.size());
    for (const Path &path : walk.paths)
        result.paths.push_back(PathEntity::from_path(path));
    return result;
}

}  // namespace tracewright
