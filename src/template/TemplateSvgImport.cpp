/*
 * Converts an SVG document into a template model by lifting texts and object groups out of the
 * parsed tree as items and building the background once they are gone. importTemplateSvg parses
 * and limits the nesting depth; Importer::run then works on that tree in a fixed order. It
 * measures the page, indexes ids, lifts objects and then texts, settles their ids and removes the
 * lifted nodes. The candidates hold handles into the tree, so whatever needs a node must run
 * before its removal. A requested placement is applied near the end, ahead of the dropping of
 * invalid items.
 */
#include "template/TemplateSvgImport.h"

#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/SvgTextUtils.h"
#include "template/ImportHelpers.h"
#include "template/Importer.h"
#include "template/ItemIds.h"
#include "template/Lengths.h"
#include "template/MarkupSanitizer.h"
#include "template/NumberText.h"
#include "template/TemplateValidation.h"
#include "template/TransformList.h"
#include "template/ValueEncodings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace rv::tmpl {

namespace detail {

namespace {

constexpr double kMmPerPx = 25.4 / 96.0;
constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
// Whitespace-only text nodes are kept, as a blank between two text runs may matter.
// isBlankOrIgnorable skips them where they do not.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// The count of exactly two attributes matters: a group that also has a transform or an id is not
// taken for the wrapper, since unwrapping would lose that attribute.
bool isPageClipWrapper(const pugi::xml_node &node)
{
    if (!isElementNamed(node, "g"))
        return false;
    int count = 0;
    for (const pugi::xml_attribute &a : node.attributes()) {
        (void)a;
        ++count;
    }
    return count == 2 && std::strcmp(node.attribute("data-rv-page-clip").value(), "1") == 0
        && std::strcmp(node.attribute("clip-path").value(), "url(#rv-page-clip)") == 0;
}

// Dissolves wrappers into the root so that code looking at its direct children, such as the
// background search in run, finds the real content. The scan restarts after each removal, which
// also catches a wrapper inside another; every restart has removed one, so the loop ends.
void unwrapPageClip(pugi::xml_node root)
{
    bool removedWrapper = false;
    for (pugi::xml_node c = root.first_child(); c;) {
        if (!isPageClipWrapper(c)) {
            c = c.next_sibling();
            continue;
        }
        while (pugi::xml_node inner = c.first_child())
            root.insert_move_before(inner, c);
        root.remove_child(c);
        removedWrapper = true;
        c = root.first_child();
    }
    if (!removedWrapper)
        return;
    for (pugi::xml_node defs = root.child("defs"); defs; defs = defs.next_sibling("defs")) {
        for (pugi::xml_node clip = defs.child("clipPath"); clip;) {
            // The successor is fetched first, because remove_child destroys the clip. Without a
            // dissolved wrapper this part is not reached, and the clip stays.
            const pugi::xml_node next = clip.next_sibling("clipPath");
            if (std::strcmp(clip.attribute("id").value(), "rv-page-clip") == 0
                && std::strcmp(clip.attribute("data-rv-page-clip").value(), "1") == 0)
                defs.remove_child(clip);
            clip = next;
        }
    }
}

// Pre-order over the elements below the node, the node itself excluded.
template <typename Visit> void forEachElementBelow(const pugi::xml_node &node, Visit visit)
{
    // Children are pushed last to first so that the first is popped next: a with children b and c,
    // then d, is visited as a, b, c, d. The children of n are read after visit(n), so visit must
    // not remove n.
    std::vector<pugi::xml_node> pending;
    for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
        pending.push_back(c);
    while (!pending.empty()) {
        const pugi::xml_node n = pending.back();
        pending.pop_back();
        if (n.type() != pugi::node_element)
            continue;
        visit(n);
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            pending.push_back(c);
    }
}

bool isAncestorOrSelf(const pugi::xml_node &ancestor, pugi::xml_node node)
{
    for (; node; node = node.parent())
        if (node == ancestor)
            return true;
    return false;
}

std::string printRaw(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

bool isBlankOrIgnorable(const pugi::xml_node &node)
{
    switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return trimWhitespace(node.value()).empty();
    case pugi::node_comment:
    case pugi::node_pi:
        return true;
    default:
        return false;
    }
}

// Bounds of the four mapped corners, so a quarter turn swaps the sides: 10 by 4 at the origin
// under (x, y) to (-y, x) gives x -4, y 0, w 4, h 10. The first corner seeds the limits; starting
// from 0 would pull the origin into the result.
RectMm mappedBounds(const RectMm &r, const Affine &m)
{
    const double xs[4] = {r.x, r.x + r.w, r.x, r.x + r.w};
    const double ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = m.apply(xs[i], ys[i]);
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

ImportResult failure(std::string error)
{
    ImportResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

Importer::Importer(pugi::xml_document &document, const ImportOptions &options)
    : m_document(document)
    , m_root(document.document_element())
    , m_options(options)
{ }

void Importer::run(ImportResult &result)
{
    if (!m_root || m_root.type() != pugi::node_element || std::strcmp(m_root.name(), "svg") != 0) {
        result = failure("document root is not <svg>");
        return;
    }

    const std::vector<double> viewBox = parseNumberList(m_root.attribute("viewBox").value());
    const bool viewBoxUsable = viewBox.size() == 4 && viewBox[2] > 0.0 && viewBox[3] > 0.0;
    // Each side falls back by itself: with viewBox "0 0 960 480" and no width, the width is 960 *
    // 25.4 / 96 = 254 mm, while a given height still counts. Zero and negative lengths are treated
    // as missing.
    const auto sideMm = [&](const char *name, int viewBoxIndex) -> std::optional<double> {
        const std::optional<double> px = parseLengthPx(m_root.attribute(name).value());
        if (px && *px > 0.0)
            return *px * kMmPerPx;
        if (viewBoxUsable)
            return viewBox[viewBoxIndex] * kMmPerPx;
        return std::nullopt;
    };
    const std::optional<double> widthMm = sideMm("width", 2);
    const std::optional<double> heightMm = sideMm("height", 3);
    if (!widthMm || !heightMm) {
        result = failure("SVG has no usable width/height or viewBox");
        return;
    }
    m_page.widthMm = *widthMm;
    m_page.heightMm = *heightMm;
    // The viewport is passed in millimetres, so the scale and offset lead straight from root user
    // units to page millimetres. On a 100 by 50 mm page, viewBox "0 0 200 100" makes one unit 0.5
    // mm. Without a usable viewBox both members keep their initial values.
    if (viewBoxUsable) {
        const rvsvgcore::ViewBoxTransform t
            = rvsvgcore::viewBoxTransform(m_root.attribute("preserveAspectRatio").value(), viewBox[0],
                viewBox[1], viewBox[2], viewBox[3], *widthMm, *heightMm);
        m_pageScale = {t.scaleX, t.scaleY};
        m_pageOffset = {t.translateX, t.translateY};
    }

    // Order is left, top, right, bottom. Negative values and NaN become 0, as both fail v > 0.0; a
    // list of another length is ignored.
    const std::vector<double> margins = parseNumberList(m_root.attribute("data-rv-margins").value());
    if (margins.size() == 4) {
        const auto positive = [](double v) { return v > 0.0 ? v : 0.0; };
        m_page.marginL = positive(margins[0]);
        m_page.marginT = positive(margins[1]);
        m_page.marginR = positive(margins[2]);
        m_page.marginB = positive(margins[3]);
    }

    // Unwrapping must come before the ids are indexed and objects sought, since it moves nodes and
    // deletes clip paths whose handles would otherwise be stored.
    m_isTemplate = std::strcmp(m_root.attribute("data-rv-template").value(), "1") == 0;
    if (m_isTemplate)
        unwrapPageClip(m_root);

    indexIds();
    collectHrefIds();
    m_hasStyleSheet = !m_isTemplate && anyElementMatches(m_root, isNonEmptyStyleElement);

    TemplateModel &model = result.model;
    model = TemplateModel {};
    model.docId = m_options.docId;
    model.page = m_page;
    if (m_isTemplate) {
        if (const pugi::xml_attribute source = m_root.attribute("data-rv-source"))
            model.sourcePlatform = source.value();
        // The first marked direct child wins. It must be known before lifting, because
        // isInsideBackground keeps its content from becoming items.
        for (pugi::xml_node c = m_root.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element
                && std::strcmp(c.attribute("data-rv-background").value(), "1") == 0) {
                m_backgroundGroup = c;
                break;
            }
        }
    }

    // Objects go first: collectTextBoxes skips texts inside a lifted object, so in the other order
    // the same text could end up both in a box and in an object.
    liftObject(m_root);
    collectTextBoxes(m_root);

    TemplateModel scratch;
    assignTextBoxIds(scratch);
    assignObjectIds(scratch);

    std::vector<std::string> liftedIds;
    removeLiftedNodes(liftedIds);
    result.droppedObjectCount = static_cast<int>(m_droppedObjectNodes.size());
    result.reassignedIdCount = m_reassignedIdCount;

    for (const TextCandidate &t : m_texts)
        model.boxes.push_back(t.box);
    for (const ObjectCandidate &o : m_objects)
        model.objects.push_back(o.object);

    double placementScale = 1.0;
    int placementTurns = 0;
    bool applyPlacementToModel = false;
    // Takes effect when both page and placement are given. A placement that does not break down
    // into a scale and quarter turns is flagged as refused, and the import goes on with the SVG's
    // own page.
    if (m_options.page && m_options.placement) {
        if (rv::base::decomposeQuarterTurnScale(*m_options.placement, &placementScale, &placementTurns)) {
            applyPlacementToModel = true;
            m_placementNotIdentity = !m_options.placement->isIdentity(kIdentityPlacement);
        } else {
            result.placementRefused = true;
        }
    }

    buildBackground(model, m_isTemplate ? std::vector<std::string> {} : liftedIds);
    if (model.background) {
        pugi::xml_document background;
        const std::string &bytes = model.background->svgBytes;
        if (background.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto))
            result.backgroundTextCount = countBackgroundTexts(background);
    }

    // Placement precedes the dropping, so items are judged by their final rectangles, font sizes
    // and page.
    if (applyPlacementToModel)
        applyPlacement(model, placementScale, placementTurns);
    dropInvalidItems(result);

    // Needed on top of the item checks, which see one item at a time and neither the background
    // nor clashes between items.
    const ValidationResult verdict = validateTemplateModel(model);
    result.ok = verdict.ok;
    if (!verdict.ok)
        result.error = verdict.message;
}

void Importer::indexIds()
{
    forEachElementBelow(m_root, [this](const pugi::xml_node &n) {
        if (const pugi::xml_attribute id = n.attribute("id"))
            m_idIndex.emplace(id.value(), n);
    });
}

void Importer::collectHrefIds()
{
    forEachElementBelow(m_root, [this](const pugi::xml_node &n) {
        for (const char *name : {"href", "xlink:href"}) {
            const std::string_view v = trimWhitespace(n.attribute(name).value());
            if (v.size() > 1 && v.front() == '#')
                m_hrefIds.emplace(v.substr(1));
        }
    });
}

bool Importer::isInsideBackground(const pugi::xml_node &node) const
{
    return m_backgroundGroup && isAncestorOrSelf(m_backgroundGroup, node);
}

bool Importer::isInsideAnyObject(const pugi::xml_node &node) const
{
    return std::any_of(m_objects.begin(), m_objects.end(),
        [&](const ObjectCandidate &o) { return isAncestorOrSelf(o.group, node); });
}

// A lifted group is not searched further, so an object inside an object stays part of its markup.
// A group that cannot be lifted is searched like another element, and its children get their own
// chance.
void Importer::liftObject(const pugi::xml_node &node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || isInsideBackground(c))
            continue;
        std::optional<ObjectCandidate> candidate;
        if (std::strcmp(c.name(), "g") == 0) {
            if (m_isTemplate && std::strcmp(c.attribute("data-rv-object").value(), "svg") == 0)
                candidate = liftTemplateObject(c);
            else if (c.parent() == m_root)
                candidate = liftPlainObject(c);
        }
        if (candidate)
            m_objects.push_back(std::move(*candidate));
        else
            liftObject(c);
    }
}

std::optional<ObjectCandidate> Importer::liftTemplateObject(const pugi::xml_node &group) const
{
    const std::vector<double> native = parseNumberList(group.attribute("data-rv-native").value());
    if (native.size() != 2 || !(native[0] > 0.0) || !(native[1] > 0.0))
        return std::nullopt;
    ObjectCandidate candidate;
    candidate.group = group;
    SvgObject &object = candidate.object;
    object.nativeW = native[0];
    object.nativeH = native[1];
    object.id = group.attribute("id").value();
    candidate.hasOwnId = !object.id.empty();
    // The mask brings other counts into 0 to 3: 5 becomes 1 and -1 becomes 3.
    object.quarterTurns = group.attribute("data-rv-quarter-turns").as_int(0) & 3;
    if (const pugi::xml_attribute pen = group.attribute("data-rv-one-pen"); pen && isHexColor(pen.value()))
        object.onePenColor = pen.value();

    const std::vector<double> rect = parseNumberList(group.attribute("data-rv-rect").value());
    // A usable data-rv-rect is taken as page millimetres, with no scaling. Otherwise the rectangle
    // is worked out from the group's own translate and scale, then the transform of its ancestors
    // and the page.
    if (rect.size() == 4 && rect[2] >= 0.0 && rect[3] >= 0.0) {
        object.rect = {rect[0], rect[1], rect[2], rect[3]};
    } else {
        const std::optional<AxisAlignedTransform> a = axisAlignedTransformToAncestor(group, m_root, false);
        const std::optional<std::vector<TransformOp>> ops
            = parseTransformList(group.attribute("transform").value());
        if (!a || !ops)
            return std::nullopt;
        Vec2 translate;
        Vec2 scale {1.0, 1.0};
        // The last translate and the last scale in the list win, and other operations are passed
        // over. One argument means y 0 for translate but the same factor on both axes for scale.
        for (const TransformOp &op : *ops) {
            if (op.name == "translate" && !op.args.empty())
                translate = {op.args[0], op.args.size() > 1 ? op.args[1] : 0.0};
            else if (op.name == "scale" && !op.args.empty())
                scale = {op.args[0], op.args.size() > 1 ? op.args[1] : op.args[0]};
        }
        // An odd number of turns swaps the sides: native 200 by 100 with one turn and a scale of
        // 0.5 is 50 wide and 100 high before the ancestor and page factors.
        const bool odd = (object.quarterTurns & 1) != 0;
        object.rect.x = m_pageScale.x * (a->scaleX * translate.x + a->translateX) + m_pageOffset.x;
        object.rect.y = m_pageScale.y * (a->scaleY * translate.y + a->translateY) + m_pageOffset.y;
        object.rect.w = (odd ? object.nativeH : object.nativeW) * scale.x * a->scaleX * m_pageScale.x;
        object.rect.h = (odd ? object.nativeW : object.nativeH) * scale.y * a->scaleY * m_pageScale.y;
    }

    std::optional<std::string> markup;
    if (const pugi::xml_attribute source = group.attribute("data-rv-source-markup"))
        markup = base64Decode(source.value());
    if (!markup) {
        markup.emplace();
        for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling())
            *markup += printRaw(c);
    }
    object.markup = std::move(*markup);
    candidate.needsSanitizing = true;
    return candidate;
}

std::optional<ObjectCandidate> Importer::liftPlainObject(const pugi::xml_node &group) const
{
    // Blank text, comments and processing instructions aside, the group must hold exactly one svg
    // element; a second one or other content refuses it, as lifting would lose that content.
    pugi::xml_node nested;
    for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling()) {
        if (isBlankOrIgnorable(c))
            continue;
        if (!isElementNamed(c, "svg") || nested)
            return std::nullopt;
        nested = c;
    }
    if (!nested || !nested.attribute("viewBox") || !nested.attribute("width") || !nested.attribute("height"))
        return std::nullopt;
    const std::optional<AxisAlignedTransform> a = axisAlignedTransformToAncestor(group, m_root, true);
    if (!a)
        return std::nullopt;
    // Millimetres per unit inside the group. Requiring both above 0 refuses mirrored groups, and
    // NaN.
    const Vec2 k {a->scaleX * m_pageScale.x, a->scaleY * m_pageScale.y};
    if (!(k.x > 0.0) || !(k.y > 0.0))
        return std::nullopt;
    const double x = parseLengthPx(nested.attribute("x").value()).value_or(0.0);
    const double y = parseLengthPx(nested.attribute("y").value()).value_or(0.0);
    const std::optional<double> w = lengthToMm(nested.attribute("width").value(), k.x);
    const std::optional<double> h = lengthToMm(nested.attribute("height").value(), k.y);
    if (!w || !h)
        return std::nullopt;
    ObjectCandidate candidate;
    candidate.group = group;
    candidate.nestedSvg = nested;
    // The nested x is scaled by group and page, the translation by the page alone: k 0.5, x 20,
    // page scale 0.5, translation 10 and offset 0 give 10 + 5 = 15 mm. The object itself is made
    // later, in assignObjectIds.
    candidate.viewport.x = k.x * x + m_pageScale.x * a->translateX + m_pageOffset.x;
    candidate.viewport.y = k.y * y + m_pageScale.y * a->translateY + m_pageOffset.y;
    candidate.viewport.w = *w;
    candidate.viewport.h = *h;
    candidate.preserveAspectRatio = nested.attribute("preserveAspectRatio").value();
    return candidate;
}

void Importer::collectTextBoxes(const pugi::xml_node &node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(c.name(), "text") != 0) {
            collectTextBoxes(c);
            continue;
        }
        if (isInsideBackground(c) || isInsideAnyObject(c))
            continue;
        if (std::optional<TextCandidate> candidate = liftText(c))
            m_texts.push_back(std::move(*candidate));
    }
}

// Two passes, so that ids kept from the file are all claimed before new ones are made. With
// "rv-tb-2" twice, the first box keeps it; the second gets a new id and counts as reassigned. A
// text without an id gets one uncounted.
void Importer::assignTextBoxIds(TemplateModel &scratch)
{
    std::set<std::string> taken;
    for (TextCandidate &t : m_texts) {
        if (!t.hasOwnId)
            continue;
        if (textBoxIdNumber(t.box.id) && taken.insert(t.box.id).second) {
            scratch.boxes.push_back(t.box);
            continue;
        }
        t.hasOwnId = false;
        t.idNeedsPrefix = true;
        ++m_reassignedIdCount;
    }
    for (TextCandidate &t : m_texts) {
        if (t.hasOwnId)
            continue;
        t.box.id = t.idNeedsPrefix ? uniqueIdWithPrefix(kTextBoxIdPrefix, taken) : nextTextBoxId(scratch);
        taken.insert(t.box.id);
        scratch.boxes.push_back(t.box);
    }
}

// Same two passes as for text boxes, but the second also builds plain objects and sanitizes
// template ones, so m_objects can shrink here.
void Importer::assignObjectIds(TemplateModel &scratch)
{
    std::set<std::string> taken;
    for (ObjectCandidate &o : m_objects) {
        if (!o.hasOwnId)
            continue;
        if (objectIdNumber(o.object.id) && taken.insert(o.object.id).second) {
            scratch.objects.push_back(o.object);
            continue;
        }
        o.hasOwnId = false;
        o.idNeedsPrefix = true;
        ++m_reassignedIdCount;
    }
    std::vector<ObjectCandidate> kept;
    for (ObjectCandidate &o : m_objects) {
        if (!o.hasOwnId && o.nestedSvg) {
            // The nested svg is printed as a document of its own, so it needs the namespaces it
            // inherited: without the root's xmlns:xlink, for example, an xlink:href inside would
            // have an unbound prefix.
            pugi::xml_document copy;
            pugi::xml_node svg = copy.append_copy(o.nestedSvg);
            if (!svg.attribute("xmlns"))
                svg.prepend_attribute("xmlns") = kSvgNamespace;
            for (const pugi::xml_attribute &a : m_root.attributes()) {
                if (std::strncmp(a.name(), "xmlns:", 6) == 0 && !svg.attribute(a.name()))
                    svg.append_attribute(a.name()) = a.value();
            }
            const std::optional<SvgObject> made = makeObjectFromMarkup(scratch, printRaw(copy), RectMm {});
            // Skipped without an entry in m_droppedObjectNodes, so its group stays in the tree
            // instead of being removed.
            if (!made)
                continue;
            o.object = *made;
            o.object.quarterTurns = 0;
            o.object.onePenColor.reset();
            // Fits the native size into the viewport: 100 by 50 in a 40 by 40 mm viewport under
            // xMidYMid meet scales by 0.4 and gives a 40 by 20 rectangle, 10 mm below the top.
            const rvsvgcore::ViewBoxTransform fit = rvsvgcore::viewBoxTransform(
                o.preserveAspectRatio, 0.0, 0.0, made->nativeW, made->nativeH, o.viewport.w, o.viewport.h);
            o.object.rect = {o.viewport.x + fit.translateX, o.viewport.y + fit.translateY,
                made->nativeW * fit.scaleX, made->nativeH * fit.scaleY};
            taken.insert(o.object.id);
            scratch.objects.push_back(o.object);
        } else if (!o.hasOwnId) {
            o.object.id
                = o.idNeedsPrefix ? uniqueIdWithPrefix(kObjectIdPrefix, taken) : nextObjectId(scratch);
            taken.insert(o.object.id);
            scratch.objects.push_back(o.object);
        }
        if (o.needsSanitizing) {
            // Needs the final id, so it runs after the assignment above. A refused object is noted
            // for removal, which takes its group out of the tree before the background is built.
            const SanitizeResult clean = sanitizeComposedObject(o.object.markup, o.object.id,
                o.object.nativeW, o.object.nativeH, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
            if (clean.status != SanitizeStatus::Ok) {
                m_droppedObjectNodes.push_back(o.group);
                continue;
            }
            o.object.markup = clean.markup;
        }
        kept.push_back(std::move(o));
    }
    m_objects = std::move(kept);
}

void Importer::removeLiftedNodes(std::vector<std::string> &liftedIds)
{
    std::vector<std::string> frameIds;
    std::vector<pugi::xml_node> frames;
    // Frames are looked up while the tree is whole. One that lies in a lifted or dropped node is
    // skipped, because it disappears with that node and removing it again would use a dead handle.
    // Texts sharing a frame list it once.
    for (const TextCandidate &t : m_texts) {
        if (t.frameShapeId.empty())
            continue;
        const auto found = m_idIndex.find(t.frameShapeId);
        if (found == m_idIndex.end())
            continue;
        const pugi::xml_node frame = found->second;
        const auto inside = [&frame](const pugi::xml_node &n) { return isAncestorOrSelf(n, frame); };
        const bool kept = std::any_of(m_objects.begin(), m_objects.end(),
                              [&](const ObjectCandidate &o) { return inside(o.group); })
            || std::any_of(m_droppedObjectNodes.begin(), m_droppedObjectNodes.end(), inside)
            || std::any_of(
                m_texts.begin(), m_texts.end(), [&](const TextCandidate &c) { return inside(c.element); });
        if (kept || std::find(frameIds.begin(), frameIds.end(), t.frameShapeId) != frameIds.end())
            continue;
        frameIds.push_back(t.frameShapeId);
        frames.push_back(frame);
    }

    const auto noteId = [&liftedIds](const pugi::xml_node &n) {
        if (const pugi::xml_attribute id = n.attribute("id"))
            liftedIds.emplace_back(id.value());
    };
    for (const TextCandidate &t : m_texts) {
        noteId(t.element);
        t.element.parent().remove_child(t.element);
    }
    for (const ObjectCandidate &o : m_objects) {
        noteId(o.group);
        if (o.nestedSvg)
            noteId(o.nestedSvg);
        o.group.parent().remove_child(o.group);
    }
    for (const pugi::xml_node &n : m_droppedObjectNodes)
        n.parent().remove_child(n);

    // Collected after the removals, so a reference from a lifted text no longer holds its frame. A
    // frame that something else still points to stays.
    const std::set<std::string> referenced = collectReferencedIds(m_root);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (referenced.count(frameIds[i]))
            continue;
        frames[i].parent().remove_child(frames[i]);
        liftedIds.push_back(frameIds[i]);
    }
}

// Call it with both page and placement set, as they are dereferenced unchecked; run makes sure of
// that. scale and quarterTurns are the parts of that same placement.
void Importer::applyPlacement(TemplateModel &model, double scale, int quarterTurns) const
{
    const Affine &placement = *m_options.placement;
    model.page = *m_options.page;
    if (model.background)
        model.background->placement = placement * model.background->placement;
    for (TextBox &box : model.boxes) {
        box.rect = mappedBounds(box.rect, placement);
        // 3 turns plus 2 make 5, masked to 1. Font sizes need the scale as well, since the mapped
        // rectangle alone would leave the text at its old size.
        box.quarterTurns = (box.quarterTurns + quarterTurns) & 3;
        for (Paragraph &p : box.paragraphs)
            for (Span &s : p.spans)
                s.fontSizePt *= scale;
    }
    for (SvgObject &object : model.objects) {
        object.rect = mappedBounds(object.rect, placement);
        object.quarterTurns = (object.quarterTurns + quarterTurns) & 3;
    }
}

void Importer::dropInvalidItems(ImportResult &result)
{
    TemplateModel &model = result.model;
    // Judges an item in a model with nothing else but the page, so one bad item is dropped and
    // counted instead of failing the whole import. fill stores a copy, which leaves the item
    // intact for the move that follows.
    const auto validAlone = [&model](auto fill) {
        TemplateModel alone;
        alone.page = model.page;
        fill(alone);
        return validateTemplateModel(alone).ok;
    };
    std::vector<TextBox> boxes;
    for (TextBox &box : model.boxes) {
        if (validAlone([&box](TemplateModel &m) { m.boxes.push_back(box); }))
            boxes.push_back(std::move(box));
        else
            ++result.droppedBoxCount;
    }
    model.boxes = std::move(boxes);
    std::vector<SvgObject> objects;
    for (SvgObject &object : model.objects) {
        if (validAlone([&object](TemplateModel &m) { m.objects.push_back(object); }))
            objects.push_back(std::move(object));
        else
            ++result.droppedObjectCount;
    }
    model.objects = std::move(objects);
}

}  // namespace detail

ImportResult importTemplateSvg(std::string_view svgText, const ImportOptions &options)
{
    std::string text
        = options.rootSizeInPoints ? rvsvgcore::markRootSizeAsPoints(svgText) : std::string(svgText);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed
        = document.load_buffer(text.data(), text.size(), detail::kParseOptions, pugi::encoding_auto);
    if (!parsed)
        return detail::failure("SVG parse error: " + std::string(parsed.description()) + " at offset "
            + std::to_string(parsed.offset));
    // Checked before the importer exists, because liftObject and collectTextBoxes recurse with the
    // nesting and would otherwise use stack without bound.
    if (maxNodeDepth(document) > static_cast<std::uint64_t>(kMaxImportDepth))
        return detail::failure("SVG element nesting is deeper than " + std::to_string(kMaxImportDepth));
    ImportResult result;
    detail::Importer importer(document, options);
    importer.run(result);
    return result;
}

}  // namespace rv::tmpl
