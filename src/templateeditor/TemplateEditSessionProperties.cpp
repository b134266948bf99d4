// Box properties, rotation, align and distribute.
#include "templateeditor/TemplateEditSession.h"

#include "templateeditor/AlignDistribute.h"
#include "templateeditor/BoxGeometry.h"
#include "templateeditor/TemplateEditHost.h"

#include <cmath>

namespace rv::templateeditor {

using edit::captureItemEntry;
using edit::Item;
using edit::ItemEntry;
using edit::itemsEquivalent;
using tmpl::RectMm;
using tmpl::TextBox;

namespace {

// The labels are shared by the form for one box and the form for the selection, so both show the
// same undo text.
const QString kFontFace = QStringLiteral("Font face");
const QString kFontSize = QStringLiteral("Font size");
const QString kAlignment = QStringLiteral("Alignment");
const QString kOverflow = QStringLiteral("Text overflow");
const QString kPen = QStringLiteral("Pen");
const QString kRotate = QStringLiteral("Rotate");
constexpr double kMaxFontSizePt = 1000.0;

// Zero, negative sizes, NaN and infinity are refused; 1000 itself is still accepted.
bool validFontSize(double pt)
{
    return std::isfinite(pt) && pt > 0.0 && pt <= kMaxFontSizePt;
}

// The lower-cased colour when it is "#rrggbb", else empty.
std::string validColor(const QString &color)
{
    // "#FF8800" comes back as "#ff8800". Callers take the empty result as a refusal, and setPen
    // counts on the lower case for its comparison.
    const std::string lower = color.toLower().toStdString();
    return tmpl::isHexColor(lower) ? lower : std::string();
}

// For colours already stored in the model, which may hold capitals.
std::string lowered(const std::string &text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// The span a box without any gets, in a first paragraph made when missing.
void ensureSpan(TextBox &box, const tmpl::Span &span)
{
    // A single span anywhere in the box is enough, so a box with text never gets an extra one.
    for (const auto &paragraph : box.paragraphs) {
        if (!paragraph.spans.empty())
            return;
    }
    // front() needs a paragraph to exist, so a left-aligned one is made first for a box that has
    // none.
    if (box.paragraphs.empty())
        box.paragraphs.push_back({tmpl::Align::Left, 1.0, {}});
    box.paragraphs.front().spans.push_back(span);
}

// Spans are passed by reference, so the callback changes the box itself.
template <typename F> void forEachSpan(TextBox &box, F f)
{
    for (auto &paragraph : box.paragraphs) {
        for (auto &span : paragraph.spans)
            f(span);
    }
}

// d = delta % 4, the remainder taking the delta's sign.
int turnStep(int delta)
{
    // 6 gives 2, -5 gives -1, and 4 gives 0, which the callers treat as nothing to do.
    return delta % 4;
}

}  // namespace

// ---- building block for the selection forms

bool TemplateEditSession::mutateSelectedTextBoxes(const QString &label, const BoxMutator &mutator)
{
    // The gesture ends even if the edit is then refused. While any box is in edit the whole change
    // is refused, unlike in pushSelectedChanges, which leaves out just that box.
    endGestureIfOpen();
    if (!m_editingBoxId.isEmpty())
        return false;
    // Drawings return false here and are skipped, so in a mixed selection only the text boxes
    // change.
    return pushSelectedChanges(label, [&mutator](Item &item) {
        auto *box = std::get_if<TextBox>(&item);
        return box && mutator(*box);
    });
}

// Runs the mutator on a copy of each selected item and pushes all real changes as one undo step.
// It doesn't end an open gesture itself; its callers do that first.
bool TemplateEditSession::pushSelectedChanges(const QString &label, const Mutator &mutator)
{
    std::vector<ItemEntry> before;
    std::vector<ItemEntry> after;
    for (const QString &id : m_selection) {
        if (isEditing(id))
            continue;
        const auto found = captureItemEntry(m_model, id.toStdString());
        if (!found)
            continue;
        Item copy = *found->item;
        // Items that refuse the change or already have the value are left out. If that applies to
        // all of them, no undo step is made.
        if (!mutator(copy) || itemsEquivalent(copy, *found->item))
            continue;
        before.push_back(*found);
        after.push_back({found->id, std::move(copy), found->order});
    }
    if (before.empty())
        return false;
    pushItemChange(label, std::move(before), std::move(after));
    return true;
}

namespace {

// A per-box edit as an item mutator: objects refuse.
template <typename F> auto onTextBox(F f)
{
    // f is copied into the result, but the lambdas given to it hold references to the caller's
    // locals. The mutator must therefore be used at once, as mutateItem does, and not be stored.
    return [f](Item &item) {
        auto *box = std::get_if<TextBox>(&item);
        return box && f(*box);
    };
}

// Sets the family on every span. A box without spans gets an empty one, which would otherwise have
// nowhere to keep the choice. It returns true even if nothing changed, because the callers compare
// the items afterwards.
bool setFamily(TextBox &box, const std::string &family, double defaultSizePt)
{
    forEachSpan(box, [&family](tmpl::Span &span) { span.fontFamily = family; });
    ensureSpan(box, {std::string(), family, defaultSizePt});
    return true;
}

// The counterpart of setFamily: here the size is given and the family comes from the default, and
// only for a box without spans.
bool setSize(TextBox &box, double pt, const std::string &defaultFamily)
{
    forEachSpan(box, [pt](tmpl::Span &span) { span.fontSizePt = pt; });
    ensureSpan(box, {std::string(), defaultFamily, pt});
    return true;
}

}  // namespace

// ---- font family and size

bool TemplateEditSession::setBoxFontFamily(const QString &id, const QString &family)
{
    const std::string name = family.toStdString();
    if (name.empty())
        return false;
    // The host's default size matters only for a box without spans; existing spans keep their own
    // sizes.
    const double size = m_host.defaultSpan().fontSizePt;
    return mutateItem(
        kFontFace, id, onTextBox([&](TextBox &box) { return setFamily(box, name, size); }), true);
}

bool TemplateEditSession::setSelectedFontFamily(const QString &family)
{
    const std::string name = family.toStdString();
    if (name.empty())
        return false;
    // Read once before the loop, so all boxes in the selection get the same default.
    const double size = m_host.defaultSpan().fontSizePt;
    return mutateSelectedTextBoxes(kFontFace, [&](TextBox &box) { return setFamily(box, name, size); });
}

bool TemplateEditSession::setBoxFontSize(const QString &id, double pt)
{
    // Refused before mutateItem is called, so a bad size doesn't end an open gesture.
    if (!validFontSize(pt))
        return false;
    const std::string family = m_host.defaultSpan().fontFamily;
    return mutateItem(kFontSize, id, onTextBox([&](TextBox &box) { return setSize(box, pt, family); }), true);
}

bool TemplateEditSession::setSelectedFontSize(double pt)
{
    if (!validFontSize(pt))
        return false;
    const std::string family = m_host.defaultSpan().fontFamily;
    return mutateSelectedTextBoxes(kFontSize, [&](TextBox &box) { return setSize(box, pt, family); });
}

// ---- alignment and overflow

namespace {

// The number is cast without a test, so the callers check the range first. A box without
// paragraphs stays the same and makes no undo step.
bool setAlign(TextBox &box, int alignment)
{
    for (auto &paragraph : box.paragraphs)
        paragraph.align = static_cast<tmpl::Align>(alignment);
    return true;
}

// The range is checked by the callers here as well, before the cast.
bool setOverflow(TextBox &box, int overflow)
{
    box.overflow = static_cast<tmpl::Overflow>(overflow);
    return true;
}

}  // namespace

bool TemplateEditSession::setBoxAlignment(const QString &id, int alignment)
{
    // The test needs the values from AlignLeft to AlignRight to be consecutive, and the cast in
    // setAlign needs them to match those of tmpl::Align.
    if (alignment < AlignLeft || alignment > AlignRight)
        return false;
    return mutateItem(
        kAlignment, id, onTextBox([alignment](TextBox &box) { return setAlign(box, alignment); }), true);
}

bool TemplateEditSession::setSelectedAlignment(int alignment)
{
    if (alignment < AlignLeft || alignment > AlignRight)
        return false;
    return mutateSelectedTextBoxes(
        kAlignment, [alignment](TextBox &box) { return setAlign(box, alignment); });
}

bool TemplateEditSession::setBoxOverflow(const QString &id, int overflow)
{
    // The same holds for the overflow values and tmpl::Overflow: the order of both lists has to
    // stay in step.
    if (overflow < OverflowShrink || overflow > OverflowAllow)
        return false;
    return mutateItem(
        kOverflow, id, onTextBox([overflow](TextBox &box) { return setOverflow(box, overflow); }), true);
}

bool TemplateEditSession::setSelectedOverflow(int overflow)
{
    if (overflow < OverflowShrink || overflow > OverflowAllow)
        return false;
    return mutateSelectedTextBoxes(
        kOverflow, [overflow](TextBox &box) { return setOverflow(box, overflow); });
}

// ---- pen colour

namespace {

// A colour differing only in letter case is no change.
bool setPen(TextBox &box, const std::string &color)
{
    // The new colour is already lower case. A stored "#FF0000" therefore equals "#ff0000" and
    // keeps its capitals.
    if (lowered(box.penColor) == color)
        return false;
    box.penColor = color;
    return true;
}

}  // namespace

bool TemplateEditSession::setPenColor(const QString &id, const QString &color)
{
    // The lambda below refers to this string, which stays alive until mutateItem returns.
    const std::string c = validColor(color);
    if (c.empty())
        return false;
    return mutateItem(kPen, id, onTextBox([&c](TextBox &box) { return setPen(box, c); }), true);
}

bool TemplateEditSession::setSelectedPenColor(const QString &color)
{
    const std::string c = validColor(color);
    if (c.empty())
        return false;
    return mutateSelectedTextBoxes(kPen, [&c](TextBox &box) { return setPen(box, c); });
}

// ---- rotation and one pen

bool TemplateEditSession::rotateItem(const QString &id, int quarterTurnsDelta)
{
    const int d = turnStep(quarterTurnsDelta);
    // A full turn is refused before mutateItem, so an open gesture goes on. rotateSelected ends
    // the gesture first in any case.
    if (d == 0)
        return false;
    // The turn is worked out against a copy of the page as it was when the call began.
    const tmpl::Page page = m_model.page;
    return mutateItem(
        kRotate, id,
        [d, &page](Item &item) {
            edit::turnItem(item, d, page);
            return true;
        },
        true);
}

bool TemplateEditSession::rotateObject(const QString &id, int quarterTurnsDelta)
{
    // Narrows rotateItem to drawings: the id of a text box, or an unknown one, gives false.
    if (!findSvgObject(m_model, id.toStdString()))
        return false;
    return rotateItem(id, quarterTurnsDelta);
}

bool TemplateEditSession::rotateSelected(int dir)
{
    endGestureIfOpen();
    const int d = turnStep(dir);
    if (d == 0)
        return false;
    const tmpl::Page page = m_model.page;
    // Each item is turned separately through turnItem, and a box in edit is skipped while the rest
    // turns, all in one undo step.
    return pushSelectedChanges(kRotate, [d, &page](Item &item) {
        edit::turnItem(item, d, page);
        return true;
    });
}

bool TemplateEditSession::setObjectOnePen(const QString &id, bool enabled, const QString &color)
{
    // No value means that one pen is off, a value is the pen's colour. The colour argument is
    // looked at only when enabled is true, so switching off works with any text.
    std::optional<std::string> next;
    if (enabled) {
        next = validColor(color);
        if (next->empty())
            return false;
    }
    return mutateItem(
        QStringLiteral("Use One Pen"), id,
        [&next](Item &item) {
            auto *object = std::get_if<tmpl::SvgObject>(&item);
            if (!object)
                return false;
            // The stored colour is lower-cased before the comparison, so a change of letter case
            // alone is refused, and so is switching off what is already off.
            const auto current
                = object->onePenColor ? std::optional(lowered(*object->onePenColor)) : std::nullopt;
            if (current == next)
                return false;
            object->onePenColor = next;
            return true;
        },
        true);
}

// ---- align and distribute

bool TemplateEditSession::alignSelected(int edge, int reference)
{
    // The gesture is closed before the rects are read, so that they form the before state of this
    // step alone.
    endGestureIfOpen();
    if (edge < Left || edge > Bottom || reference < AlignToSelection || reference > AlignToPage)
        return false;
    std::vector<IdRect> items = selectionStartRects();
    // Aligning items to each other takes at least two, while one is enough against the margins or
    // the page.
    if (items.size() < (reference == AlignToSelection ? 2u : 1u))
        return false;
    const tmpl::SizeMm page {m_model.page.widthMm, m_model.page.heightMm};
    const bool vertical = edgeIsVertical(edge);
    std::vector<RectMm> rects;
    for (const IdRect &item : items)
        rects.push_back(item.rect);
    std::vector<RectMm> targets;
    if (reference == AlignToSelection) {
        targets = alignRectsToSelection(rects, edge, page);
        // Each target is clamped with the item's old rect in view, as an item of the selection may
        // already hang over the page edge.
        for (std::size_t i = 0; i < targets.size(); ++i)
            targets[i] = clampAxisKeepingOverhang(rects[i], vertical, page, targets[i]);
    } else {
        // The page as a rect starts at 0, 0, so margins and page can go through the same call.
        const RectMm bounds = reference == AlignToMargins ? marginBounds(m_model.page)
                                                          : RectMm {0.0, 0.0, page.width, page.height};
        targets = alignRectsToRect(rects, edge, bounds);
        // Against margins or page the target is held to the page, along the aligned axis only.
        for (RectMm &target : targets)
            target = clampAxisToPage(vertical, page, target);
    }
    // Targets are matched to items by index, so the order of rects must not change on the way.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].rect = targets[i];
    return applyRects(QStringLiteral("Align"), items);
}

// The short form aligns the selected items to each other.
bool TemplateEditSession::alignSelected(int edge)
{
    return alignSelected(edge, AlignToSelection);
}

bool TemplateEditSession::distributeSelected(int axis, int reference)
{
    endGestureIfOpen();
    if (axis < Horizontal || axis > Vertical || reference < AlignToSelection || reference > AlignToPage)
        return false;
    std::vector<IdRect> items = selectionStartRects();
    // Distributing among the selection takes three items; two are enough when the margins or the
    // page set the bounds.
    if (items.size() < (reference == AlignToSelection ? 3u : 2u))
        return false;
    const tmpl::SizeMm page {m_model.page.widthMm, m_model.page.heightMm};
    const bool vertical = axis == Vertical;
    std::vector<RectMm> rects;
    // The ids travel beside the rects in the same order and are given to both distribute
    // functions.
    std::vector<std::string> ids;
    for (const IdRect &item : items) {
        rects.push_back(item.rect);
        ids.push_back(item.id);
    }
    std::vector<RectMm> targets;
    if (reference == AlignToSelection) {
        targets = distributeRectsInBounds(rects, ids, axis);
    } else {
        const RectMm bounds = reference == AlignToMargins ? marginBounds(m_model.page)
                                                          : RectMm {0.0, 0.0, page.width, page.height};
        targets = distributeRectsInRect(rects, ids, axis, bounds);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // This clamp is applied for every reference. For margins and page the stricter clamp to
        // the page follows, and its result is the one that counts.
        RectMm target = clampAxisKeepingOverhang(rects[i], vertical, page, targets[i]);
        if (reference != AlignToSelection)
            target = clampAxisToPage(vertical, page, target);
        items[i].rect = target;
    }
    // Items that already stand at their target are dropped by applyRects, so an even row gives
    // false and no undo step.
    return applyRects(QStringLiteral("Distribute"), items);
}

bool TemplateEditSession::distributeSelected(int axis)
{
    return distributeSelected(axis, AlignToSelection);
}

}  // namespace rv::templateeditor
