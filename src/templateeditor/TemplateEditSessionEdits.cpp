// Gestures, the edit building blocks, and the item and page edits.
#include "templateeditor/TemplateEditSession.h"

#include "template/ItemIds.h"
#include "templateeditor/BoxGeometry.h"
#include "templateeditor/TemplateEditHost.h"

#include <algorithm>
#include <cmath>

namespace rv::templateeditor {

using edit::captureItemEntry;
using edit::Item;
using edit::ItemChangeCommand;
using edit::ItemEntry;
using edit::itemsEquivalent;
using tmpl::RectMm;
using tmpl::SizeMm;

namespace {

// Label constants are used for undo steps; this one also names a gesture that was begun with an
// empty label.
const QString kMove = QStringLiteral("Move");
const QString kResize = QStringLiteral("Resize");
const QString kPageSize = QStringLiteral("Page Size");
// Fallback for usableSize, in points.
constexpr double kDefaultFontSizePt = 12.0;

bool isFiniteMm(double v)
{
    return std::isfinite(v);
}

// One bad number refuses the whole rect. NaN has to be caught here because comparisons with it are
// false, so later range checks and clamps would not stop it.
bool finiteRect(const QRectF &r)
{
    return isFiniteMm(r.x()) && isFiniteMm(r.y()) && isFiniteMm(r.width()) && isFiniteMm(r.height());
}

SizeMm pageSize(const tmpl::Page &page)
{
    return {page.widthMm, page.heightMm};
}

// A size of 0, a negative one, NaN or infinity becomes 12; a size such as 9.5 is kept. New boxes
// therefore get a positive size whatever the host's default span holds.
double usableSize(double pt)
{
    return isFiniteMm(pt) && pt > 0.0 ? pt : kDefaultFontSizePt;
}

// Native width ÷ height, inverted for odd quarter turns; else the rect's; else 0.
double objectAspect(const tmpl::SvgObject &object)
{
    // A 200 by 100 drawing has aspect 2; after one quarter turn it stands upright and the result
    // is 0.5. Two turns give 2 again. A count of -1 also counts as odd, since -1 % 2 is -1 and not
    // 0.
    if (object.nativeW > 0.0 && object.nativeH > 0.0) {
        const double aspect = object.nativeW / object.nativeH;
        return object.quarterTurns % 2 != 0 ? 1.0 / aspect : aspect;
    }
    // The rect is taken as it stands, with no inversion for turns.
    if (object.rect.w > 0.0 && object.rect.h > 0.0)
        return object.rect.w / object.rect.h;
    // Zero means that no ratio is known. Callers must test for it before dividing, as
    // setSelectedSide does.
    return 0.0;
}

}  // namespace

// ---- gestures

std::vector<TemplateEditSession::IdRect> TemplateEditSession::selectionStartRects() const
{
    // Rects come in selection order, and a selected id that the model no longer holds is left out,
    // so the result can be shorter than the selection or empty.
    std::vector<IdRect> rects;
    for (const QString &id : m_selection) {
        const std::string key = id.toStdString();
        if (const auto entry = captureItemEntry(m_model, key))
            rects.push_back({key, edit::itemRect(*entry->item)});
    }
    return rects;
}

// Keeps an item's state from before its first change in the open gesture. Later calls for the same
// id do nothing, so a drag with a hundred moves still remembers where the item started. It has to
// be called before the model is written.
void TemplateEditSession::recordGestureItem(const std::string &id)
{
    for (const ItemEntry &record : m_gestureBefore) {
        if (record.id == id)
            return;
    }
    if (auto entry = captureItemEntry(m_model, id))
        m_gestureBefore.push_back(std::move(*entry));
}

// Opens a gesture: until it ends, applyRects and setPageSize write straight to the model and
// record the old state here, and endGesture turns the lot into one undo step.
void TemplateEditSession::beginGesture(const QString &label)
{
    // A gesture still open is finished first, so its changes get their own undo step instead of
    // being lost when the records are cleared below.
    if (m_gestureOpen)
        endGesture();
    m_gestureOpen = true;
    m_gestureLabel = label.isEmpty() ? kMove : label;
    m_gestureBefore.clear();
    m_gesturePage.reset();
    // Taken once at the start; moveSelectedTo measures its offsets from these rects and not from
    // the items' current places.
    m_gestureStartRects = selectionStartRects();
}

// Compares the recorded start states with the model as it is now and pushes the difference as one
// undo step. A gesture that changed nothing pushes nothing.
void TemplateEditSession::endGesture()
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    m_gestureStartRects.clear();
    std::vector<ItemEntry> before;
    std::vector<ItemEntry> after;
    for (ItemEntry &record : m_gestureBefore) {
        auto now = captureItemEntry(m_model, record.id);
        // An item that was dragged away and brought back to the same state and order leaves no
        // trace in the undo step.
        if (now && now->order == record.order && itemsEquivalent(*record.item, *now->item))
            continue;
        // An entry without an item stands for an item that is absent, here one that has gone from
        // the model since it was recorded.
        after.push_back(now ? std::move(*now) : ItemEntry {record.id, std::nullopt, record.order});
        before.push_back(std::move(record));
    }
    // Copied out because the member is reset before the commands are built from it.
    const std::optional<tmpl::Page> snapshot = m_gesturePage;
    m_gestureBefore.clear();
    m_gesturePage.reset();
    if (snapshot && !edit::pagesEquivalent(*snapshot, m_model.page)) {
        // The model already holds the new page and items at this point, which is why true is
        // passed where pushItemChange, whose change is still to be made, passes false.
        auto *page = new edit::PageChangeCommand(
            &m_model, m_gestureLabel, notifier(), true, nullptr, *snapshot, m_model.page);
        // The item command takes the page command as its parent and is not pushed itself. Page and
        // items are thus undone and redone together.
        if (!before.empty())
            new ItemChangeCommand(
                &m_model, m_gestureLabel, std::move(before), std::move(after), notifier(), true, page);
        m_undoStack.push(page);
        return;
    }
    if (!before.empty()) {
        m_undoStack.push(new ItemChangeCommand(
            &m_model, m_gestureLabel, std::move(before), std::move(after), notifier(), true));
    }
}

// Puts the recorded states back into the model directly, without touching the undo stack. Items
// that the gesture never changed were not recorded and stay as they are.
void TemplateEditSession::cancelGesture()
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    m_gestureStartRects.clear();
    // Remembered before the reset below, because a page change needs a notification even when no
    // item was changed.
    const bool hadPage = m_gesturePage.has_value();
    if (hadPage)
        m_model.page = *m_gesturePage;
    QList<QString> changed;
    for (const ItemEntry &record : m_gestureBefore) {
        if (record.item)
            edit::replaceItem(m_model, *record.item);
        changed.append(QString::fromStdString(record.id));
    }
    m_gestureBefore.clear();
    m_gesturePage.reset();
    if (hadPage || !changed.isEmpty())
        notifyModelChanged(changed, {});
}

// Edits that make their own undo step call this first. The result tells the caller whether a
// gesture was in fact open.
bool TemplateEditSession::endGestureIfOpen()
{
    if (!m_gestureOpen)
        return false;
    endGesture();
    return true;
}

// ---- building blocks

void TemplateEditSession::pushItemChange(
    const QString &label, std::vector<ItemEntry> before, std::vector<ItemEntry> after)
{
    // Each entry in before has its partner at the same index in after. A missing item in before
    // means an addition, a missing one in after a deletion.
    m_undoStack.push(
        new ItemChangeCommand(&m_model, label, std::move(before), std::move(after), notifier(), false));
}

bool TemplateEditSession::mutateItem(
    const QString &label, const QString &id, const Mutator &mutator, bool refuseWhileEditing)
{
    // The gesture is closed before the item is captured, so the gesture's changes form an earlier
    // undo step and the before state below already includes them.
    endGestureIfOpen();
    if (refuseWhileEditing && isEditing(id))
        return false;
    const auto found = captureItemEntry(m_model, id.toStdString());
    if (!found)
        return false;
    // The mutator works on a copy, and the model stays untouched until the command is pushed. A
    // mutator that returns false, or leaves an equivalent item, adds no undo step.
    Item copy = *found->item;
    if (!mutator(copy) || itemsEquivalent(copy, *found->item))
        return false;
    pushItemChange(label, {*found}, {{found->id, copy, found->order}});
    return true;
}

// Returns false when the item is missing or the rect makes no difference. Geometry may change
// while the box's text is being edited, hence the false for refuseWhileEditing.
bool TemplateEditSession::applyRect(const QString &label, const QString &id, const RectMm &rect)
{
    if (!m_gestureOpen) {
        return mutateItem(
            label, id,
            [&rect](Item &item) {
                edit::setItemRect(item, rect);
                return true;
            },
            false);
    }
    // Inside a gesture mutateItem can't be used, because it would end the gesture and split a drag
    // into many undo steps.
    return applyRects(label, {{id.toStdString(), rect}});
}

// Sets many rects at once. Outside a gesture they become one undo step; inside one they are
// written to the model at once and only recorded. Unknown ids and rects that change nothing are
// skipped, and false means that nothing was left to do.
bool TemplateEditSession::applyRects(const QString &label, const std::vector<IdRect> &entries)
{
    std::vector<ItemEntry> before;
    std::vector<ItemEntry> after;
    for (const IdRect &entry : entries) {
        const auto found = captureItemEntry(m_model, entry.id);
        if (!found)
            continue;
        Item copy = *found->item;
        edit::setItemRect(copy, entry.rect);
        if (itemsEquivalent(copy, *found->item))
            continue;
        before.push_back(*found);
        after.push_back({found->id, std::move(copy), found->order});
    }
    if (before.empty())
        return false;
    if (!m_gestureOpen) {
        pushItemChange(label, std::move(before), std::move(after));
        return true;
    }
    QList<QString> changed;
    for (const ItemEntry &entry : after) {
        // Recording must come before replaceItem; the other way round the new rect would be stored
        // as the start state, and neither endGesture nor cancelGesture could find the old one.
        recordGestureItem(entry.id);
        edit::replaceItem(m_model, *entry.item);
        changed.append(QString::fromStdString(entry.id));
    }
    notifyModelChanged(changed, {});
    return true;
}

// ---- adding

QString TemplateEditSession::addTextBox(const QRectF &rectMm)
{
    endGestureIfOpen();
    if (!finiteRect(rectMm))
        return {};
    const tmpl::Span defaults = m_host.defaultSpan();
    tmpl::TextBox box;
    box.id = tmpl::nextTextBoxId(m_model);
    // The id handed back belongs to a box that may be smaller or placed elsewhere than asked,
    // since the rect is fitted to the page first.
    box.rect
        = clampRectToPage(pageSize(m_model.page), {rectMm.x(), rectMm.y(), rectMm.width(), rectMm.height()});
    // One left-aligned paragraph with a single empty span: the box has no text yet but already
    // carries a font family and size.
    box.paragraphs
        = {{tmpl::Align::Left, 1.0, {{std::string(), defaults.fontFamily, usableSize(defaults.fontSizePt)}}}};
    // The new box goes to the end of the list: with three boxes present, its order is 3.
    const int order = static_cast<int>(m_model.boxes.size());
    // Copied now, because box is moved into the command on the next statement and the id is still
    // needed for the return value.
    const std::string id = box.id;
    pushItemChange(
        QStringLiteral("Add Text Box"), {{id, std::nullopt, order}}, {{id, Item(std::move(box)), order}});
    return QString::fromStdString(id);
}

// The default font size goes into the choice of the default rect; the rest is left to addTextBox,
// including the clamping and the undo step.
QString TemplateEditSession::addTextBoxAt(double xMm, double yMm)
{
    if (!isFiniteMm(xMm) || !isFiniteMm(yMm))
        return {};
    const double size = usableSize(m_host.defaultSpan().fontSizePt);
    const RectMm r = defaultRectAt(m_model.page, xMm, yMm, size);
    return addTextBox(QRectF(r.x, r.y, r.w, r.h));
}

// Placed clear of the items already there: a box over another one would
// print on top of its text. It stays inside the main window's margins too,
// where the machine draws, when the template's own are narrower.
QString TemplateEditSession::addDefaultTextBox()
{
    // A working copy, so the model's own margins don't change. Each side takes the larger value: a
    // template margin of 10 mm and a drawing margin of 15 mm give 15.
    tmpl::Page room = m_model.page;
    const QMarginsF drawing = m_host.drawingMarginsMm();
    room.marginL = std::max(room.marginL, drawing.left());
    room.marginT = std::max(room.marginT, drawing.top());
    room.marginR = std::max(room.marginR, drawing.right());
    room.marginB = std::max(room.marginB, drawing.bottom());
    // When the combined margins leave no room, the template's own are tried alone. If those leave
    // none either, no box is added and the id returned is empty.
    if (!marginRect(room))
        room = m_model.page;
    if (!marginRect(room))
        return {};
    std::vector<RectMm> occupied;
    for (const tmpl::SvgObject &object : m_model.objects)
        occupied.push_back(object.rect);
    for (const tmpl::TextBox &box : m_model.boxes)
        occupied.push_back(box.rect);
    const RectMm r = newBoxRect(room, occupied, usableSize(m_host.defaultSpan().fontSizePt));
    return addTextBox(QRectF(r.x, r.y, r.w, r.h));
}

// ---- moving

bool TemplateEditSession::moveItem(const QString &id, double xMm, double yMm)
{
    if (!isFiniteMm(xMm) || !isFiniteMm(yMm))
        return false;
    const auto found = captureItemEntry(m_model, id.toStdString());
    if (!found)
        return false;
    // Only the position is replaced; the item keeps its width and height.
    RectMm rect = edit::itemRect(*found->item);
    rect.x = xMm;
    rect.y = yMm;
    return applyRect(kMove, id, clampPositionToPage(pageSize(m_model.page), rect));
}

bool TemplateEditSession::moveByClampedStep(
    const QString &label, const std::vector<IdRect> &from, double dx, double dy)
{
    std::vector<RectMm> rects;
    for (const IdRect &r : from)
        rects.push_back(r.rect);
    // The step is limited once, for the bounds around all the rects, and then added to each of
    // them. Clamping the items one by one would let the ones at the page edge stop while others
    // went on, and their spacing would change.
    const StepMm step = clampStepToPage(rectsBounds(rects), pageSize(m_model.page), dx, dy);
    std::vector<IdRect> moved = from;
    for (IdRect &r : moved) {
        r.rect.x += step.dx;
        r.rect.y += step.dy;
    }
    return applyRects(label, moved);
}

bool TemplateEditSession::nudgeSelected(double dxMm, double dyMm)
{
    if (!isFiniteMm(dxMm) || !isFiniteMm(dyMm))
        return false;
    // A nudge starts from the items' current rects, so repeated nudges add up.
    const std::vector<IdRect> from = selectionStartRects();
    return !from.empty() && moveByClampedStep(kMove, from, dxMm, dyMm);
}

// The offsets count from the start of the gesture and don't add up: calls with 5 and then 8 leave
// the items 8 mm from their start, not 13. It works only within a gesture.
bool TemplateEditSession::moveSelectedTo(double dxMm, double dyMm)
{
    if (!m_gestureOpen || !isFiniteMm(dxMm) || !isFiniteMm(dyMm) || m_gestureStartRects.empty())
        return false;
    return moveByClampedStep(m_gestureLabel, m_gestureStartRects, dxMm, dyMm);
}

bool TemplateEditSession::setSelectedAxis(bool vertical, double value)
{
    endGestureIfOpen();
    if (!isFiniteMm(value))
        return false;
    // An empty selection needs no test of its own, as applyRects returns false for an empty list.
    std::vector<IdRect> rects = selectionStartRects();
    for (IdRect &r : rects) {
        (vertical ? r.rect.y : r.rect.x) = value;
        // Every item gets the same coordinate and is then clamped by itself, unlike a move, where
        // all share one step.
        r.rect = clampAxisToPage(vertical, pageSize(m_model.page), r.rect);
    }
    return applyRects(kMove, rects);
}

bool TemplateEditSession::setSelectedX(double xMm)
{
    return setSelectedAxis(false, xMm);
}

bool TemplateEditSession::setSelectedY(double yMm)
{
    return setSelectedAxis(true, yMm);
}

// ---- resizing

bool TemplateEditSession::resizeItem(const QString &id, const QRectF &rectMm, int anchor)
{
    // An open gesture is not ended here, so a drag on a handle can call this repeatedly; applyRect
    // then writes into the gesture.
    if (!finiteRect(rectMm))
        return false;
    const auto found = captureItemEntry(m_model, id.toStdString());
    if (!found)
        return false;
    const SizeMm page = pageSize(m_model.page);
    const RectMm requested {rectMm.x(), rectMm.y(), rectMm.width(), rectMm.height()};
    RectMm rect;
    // Text boxes take width and height freely and ignore the anchor. Drawings go through
    // resizeWithAnchor with their aspect, so an anchor out of range is refused for them.
    if (std::holds_alternative<tmpl::TextBox>(*found->item)) {
        rect = clampRectToPage(page, requested);
    } else {
        if (anchor < AnchorTopLeft || anchor > AnchorBottomRight)
            return false;
        const auto &object = std::get<tmpl::SvgObject>(*found->item);
        rect = resizeWithAnchor(anchor, page, objectAspect(object), object.rect, requested);
    }
    return applyRect(kResize, id, rect);
}

// Sets one side of each selected item. Text boxes keep their other side, subject to the page
// clamp, while drawings have it worked out from their aspect.
bool TemplateEditSession::setSelectedSide(bool height, double value)
{
    endGestureIfOpen();
    if (!isFiniteMm(value) || value <= 0.0)
        return false;
    const SizeMm page = pageSize(m_model.page);
    std::vector<IdRect> rects = selectionStartRects();
    for (IdRect &r : rects) {
        const tmpl::SvgObject *object = findSvgObject(m_model, r.id);
        if (!object) {
            (height ? r.rect.h : r.rect.w) = value;
            r.rect = clampRectToPage(page, r.rect);
            continue;
        }
        // With aspect 2, a width of 60 asks for a height of 30, and a height of 60 for a width of
        // 120. With aspect 0 the other side is requested unchanged.
        const double aspect = objectAspect(*object);
        RectMm requested = r.rect;
        if (height) {
            requested.h = value;
            requested.w = aspect > 0.0 ? aspect * value : r.rect.w;
        } else {
            requested.w = value;
            requested.h = aspect > 0.0 ? value / aspect : r.rect.h;
        }
        r.rect = resizeWithAnchor(AnchorTopLeft, page, aspect, r.rect, requested);
    }
    return applyRects(kResize, rects);
}

bool TemplateEditSession::setSelectedW(double wMm)
{
    return setSelectedSide(false, wMm);
}

bool TemplateEditSession::setSelectedH(double hMm)
{
    return setSelectedSide(true, hMm);
}

// ---- deleting

bool TemplateEditSession::deleteItem(const QString &id)
{
    endGestureIfOpen();
    if (isEditing(id))
        return false;
    const auto found = captureItemEntry(m_model, id.toStdString());
    if (!found)
        return false;
    // The entry without an item marks the deletion, and the before entry holds the whole item and
    // its order, which undo needs to bring it back.
    pushItemChange(QStringLiteral("Delete"), {*found}, {{found->id, std::nullopt, found->order}});
    return true;
}

bool TemplateEditSession::deleteSelected()
{
    endGestureIfOpen();
    std::vector<ItemEntry> before;
    std::vector<ItemEntry> after;
    // A box whose text is being edited is passed over while the rest is deleted, all in one undo
    // step.
    for (const QString &id : m_selection) {
        if (isEditing(id))
            continue;
        const auto found = captureItemEntry(m_model, id.toStdString());
        if (!found)
            continue;
        before.push_back(*found);
        after.push_back({found->id, std::nullopt, found->order});
    }
    if (before.empty())
        return false;
    pushItemChange(QStringLiteral("Delete"), std::move(before), std::move(after));
    return true;
}

// ---- the page

bool TemplateEditSession::setPageSize(double widthMm, double heightMm)
{
    if (!isFiniteMm(widthMm) || !isFiniteMm(heightMm))
        return false;
    // A copy and not a reference, because it serves as the before state once the model's page has
    // been overwritten.
    const tmpl::Page current = m_model.page;
    // The page must leave at least kMinItemSideMm between its margins: with 10 mm on both sides, a
    // width below 20 plus that minimum is refused. A negative sum of margins counts as 0.
    if (widthMm < std::max(0.0, current.marginL + current.marginR) + kMinItemSideMm
        || heightMm < std::max(0.0, current.marginT + current.marginB) + kMinItemSideMm)
        return false;
    // Differences up to 0.001 mm on both sides are rounding, not a change: 210.0005 for a page of
    // 210 does nothing.
    if (std::abs(widthMm - current.widthMm) <= 0.001 && std::abs(heightMm - current.heightMm) <= 0.001)
        return false;
    tmpl::Page next = current;
    next.widthMm = widthMm;
    next.heightMm = heightMm;
    const SizeMm size {widthMm, heightMm};

    std::vector<ItemEntry> before;
    std::vector<ItemEntry> after;
    // Collects the items that the new size would alter, without writing to the model. The index in
    // the list serves as the order, so each list has to be walked from its start.
    auto fit = [&](const auto &list, auto fitRect) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            Item copy(list[i]);
            edit::setItemRect(copy, fitRect(list[i].rect));
            const Item original(list[i]);
            if (itemsEquivalent(copy, original))
                continue;
            before.push_back({list[i].id, original, static_cast<int>(i)});
            after.push_back({list[i].id, std::move(copy), static_cast<int>(i)});
        }
    };
    // A text box is first moved with its size kept, and only then is its rect clamped. Drawings
    // are scaled to fit instead.
    fit(m_model.boxes,
        [&size](const RectMm &r) { return clampRectToPage(size, clampPositionToPage(size, r)); });
    fit(m_model.objects, [&size](const RectMm &r) { return scaleToFitPage(size, r); });

    if (m_gestureOpen) {
        // Only the first size change of the gesture stores the page, so undo or cancel goes back
        // to the size before the gesture.
        if (!m_gesturePage)
            m_gesturePage = current;
        QList<QString> changed;
        for (const ItemEntry &entry : after) {
            recordGestureItem(entry.id);
            edit::replaceItem(m_model, *entry.item);
            changed.append(QString::fromStdString(entry.id));
        }
        // Items and page are both written before the one notification, so listeners don't see the
        // new items on the old page.
        m_model.page = next;
        notifyModelChanged(changed, {});
        return true;
    }
    // Same pairing as in endGesture, with the item command as child of the page command, but here
    // the model has not been changed yet.
    auto *page = new edit::PageChangeCommand(&m_model, kPageSize, notifier(), false, nullptr, current, next);
    if (!before.empty())
        new ItemChangeCommand(
            &m_model, kPageSize, std::move(before), std::move(after), notifier(), false, page);
    m_undoStack.push(page);
    return true;
}

bool TemplateEditSession::swapPageOrientation()
{
    if (!canSwapPageOrientation())
        return false;
    // The margins stay on their sides, so setPageSize can still refuse the swap when they are too
    // wide for the turned page.
    return setPageSize(m_model.page.heightMm, m_model.page.widthMm);
}

}  // namespace rv::templateeditor
