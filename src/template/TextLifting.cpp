/*
 * Decides whether an SVG text can become a template text box and works out the box's rect in page
 * millimetres. liftText first rules out texts it can't carry over, then maps user units to the
 * page, resolves the inherited style from the root down, and looks for a frame rectangle. The
 * paragraphs come from liftParagraphs for the template's own boxes and from plainParagraphs for
 * other texts. Without a frame, plainTextRect estimates the rect from the anchor point, and it
 * must run last because it reads the paragraphs' alignment and font sizes.
 */
#include "template/TextLifting.h"

#include "template/ImportHelpers.h"
#include "template/Importer.h"
#include "template/Lengths.h"
#include "template/QuarterTurns.h"
#include "template/TransformList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rv::tmpl {

// The two strings must agree: "2" with "translate(30,40) rotate(180, 5, 8)" gives 2 turns, the
// translation 30, 40 and the pivot 5, 8, while "1" with the same transform gives none.
std::optional<BoxRotation> parseBoxRotation(std::string_view rotation, std::string_view transform)
{
    if (rotation.size() != 1 || rotation[0] < '1' || rotation[0] > '3')
        return std::nullopt;
    BoxRotation r;
    r.quarterTurns = rotation[0] - '0';
    const std::optional<std::vector<TransformOp>> ops = parseTransformList(transform);
    if (!ops || ops->size() != 2)
        return std::nullopt;
    const TransformOp &move = (*ops)[0];
    const TransformOp &turn = (*ops)[1];
    if (move.name != "translate" || move.args.empty() || move.args.size() > 2)
        return std::nullopt;
    // An exact comparison will do, since 90, 180 and 270 have exact double values.
    if (turn.name != "rotate" || turn.args.size() != 3 || turn.args[0] != 90.0 * r.quarterTurns)
        return std::nullopt;
    r.translateX = move.args[0];
    // In SVG a translate with one argument doesn't move in y.
    r.translateY = move.args.size() == 2 ? move.args[1] : 0.0;
    r.pivotX = turn.args[1];
    r.pivotY = turn.args[2];
    return r;
}

// The mere presence of class or rotate counts, even with an empty value.
bool blocksTextLift(const pugi::xml_node &node)
{
    return isElementNamed(node, "textPath") || node.attribute("class") || node.attribute("rotate");
}

namespace detail {

namespace {

// The digits after the prefix aren't tested here; validateTemplateModel refuses an id without
// them.
bool startsWithBoxPrefix(std::string_view id)
{
    return id.rfind("rv-tb-", 0) == 0;
}

// The id in "url(#id)", quotes and blanks around it allowed; "url(" exact.
std::string frameIdOf(std::string_view value)
{
    // For url("#rv-tb-3-bounds") the result is rv-tb-3-bounds. The result is empty when there is
    // no "url(" or no "#" right after the skipped characters.
    const std::size_t at = value.find("url(");
    if (at == std::string_view::npos)
        return {};
    std::size_t i = at + 4;
    const auto isSkip = [](char c) {
        return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '"' || c == '\'';
    };
    while (i < value.size() && isSkip(value[i]))
        ++i;
    if (i >= value.size() || value[i] != '#')
        return {};
    const std::size_t start = ++i;
    while (i < value.size() && !isSkip(value[i]) && value[i] != ')')
        ++i;
    return std::string(value.substr(start, i - start));
}

// Takes two opposite corners in any order, so a mirrored frame still gets a positive size: (30,
// 10) and (5, 40) give x 5, y 10, w 25, h 30.
RectMm spanOf(double x0, double y0, double x1, double y1)
{
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

}  // namespace

std::optional<TextCandidate> Importer::liftText(const pugi::xml_node &text) const
{
    // Rules of a style sheet aren't looked up when the style is resolved below, so a document that
    // has one keeps its texts out.
    if (m_hasStyleSheet)
        return std::nullopt;
    const pugi::xml_attribute idAttribute = text.attribute("id");
    if (idAttribute && m_hrefIds.count(idAttribute.value()))
        return std::nullopt;
    if (anyElementMatches(text, blocksTextLift))
        return std::nullopt;

    // A missing attribute reads as an empty string, so a text without an id is never an own box.
    const std::string_view id = idAttribute.value();
    const bool ownBox = m_isTemplate && startsWithBoxPrefix(id);
    std::optional<BoxRotation> rotation;
    // A rotation that is present but can't be read refuses the text; lifting it as unturned would
    // lose the turn.
    if (ownBox && text.attribute("data-rv-rotation")) {
        rotation = parseBoxRotation(
            text.attribute("data-rv-rotation").value(), text.attribute("transform").value());
        if (!rotation)
            return std::nullopt;
    }

    // A quarter turn isn't axis-aligned, so with a parsed rotation the text's own transform is
    // left out here and applied further down from its parsed parts.
    const std::optional<AxisAlignedTransform> a = axisAlignedTransformToAncestor(text, m_root, !rotation);
    if (!a)
        return std::nullopt;
    TextMapping mapping;
    // Folds two steps into one. With page scale 0.5, page offset 3, scale 2 and translation 10,
    // the result is scale 1 and offset 8; x = 4 gives 12 either way.
    mapping.scale = {m_pageScale.x * a->scaleX, m_pageScale.y * a->scaleY};
    mapping.offset
        = {m_pageScale.x * a->translateX + m_pageOffset.x, m_pageScale.y * a->translateY + m_pageOffset.y};
    const Vec2 &scale = mapping.scale;
    // Written as a negated test so that NaN is refused too. Both axes must have the same scale
    // because a span has a single font size.
    if (!(scale.x > 0.0) || !(scale.y > 0.0)
        || std::fabs(scale.x - scale.y) > std::max(scale.x, scale.y) * 1e-9)
        return std::nullopt;
    // From points through millimetres to user units, the reverse of what spanFont does, so a size
    // relative to the default comes out right in points.
    const double defaultSize = m_options.defaultFontSizePt / kPtPerMm / scale.y;

    // Collected from the text upwards and walked backwards below, so that parents are resolved
    // before their children.
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node n = text; n; n = n.parent()) {
        chain.push_back(n);
        if (n == m_root)
            break;
    }
    ResolvedTextStyle style;
    PropertyMap ownProperties;
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
        PropertyMap properties = readStyleProperties(*n);
        style = resolveFontStyle(style, *n, properties, defaultSize);
        // shape-inside is taken from the text element alone, not from its ancestors.
        if (*n == text)
            ownProperties = std::move(properties);
    }

    TextCandidate candidate;
    candidate.element = text;
    TextBox &box = candidate.box;
    bool framed = false;
    const std::optional<std::string> shape = styleValue(ownProperties, "shape-inside");
    // Lower case serves only the comparison with "none"; the frame id is read from the unchanged
    // value because ids are case-sensitive.
    std::string shapeLower = shape.value_or("");
    std::transform(shapeLower.begin(), shapeLower.end(), shapeLower.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (!shape || shapeLower == "none") {
        // A turned box needs its frame: the size and the expected pivot are derived from it.
        if (rotation)
            return std::nullopt;
    } else {
        const std::string frameId = frameIdOf(*shape);
        if (frameId.empty())
            return std::nullopt;
        const auto found = m_idIndex.find(frameId);
        if (found == m_idIndex.end() || !isElementNamed(found->second, "rect"))
            return std::nullopt;
        const pugi::xml_node frame = found->second;
        const std::optional<AxisAlignedTransform> r
            = parseAxisAlignedTransform(frame.attribute("transform").value());
        const std::optional<double> w = parseLengthPx(frame.attribute("width").value());
        const std::optional<double> h = parseLengthPx(frame.attribute("height").value());
        // Width and height must be readable, and zero is allowed. An x or y that can't be read
        // counts as 0.
        if (!r || !w || !h || *w < 0.0 || *h < 0.0)
            return std::nullopt;
        const std::optional<double> fx = parseLengthPx(frame.attribute("x").value());
        const std::optional<double> fy = parseLengthPx(frame.attribute("y").value());
        const double x = fx.value_or(0.0);
        const double y = fy.value_or(0.0);
        const auto toPage = [&](double px, double py) {
            return Vec2 {scale.x * px + mapping.offset.x, scale.y * py + mapping.offset.y};
        };
        if (!rotation) {
            // The frame's own transform comes first, then the text's mapping to the page. With a
            // horizontal scale of -1 and a translation of 100, x 10 and width 30 give the corners
            // 90 and 60, which spanOf puts in order.
            const Vec2 p0 = toPage(r->scaleX * x + r->translateX, r->scaleY * y + r->translateY);
            const Vec2 p1
                = toPage(r->scaleX * (x + *w) + r->translateX, r->scaleY * (y + *h) + r->translateY);
            box.rect = spanOf(p0.x, p0.y, p1.x, p1.y);
        } else {
            const bool identity
                = r->scaleX == 1.0 && r->scaleY == 1.0 && r->translateX == 0.0 && r->translateY == 0.0;
            if (!identity || x != 0.0 || y != 0.0)
                return std::nullopt;
            const int turns = rotation->quarterTurns;
            // The frame has the size of the unturned text, while the box's rect is the area
            // covered on the page. After an odd number of turns the sides swap: a 40 by 10 frame
            // covers 10 by 40.
            const double W = (turns & 1) ? *h : *w;
            const double H = (turns & 1) ? *w : *h;
            const PointMm pivot = quarterTurnPivot(turns, W, H);
            // The pivot was written with limited decimals, so it is compared with a tolerance:
            // 0.0002 for a frame whose longer side is 200.
            const double tol = std::max({*w, *h, 1.0}) * 1e-6;
            if (std::fabs(rotation->pivotX - pivot.x) > tol || std::fabs(rotation->pivotY - pivot.y) > tol)
                return std::nullopt;
            // The translation alone gives the covered area's corner; the rotation about the pivot
            // turns the text within that area.
            const Vec2 p0 = toPage(rotation->translateX, rotation->translateY);
            const Vec2 p1 = toPage(rotation->translateX + W, rotation->translateY + H);
            box.rect = spanOf(p0.x, p0.y, p1.x, p1.y);
            box.quarterTurns = turns;
        }
        candidate.frameShapeId = frameId;
        framed = true;
    }

    if (ownBox) {
        candidate.hasOwnId = true;
        box.id = std::string(id);
        // A missing attribute or any value other than "allow" means Shrink.
        box.overflow = std::strcmp(text.attribute("data-rv-overflow").value(), "allow") == 0
            ? Overflow::Allow
            : Overflow::Shrink;
        if (const pugi::xml_attribute pen = text.attribute("data-rv-pen"); pen && isHexColor(pen.value()))
            box.penColor = pen.value();
        box.paragraphs = liftParagraphs(text, style, scale.y, defaultSize);
    } else {
        box.paragraphs = plainParagraphs(text, style, scale.y, defaultSize, framed);
    }
    if (!framed)
        plainTextRect(text, mapping, box);
    return candidate;
}

void Importer::plainTextRect(const pugi::xml_node &text, const TextMapping &mapping, TextBox &box) const
{
    // Falls back from the text's own attribute to that of its first tspan child, then to 0.
    const auto anchor = [&text](const char *name) {
        if (const std::optional<double> v = firstListLength(text.attribute(name).value()))
            return *v;
        return firstListLength(text.child("tspan").attribute(name).value()).value_or(0.0);
    };
    const double X = mapping.scale.x * anchor("x") + mapping.offset.x;
    const double B = mapping.scale.y * anchor("y") + mapping.offset.y;

    double largestPt = 0.0;
    bool anySpan = false;
    for (const Paragraph &p : box.paragraphs) {
        for (const Span &s : p.spans) {
            largestPt = anySpan ? std::max(largestPt, s.fontSizePt) : s.fontSizePt;
            anySpan = true;
        }
    }
    // The largest font size in millimetres stands for the height of a line.
    const double h = (anySpan ? largestPt : m_options.defaultFontSizePt) / kPtPerMm;

    // Room from the anchor to each margin; negative when the anchor lies beyond that margin.
    const double right = m_page.widthMm - m_page.marginR - X;
    const double left = X - m_page.marginL;
    // Width to use when there is no room, at least 1 mm.
    const double m = std::max(1.0, h);
    const Align align = box.paragraphs.empty() ? Align::Left : box.paragraphs.front().align;
    RectMm &rect = box.rect;
    if (align == Align::Center) {
        // The nearer margin limits both halves. On a 210 mm page with 20 mm margins and the anchor
        // at 80, right is 110 and left 60, so the rect starts at 20 and is 120 wide.
        const double u = std::min(right, left);
        if (2.0 * u > 0.0) {
            rect.x = X - u;
            rect.w = 2.0 * u;
        } else {
            rect.w = m;
            rect.x = X - 0.5 * m;
        }
    } else if (align == Align::Right) {
        if (left > 0.0) {
            rect.x = m_page.marginL;
            rect.w = left;
        } else {
            rect.w = m;
            rect.x = X - m;
        }
    } else {
        rect.x = X;
        rect.w = right > 0.0 ? right : m;
    }
    // The anchor's y is the baseline, so the top is one font size above it. Three paragraphs at 4
    // mm with the baseline at 50 give y 46 and height 15; a text without paragraphs still gets one
    // line.
    rect.y = B - h;
    rect.h = static_cast<double>(std::max<std::size_t>(box.paragraphs.size(), 1)) * h * 1.25;
}

}  // namespace detail
}  // namespace rv::tmpl
