/*
 * Walks an SVG tree, numbers its text blocks and hands each one, with its characters and layout
 * box, to a callback. traverse resets the per-run state and maps the root to inches, then visits
 * either all children or, through walkSelected, just the requested ids. visit descends into groups
 * while accumulating transform, style, visibility and font size, and passes blocks to visitBlock,
 * which fills shared members such as text and chars. Elements to delete are only collected in
 * removals, so the tree isn't changed under the walk. All this state lives in members, so one
 * traverser can't run two walks at once.
 */
#include "text_engine/DocumentTraverser.h"

#include "Lengths.h"
#include "RestoreOnExit.h"
#include "StyleValues.h"
#include "Transform.h"
#include "Visibility.h"
#include "base/NumberText.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/Utf8Text.h"
#include "text_engine/WordBreaks.h"

#include <cmath>
#include <exception>

namespace text_engine {

using detail::RestoreOnExit;

namespace {

// The element's own transform; one that can't be read counts as identity.
Matrix ownTransform(const Element &element)
{
    const std::string text = element.get("transform");
    if (text.empty())
        return {};
    try {
        return parseTransform(text);
    } catch (const std::exception &) {
        return {};
    }
}

// A missing or malformed number reads as 0, unlike the flow rectangle's values in visitBlock,
// which throw.
double numberAttribute(const Element &element, const char *name)
{
    return rv::base::tryParseDouble(element.get(name)).value_or(0.0);
}

// The range from tab to carriage return covers the five ASCII control blanks. An empty string
// counts as blank; a no-break space doesn't, as its UTF-8 bytes lie outside the test.
bool isBlank(const std::string &text)
{
    for (const char c : text) {
        if (!(c == ' ' || (c >= '\t' && c <= '\r')))
            return false;
    }
    return true;
}

// Every non-empty id of the subtree, the top included.
void collectIds(const Element &top, std::unordered_set<std::string> &ids)
{
    // An explicit stack replaces recursion. The visiting order is of no account because the ids
    // end up in a set.
    std::vector<Element> stack {top};
    while (!stack.empty()) {
        const Element element = std::move(stack.back());
        stack.pop_back();
        if (std::string id = element.get("id"); !id.empty())
            ids.insert(std::move(id));
        for (Element &child : element.children())
            stack.push_back(std::move(child));
    }
}

}  // namespace

TextLayoutConfig PendingBlock::defaultConfig()
{
    TextLayoutConfig config;
    config.width = 100.0;
    config.height = 100.0;
    config.stroke_scale = 1.0;
    config.overflow = OverflowHide;
    return config;
}

// The registry is kept by address, so it must outlive the traverser.
DocumentTraverser::DocumentTraverser(const RenderSettings &settings, FontRegistry &registry)
    : settings(settings)
    , registry(&registry)
{ }

// The document and the callback are also kept by address and must stay alive for as long as the
// walk uses them. Counters, flags and the font cache are reset here, so one traverser can serve
// several documents in turn.
void DocumentTraverser::traverse(Document &doc, const BlockCallback &callback)
{
    document = &doc;
    callback_ = &callback;
    removals.clear();
    font_ids.clear();
    unreportable_ids.clear();
    id_counter = 0;
    skipped_complex_positioning = false;
    skipped_text_on_path = false;
    skipped_use_limit = false;
    hid_overflowing_text = false;
    skipped_embedded_objects = false;
    copied_elements = 0;
    walk_depth_ = 0;

    const Element root = doc.root();
    if (!root.is_valid())
        return;
    document_ids.clear();
    collectIds(root, document_ids);

    // A root without a readable size is taken as 8 by 10 inches.
    const double width = parseLengthInches(root.get("width")).value_or(8.0);
    const double height = parseLengthInches(root.get("height")).value_or(10.0);
    const ViewBoxMapping mapping
        = parsePreserveAspectRatio(root.get("viewBox"), root.get("preserveAspectRatio"), width, height);
    // One factor stands for both axes: sx 0.01 and sy 0.03 give 0.02.
    unit_scale = (mapping.sx + mapping.sy) / 2.0;
    doc_width_in = width;
    doc_height_in = height;
    // Composed in the same outer-times-inner order as in visit, so the translation acts in viewBox
    // units, before the scale.
    const Matrix rootMatrix
        = Matrix::scale(mapping.sx, mapping.sy) * Matrix::translate(mapping.tx, mapping.ty);
    const Style rootStyle;

    ordinal = 0;
    counting = false;
    use_block_counts.clear();
    counting_uses.clear();
    use_depth = 0;
    expanding_uses.clear();
    use_has_text.clear();
    checking_uses.clear();
    generated_ids.clear();
    selected_ordinals.clear();

    if (settings.target_ids.empty()) {
        for (const Element &child : root.children())
            visit(child, rootMatrix, {}, rootStyle, 16.0);
        return;
    }
    walkSelected(root, rootMatrix, rootStyle);
}

// Works in two passes so that a selected block keeps the ordinal a full walk would give it. With
// blocks a, b and c and only c selected, the counting pass records 2 for c, and the second pass
// lays it out as number 2, not 0.
void DocumentTraverser::walkSelected(const Element &root, const Matrix &rootMatrix, const Style &rootStyle)
{
    // An id listed twice is walked once, at its first place: walking it
    // again would lay the element out twice and list it twice for removal.
    std::vector<std::string> ids;
    for (const std::string &id : settings.target_ids) {
        // -1 marks an id that the counting pass hasn't met. emplace refuses a repeated id, which
        // is how duplicates drop out while the first-seen order is kept.
        if (selected_ordinals.emplace(id, -1).second)
            ids.push_back(id);
    }
    counting = true;
    for (const Element &child : root.children())
        visit(child, rootMatrix, {}, rootStyle, 16.0);
    counting = false;
    // The first number past those of the counting pass, for selected elements that the pass never
    // reached, such as ones inside defs.
    std::int64_t next = ordinal;

    for (const std::string &id : ids) {
        const std::optional<Element> found = document->find_by_id(id);
        if (!found)
            continue;
        const std::int64_t met = selected_ordinals[id];
        ordinal = met != -1 ? met : next;
        // visit adds the element's own transform, style and font size itself, so it is given what
        // surrounds the element.
        const Matrix matrix = cumulativeTransform(*found, rootMatrix);
        const Style style = ancestorStyle(*found, rootStyle);
        const double size = inheritedFontSize(*found, 16.0);
        // The walk starts at the element and never passes through its ancestors, so their
        // underlines are counted here. The element's own is added by visit, and the guard resets
        // the depth before the next id.
        RestoreOnExit<std::int32_t> underline(underline_depth);
        for (Element up = found->parent(); up.is_valid(); up = up.parent()) {
            if (hasUnderline(parseNodeStyle(up)))
                ++underline_depth;
        }
        // Visibility starts as visible and not as the value the ancestors would have handed down.
        visit(*found, matrix, "visible", style, size);
        // Only unreached elements use up new numbers. If counting ended at 3 and such a group
        // holds two blocks, they become 3 and 4, and the next unreached element starts at 5.
        if (met == -1)
            next = ordinal;
    }
}

void DocumentTraverser::visit(const Element &element, const Matrix &parentMatrix,
    const std::string &visibility, const Style &parentStyle, double fontSize)
{
    if (!element.is_valid())
        return;
    // Stores the number that the next block will get, so a group takes the ordinal of its first
    // block. The -1 test keeps the first meeting. This comes before the hiding checks, so hidden
    // elements are recorded as well.
    if (counting) {
        const std::string id = element.get("id");
        if (!id.empty()) {
            if (const auto it = selected_ordinals.find(id); it != selected_ordinals.end() && it->second == -1)
                it->second = ordinal;
        }
    }
    const bool group = hasTag(element, "g");
    const bool use = hasTag(element, "use");
    const bool block = hasTag(element, "text") || hasTag(element, "flowRoot");
    // Other containers aren't entered, so text under defs or a nested svg isn't reached by this
    // descent.
    if (!group && !use && !block)
        return;

    const HidingState hiding = hidingState(element, visibility);
    if (hiding.level == HidingLevel::NotRendered)
        return;
    // An invisible group is still entered, because a descendant may set its visibility back to
    // visible. An element that isn't rendered at all can't be revived that way and ends its branch
    // above.
    if (hiding.level == HidingLevel::Invisible && !group)
        return;

    const Style own = parseNodeStyle(element);
    // The guards undo the depth changes on every return below, so siblings start from the same
    // counts.
    RestoreOnExit<std::int32_t> underline(underline_depth);
    if (hasUnderline(own))
        ++underline_depth;
    const double size = resolveFontSize(own, fontSize);
    const Matrix matrix = parentMatrix * ownTransform(element);
    RestoreOnExit<std::size_t> depth(walk_depth_);
    ++walk_depth_;

    if (group) {
        // Skipped groups return before their blocks are numbered, so those blocks use no ordinals.
        // The '%' rule holds for layers only: a layer labelled "%notes" is skipped, a plain group
        // with that label is walked.
        const std::string label = namespacedAttribute(element, "inkscape", "label");
        if (label == "strokefont")
            return;
        if (namespacedAttribute(element, "inkscape", "groupmode") == "layer" && label.rfind('%', 0) == 0)
            return;
        const Style style = cascadeStyle(parentStyle, own, true);
        for (const Element &child : element.children())
            visit(child, matrix, hiding.visibility, style, size);
        return;
    }
    if (use) {
        // Receives the matrix both without and with the element's own transform, and the inherited
        // font size in place of the resolved one.
        visitUse(element, parentMatrix, matrix, hiding.visibility, parentStyle, fontSize);
        return;
    }
    visitBlock(element, matrix, own, parentStyle, fontSize, size);
}

// Must run before the parse functions, which build up these members; leftovers from the previous
// block would otherwise run into this one. The font cache is left alone because it holds for the
// whole walk.
void DocumentTraverser::startBlock()
{
    text.clear();
    chars.clear();
    source_index.clear();
    source_count.clear();
    missing_family.clear();
    source_pos = 0;
    line_count = 0;
    line_offset = 0.0;
    baseline_shift = 0.0;
}

void DocumentTraverser::visitBlock(const Element &element, const Matrix &matrix, const Style &own,
    const Style &parentStyle, double inheritedSize, double fontSize)
{
    // Any non-empty value opts the block out. It returns before the ordinal is taken, so ignoring
    // a block shifts the numbers of those after it.
    if (!element.get("strokefont-ignore").empty())
        return;
    // Taken before the counting check, so the counting pass and the layout pass number blocks
    // alike.
    const std::int64_t blockOrdinal = ordinal++;
    if (counting)
        return;

    // The callback gets the element's own transform only; the accumulated matrix goes into the
    // stroke scale.
    const Matrix transform = ownTransform(element);
    const Style style = cascadeStyle(parentStyle, own, true);
    const double x = numberAttribute(element, "x");
    const double y = numberAttribute(element, "y");
    startBlock();

    Box box;
    box.x = x;
    box.y = y;
    TextHandling handling = PointText;
    std::uint8_t anchor = 0;
    if (hasTag(element, "flowRoot")) {
        // Without a region or rectangle the box keeps its default size and the element's x and y.
        if (const Element region = element.first_child("flowRegion"); region.is_valid()) {
            if (const Element rect = region.first_child("rect"); rect.is_valid()) {
                // No number here throws out of the walk; that is the caller's error to show.
                if (const std::string v = rect.get("width"); !v.empty())
                    box.width = rv::base::stod(v);
                if (const std::string v = rect.get("height"); !v.empty())
                    box.height = rv::base::stod(v);
                if (const std::string v = rect.get("x"); !v.empty())
                    box.x = rv::base::stod(v);
                if (const std::string v = rect.get("y"); !v.empty())
                    box.y = rv::base::stod(v);
            }
        }
        parseFlowRoot(element, style, fontSize);
        handling = FlowRegion;
        anchor = style.textAlign ? alignmentCode(*style.textAlign) : 0;
    } else if (settings.reflow_svg2 && own.shapeInside && svg2Box(own, x, y, box)) {
        parseSvg2FlowText(element, style, fontSize);
        handling = ShapeInside;
        anchor = style.textAlign ? alignmentCode(*style.textAlign) : 0;
    } else {
        // Point text is also the fallback when svg2Box refuses the shape, so the whole box is set
        // again and nothing written there survives. Alignment then comes from textAnchor, where
        // the two flowed forms use textAlign.
        box = Box {100.0, 100.0, x, y};
        parseText(element, style, 0, x, y, inheritedSize);
        anchor = style.textAnchor ? alignmentCode(*style.textAnchor) : 0;
    }

    // Only flow-on mode skips words. A false result means the start word lies beyond this block,
    // so there is nothing to lay out.
    if (settings.overflow == OverflowFlowOn && !skipStartWords(element))
        return;

    // Averages the lengths of the two transformed axes. A scale of 2 by 4 gives 3, and a pure
    // rotation gives 1.
    const double strokeScale = (std::hypot(matrix.a, matrix.b) + std::hypot(matrix.c, matrix.d)) * 0.5;

    TextLayoutConfig config;
    config.ordinal = blockOrdinal;
    config.text = text;
    config.width = box.width;
    config.height = box.height;
    config.x = box.x;
    config.y = box.y;
    config.anchor = anchor;
    config.stroke_scale = strokeScale;
    config.overflow = overflowFromAttribute(element, settings.overflow);
    config.enable_defects = settings.enable_defects;
    config.family = missing_family;

    // A blank block never reaches the callback. When metrics are wanted, its geometry is left in
    // pending: with no characters at all, font and line height come from the style, otherwise the
    // whitespace characters go along in the config. It is queued for removal like any other block.
    if (isBlank(text)) {
        if (settings.report_metrics) {
            pending = PendingBlock {};
            pending.flowed = handling != PointText;
            pending.handling = handling;
            pending.x = box.x;
            pending.y = box.y;
            pending.width = box.width;
            pending.transform = transform;
            if (chars.empty()) {
                pending.font = registry->loadedFont(style.fontFamily.value_or("sans-serif"));
                pending.font_size = fontSize;
                pending.line_height = lineHeightFactor(style.lineHeight.value_or("1.25"), fontSize);
                pending.anchor = alignmentCode(style.textAlign.value_or("start"));
            } else {
                config.chars = chars;
                config.source_index = source_index;
                config.source_count = source_count;
                pending.config = std::move(config);
            }
        }
        if (element_hook)
            element_hook(element);
        if (!settings.preserve_text)
            removals.push_back(element);
        return;
    }

    // Moved out because the block is finished; startBlock clears these members before they are
    // used again.
    config.chars = std::move(chars);
    if (settings.report_metrics) {
        config.source_index = std::move(source_index);
        config.source_count = std::move(source_count);
    }
    (*callback_)(config, handling, element, transform, strokeScale);
    if (!settings.preserve_text)
        removals.push_back(element);
}

// Drops the words that precede start_word and returns false when the block has none left.
// word_total is set in either case. With start_word 2, "one two three" loses its first 8 code
// points and starts at "three".
bool DocumentTraverser::skipStartWords(const Element &element)
{
    const std::u32string codePoints = decodeUtf8(text);
    std::size_t skip = 0;
    word_total = countWordsUpTo(codePoints, settings.start_word, skip);
    if (settings.start_word <= 0)
        return true;
    if (settings.start_word >= word_total) {
        // All words of this block were passed over: start_word 5 against 3 words leaves cut_index
        // at 3.
        cut_index = word_total;
        if (!settings.preserve_text)
            removals.push_back(element);
        return false;
    }
    // Clamped so that the erase stays inside chars. The text is cut by the same clamped amount
    // below, so both still begin at the same character.
    skip = std::min(skip, chars.size());
    chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(skip));
    if (settings.report_metrics && skip > 0 && source_index.size() >= skip) {
        // Cut together with chars, since entry i of each array describes character i.
        source_index.erase(source_index.begin(), source_index.begin() + static_cast<std::ptrdiff_t>(skip));
        source_count.erase(source_count.begin(), source_count.begin() + static_cast<std::ptrdiff_t>(skip));
    }
    text = encodeUtf8(std::u32string_view(codePoints).substr(skip));
    return true;
}

std::int32_t DocumentTraverser::fontIndexFor(const std::string &family)
{
    auto it = font_ids.find(family);
    if (it == font_ids.end())
        it = font_ids.emplace(family, registry->fontIndex(family)).first;
    // Outside the cache branch on purpose: missing_family is cleared per block, so a cached family
    // must be checked again. Only the first missing family of a block is kept.
    if (missing_family.empty() && !registry->fontAt(static_cast<std::uint32_t>(it->second)))
        missing_family = family;
    return it->second;
}

std::int32_t overflowFromAttribute(const Element &element, std::int32_t inherited)
{
    // Flow-on applies to the run as a whole, so an element can't opt out of it. Unknown attribute
    // values keep the inherited mode.
    if (inherited == OverflowFlowOn)
        return inherited;
    const std::string value = element.get("data-rv-overflow");
    if (value == "shrink")
        return OverflowShrink;
    if (value == "allow")
        return OverflowAllow;
    return inherited;
}

// xlink:href wins over a plain href. Only a leading '#' is removed: "#a" gives "a", while
// "file.svg#a" stays as it is.
std::string hrefTarget(const Element &element)
{
    std::string target = namespacedAttribute(element, "xlink", "href");
    if (target.empty())
        target = element.get("href");
    if (!target.empty() && target.front() == '#')
        target.erase(0, 1);
    return target;
}

// Matches the prefix as written in the file; the namespace it is bound to isn't consulted.
std::string namespacedAttribute(const Element &element, const std::string &prefix, const std::string &name)
{
    return element.get(prefix + ":" + name);
}

bool hasTag(const Element &element, const std::string &tag)
{
    return element.local_name() == tag;
}

// 0 stands for start and also for any unknown value.
std::uint8_t alignmentCode(const std::string &text)
{
    if (text == "middle" || text == "center")
        return 1;
    if (text == "end" || text == "right")
        return 2;
    return 0;
}

// Counts all words, even past the limit, and sets index to where the word after the first `limit`
// ones begins. If there is no such word, index is the text's length; a limit of 0 or less gives 0.
std::int32_t countWordsUpTo(std::u32string_view text, std::int32_t limit, std::size_t &index)
{
    index = limit > 0 ? text.size() : 0;
    std::int32_t count = 0;
    const auto onWord = [&](std::size_t start, std::size_t) {
        // Compared before the increment, so count is the number of words ahead of this one.
        if (limit > 0 && count == limit)
            index = start;
        ++count;
    };
    WordBoundaries words;
    for (const char32_t c : text)
        words.add(c, onWord);
    // Reports a last word that runs up to the end of the text.
    words.finish(onWord);
    return count;
}

}  // namespace text_engine
