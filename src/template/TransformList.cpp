/*
 * Turns SVG transform text into a list of named operations and folds such a list into a full
 * matrix or into a scale and translation per axis. Both folds start from the identity and multiply
 * each next operation on the right, so the last one written meets a point first. The walk up to an
 * ancestor folds the other way and puts each parent's transform on the left. An operation that a
 * fold can't express empties the whole result, so no partial transform gets out.
 */
#include "template/TransformList.h"

#include "template/AsciiText.h"
#include "template/NumberText.h"

#include <cmath>
#include <cstring>

namespace rv::tmpl {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isListSeparator(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}

// The remainder is taken to the nearest multiple, so angles slightly below or above a turn both
// land near zero. NaN and infinite angles compare false.
bool isWholeTurn(double degrees)
{
    return std::fabs(std::remainder(degrees, 360.0)) < 1e-9;
}

// R × T: T applied to a point first.
AxisAlignedTransform thenInner(const AxisAlignedTransform &r, const AxisAlignedTransform &t)
{
    AxisAlignedTransform out;
    // With r as scale 2 and translate 10, and t as translate 3, this gives 10 + 2 × 3 = 16: the
    // outer scale stretches the inner offset.
    out.translateX = r.translateX + r.scaleX * t.translateX;
    out.translateY = r.translateY + r.scaleY * t.translateY;
    out.scaleX = r.scaleX * t.scaleX;
    out.scaleY = r.scaleY * t.scaleY;
    return out;
}

std::optional<AxisAlignedTransform> axisAlignedOp(const TransformOp &op)
{
    const std::size_t n = op.args.size();
    AxisAlignedTransform t;
    if (op.name == "translate" && (n == 1 || n == 2)) {
        t.translateX = op.args[0];
        t.translateY = n == 2 ? op.args[1] : 0.0;
        return t;
    }
    if (op.name == "scale" && (n == 1 || n == 2)) {
        t.scaleX = op.args[0];
        t.scaleY = n == 2 ? op.args[1] : op.args[0];
        return t;
    }
    if (op.name == "matrix" && n == 6) {
        // These two values mix the axes and must be exactly zero. A half turn written as matrix(-1
        // 0 0 -1 0 0) passes as two negative scales, while rotate(180) is refused below.
        if (op.args[1] != 0.0 || op.args[2] != 0.0)
            return std::nullopt;
        t.scaleX = op.args[0];
        t.scaleY = op.args[3];
        t.translateX = op.args[4];
        t.translateY = op.args[5];
        return t;
    }
    // A skew by a full turn has a zero tangent and a full rotation moves nothing about whatever
    // centre, so both become the identity.
    const bool turning = (op.name == "rotate" && (n == 1 || n == 3))
        || ((op.name == "skewX" || op.name == "skewY") && n == 1);
    if (turning && isWholeTurn(op.args[0]))
        return t;
    return std::nullopt;
}

std::optional<Affine> opMatrix(const TransformOp &op)
{
    const std::vector<double> &v = op.args;
    const std::size_t n = v.size();
    if (op.name == "translate" && (n == 1 || n == 2))
        return Affine::translate(v[0], n == 2 ? v[1] : 0.0);
    if (op.name == "scale" && (n == 1 || n == 2))
        return Affine::scale(v[0], n == 2 ? v[1] : v[0]);
    if (op.name == "matrix" && n == 6)
        return Affine {v[0], v[1], v[2], v[3], v[4], v[5]};
    if (op.name == "rotate" && (n == 1 || n == 3)) {
        const Affine turn = Affine::rotate(v[0]);
        if (n == 1)
            return turn;
        // As the product, which rounds unlike the closed form of Affine::rotate about a point.
        return Affine::translate(v[1], v[2]) * turn * Affine::translate(-v[1], -v[2]);
    }
    if (op.name == "skewX" && n == 1)
        return Affine::skewX(v[0]);
    if (op.name == "skewY" && n == 1)
        return Affine::skewY(v[0]);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<TransformOp>> parseTransformList(std::string_view text)
{
    std::vector<TransformOp> ops;
    std::size_t i = 0;
    for (;;) {
        // Separators may repeat, lead, trail or be absent: "scale(2)translate(1)" gives two
        // operations.
        while (i < text.size() && isListSeparator(text[i]))
            ++i;
        if (i == text.size())
            return ops;
        const std::size_t nameStart = i;
        while (i < text.size() && isAsciiLetter(text[i]))
            ++i;
        if (i == nameStart)
            return std::nullopt;
        TransformOp op;
        op.name = std::string(text.substr(nameStart, i - nameStart));
        while (i < text.size() && (text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == ' '))
            ++i;
        if (i == text.size() || text[i] != '(')
            return std::nullopt;
        const std::size_t close = text.find(')', i + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view argText = text.substr(i + 1, close - i - 1);
        op.args = parseNumberList(argText);
        // An empty list from text that isn't blank means bad numbers. "scale()" stays an operation
        // without arguments, which the folds then refuse by its count.
        if (op.args.empty() && !detail::trimBlanks(argText).empty())
            return std::nullopt;
        ops.push_back(std::move(op));
        i = close + 1;
    }
}

std::optional<Affine> composeTransformList(const std::vector<TransformOp> &ops)
{
    Affine m;
    for (const TransformOp &op : ops) {
        const std::optional<Affine> step = opMatrix(op);
        if (!step)
            return std::nullopt;
        m = m * *step;
    }
    return m;
}

std::optional<AxisAlignedTransform> parseAxisAlignedTransform(std::string_view text)
{
    if (text.empty())
        return AxisAlignedTransform {};
    const std::optional<std::vector<TransformOp>> ops = parseTransformList(text);
    if (!ops)
        return std::nullopt;
    AxisAlignedTransform r;
    for (const TransformOp &op : *ops) {
        const std::optional<AxisAlignedTransform> t = axisAlignedOp(op);
        if (!t)
            return std::nullopt;
        r = thenInner(r, *t);
    }
    return r;
}

std::optional<AxisAlignedTransform> axisAlignedTransformToAncestor(
    const pugi::xml_node &node, const pugi::xml_node &ancestor, bool includeNode)
{
    AxisAlignedTransform r;
    // Without includeNode the walk starts at the parent, so a node passed as its own ancestor is
    // never met and the result is empty.
    for (pugi::xml_node n = includeNode ? node : node.parent(); n; n = n.parent()) {
        // The two ends may have other names. In between, names are compared with their prefix, so
        // "svg:g" stops the walk.
        if (n != node && n != ancestor) {
            const bool passable = n.type() == pugi::node_element
                && (std::strcmp(n.name(), "g") == 0 || std::strcmp(n.name(), "a") == 0);
            if (!passable)
                return std::nullopt;
        }
        const std::optional<AxisAlignedTransform> t
            = parseAxisAlignedTransform(n.attribute("transform").value());
        if (!t)
            return std::nullopt;
        r = thenInner(*t, r);
        if (n == ancestor)
            return r;
    }
    return std::nullopt;
}

}  // namespace rv::tmpl
