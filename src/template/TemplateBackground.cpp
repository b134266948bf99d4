// What an import does not lift stays as the template's background.

#include "gcodecore/svg/SvgIdPrefixing.h"
#include "template/DrawableContent.h"
#include "template/ImportHelpers.h"
#include "template/Importer.h"
#include "template/NumberText.h"
#include "template/TransformList.h"
#include "template/ValueEncodings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace rv::tmpl {

// The keep set is tested first because a renamed id still has its prefix: without it "rv-tb-7-bg",
// stored by an earlier import, would become "rv-tb-7-bg-bg". The page clip is matched as a whole
// name, so its renamed form isn't matched again.
std::string backgroundIdRename(const std::string &id, const std::set<std::string> &keep)
{
    if (keep.count(id))
        return id;
    if (id.rfind("rv-tb-", 0) == 0 || id.rfind("rv-obj-", 0) == 0 || id == "rv-page-clip")
        return id + "-bg";
    return id;
}

namespace detail {

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";

// The classic locale keeps the decimal point whatever the global locale is; a decimal comma would
// break the transform's argument list.
std::string formatWrapperNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(12);
    out << value;
    return out.str();
}

// The transform that undoes the background group's own transform for the
// root's other content, so it stays where it was drawn.
std::string inverseTransformText(const Affine &m)
{
    const std::optional<Affine> inverse = rv::base::inverse(m);
    if (!inverse || m.isIdentity(kIdentityPlacement))
        return {};
    // Transforms in a list apply from right to left, so the translation is undone before the
    // scale. For a = 2 and e = 10 the group draws x = 10 at 30, and this text takes 30 back to (30
    // - 10) / 2 = 10.
    if (m.b == 0.0 && m.c == 0.0)
        return "scale(" + formatWrapperNumber(1.0 / m.a) + "," + formatWrapperNumber(1.0 / m.d)
            + ") translate(" + formatWrapperNumber(-m.e) + "," + formatWrapperNumber(-m.f) + ")";
    return "matrix(" + formatMatrix(*inverse) + ")";
}

// Decides which children of the template's root are carried into the background beside the group.
// Text, comments, prefixed elements and descriptive elements stay out, and defs counts only when
// it has an element inside.
bool isLeftOver(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_element || std::strchr(node.name(), ':'))
        return false;
    const std::string_view name = node.name();
    if (name == "desc" || name == "title" || name == "metadata")
        return false;
    return name != "defs" || hasElementChild(node);
}

// The background group's placement and the transform inside it.
void readGroupPlacement(const pugi::xml_node &group, Affine &placement, std::optional<Affine> &inner)
{
    const std::string_view p = group.attribute("data-rv-bg-placement").value();
    const std::string_view t = group.attribute("transform").value();
    // The stored placement is believed only if it parses, is built of quarter turns and scale, can
    // be inverted, and leaves an axis-aligned remainder when taken out of the group's transform.
    // If one of these fails, the placement becomes the identity and only an axis-aligned group
    // transform is used.
    if (!p.empty()) {
        const std::optional<Affine> given = parseMatrix(p);
        const std::optional<std::vector<TransformOp>> ops = parseTransformList(t);
        const std::optional<Affine> groupMatrix = ops ? composeTransformList(*ops) : std::nullopt;
        if (given && groupMatrix && rv::base::decomposeQuarterTurnScale(*given)) {
            if (const std::optional<Affine> inverse = rv::base::inverse(*given)) {
                const Affine r = *inverse * *groupMatrix;
                // The tolerance grows with the remainder's scale but never falls below 1e-9: a
                // scale of 1000 allows 1e-6 of skew.
                const double tol = std::max({std::fabs(r.a), std::fabs(r.d), 1.0}) * 1e-9;
                if (std::fabs(r.b) <= tol && std::fabs(r.c) <= tol) {
                    placement = *given;
                    inner = *groupMatrix;
                    return;
                }
            }
        }
    }
    // An inner value left empty means that no transform could be read; the left-over content is
    // then copied without a correcting one.
    placement = Affine {};
    inner.reset();
    if (const std::optional<AxisAlignedTransform> a = parseAxisAlignedTransform(t))
        inner = Affine {a->scaleX, 0.0, 0.0, a->scaleY, a->translateX, a->translateY};
}

}  // namespace

// Builds the background in a document of its own, so m_root is never changed. For a template, the
// background group's children move up to a new svg root and the remaining content follows in a
// wrapper; for another drawing the whole root is copied. Both ways then share the emptiness test,
// the id renaming and the printing. The lifted ids passed in come first, followed by those stored
// on the group.
void Importer::buildBackground(TemplateModel &model, std::vector<std::string> liftedIds) const
{
    pugi::xml_document document;
    Affine placement;
    std::map<std::string, std::string> renamed;

    if (m_isTemplate) {
        pugi::xml_node root = document.append_child("svg");
        root.append_attribute("xmlns") = kSvgNamespace;
        std::optional<Affine> inner = Affine {};
        if (m_backgroundGroup) {
            const pugi::xml_node &g = m_backgroundGroup;
            for (const auto &[from, to] :
                {std::pair {"data-rv-bg-width", "width"}, std::pair {"data-rv-bg-height", "height"},
                    std::pair {"data-rv-bg-viewbox", "viewBox"}}) {
                if (const pugi::xml_attribute a = g.attribute(from))
                    root.append_attribute(to) = a.value();
            }
            // The size attributes were set first and win over the stored list, and a name already
            // present is skipped because append_attribute would add a second attribute of that
            // name.
            if (const auto pairs = decodePairList(g.attribute("data-rv-bg-attrs").value())) {
                for (const NamedValue &pair : *pairs) {
                    const std::string &name = pair.first;
                    if (name == "xmlns" || name == "width" || name == "height" || name == "viewBox"
                        || root.attribute(name.c_str()))
                        continue;
                    root.append_attribute(name.c_str()) = pair.second.c_str();
                }
            }
            std::istringstream lifted(g.attribute("data-rv-lifted").value());
            for (std::string token; lifted >> token;)
                liftedIds.push_back(token);
            if (const auto pairs = decodePairList(g.attribute("data-rv-renamed").value()))
                for (const NamedValue &pair : *pairs)
                    renamed[pair.first] = pair.second;
            for (pugi::xml_node c = g.first_child(); c; c = c.next_sibling())
                root.append_copy(c);
            // The children were copied without the group's transform, so the root now has the
            // group's inner coordinates. The inner transform is needed below to bring the
            // left-over content into them.
            readGroupPlacement(g, placement, inner);
        } else {
            for (const char *name : {"width", "height", "viewBox"})
                if (const pugi::xml_attribute a = m_root.attribute(name))
                    root.append_attribute(name) = a.value();
        }
        pugi::xml_node wrapper;
        for (pugi::xml_node c = m_root.first_child(); c; c = c.next_sibling()) {
            if (c == m_backgroundGroup || !isLeftOver(c))
                continue;
            // The wrapper is created at the first left-over node, so a template without such
            // content gets no empty g. Being last, it is drawn above the group's content, whatever
            // the order in m_root.
            if (!wrapper) {
                wrapper = root.append_child("g");
                const std::string transform = inner ? inverseTransformText(*inner) : std::string {};
                if (!transform.empty())
                    wrapper.append_attribute("transform") = transform.c_str();
            }
            wrapper.append_copy(c);
        }
    } else {
        pugi::xml_node root = document.append_copy(m_root);
        if (!root.attribute("xmlns"))
            root.prepend_attribute("xmlns") = kSvgNamespace;
        // Each attribute found is moved to the front, so the reversed list ends as xmlns, width,
        // height, viewBox. The value is copied to a string first because removing the attribute
        // invalidates it.
        for (const char *name : {"viewBox", "height", "width", "xmlns"}) {
            if (const pugi::xml_attribute a = root.attribute(name)) {
                const std::string value = a.value();
                root.remove_attribute(a);
                root.prepend_attribute(name) = value.c_str();
            }
        }
    }

    pugi::xml_node root = document.document_element();
    // An empty drawing is still stored when its placement matters, as the placement would
    // otherwise be lost; in the other case model.background is left untouched.
    if (!hasDrawableContent(root) && placement.isIdentity(kIdentityPlacement) && !m_placementNotIdentity)
        return;
    // The targets of earlier renames are protected, so importing a saved template again doesn't
    // lengthen its ids.
    std::set<std::string> keep;
    for (const auto &[from, to] : renamed)
        keep.insert(to);
    const rvsvgcore::IdMap changed
        = rvsvgcore::renameIds(root, [&keep](const std::string &id) { return backgroundIdRename(id, keep); });
    // New renames join the stored ones, and a new entry replaces a stored one for the same source
    // id.
    for (const auto &[from, to] : changed)
        renamed[from] = to;

    std::ostringstream out;
    document.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    model.background = Background {out.str(), std::move(liftedIds), std::move(renamed), placement};
}

}  // namespace detail
}  // namespace rv::tmpl
