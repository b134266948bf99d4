/*
 * Puts recorded states of items or of the page back into the working model as undo steps, and
 * holds the helpers an edit uses to capture, compare, replace and turn items. An item command
 * keeps a before and an after list; undo restores the first, redo the second, and both then report
 * the changed ids through the notifier. The commands keep a plain pointer to the model, so the
 * model must outlive them.
 */
#include "templateeditor/EditCommands.h"

#include "template/ModelEquivalence.h"
#include "templateeditor/BoxGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rv::templateeditor {

namespace edit {

namespace {

constexpr double kLengthTolerance = 0.001;
constexpr double kSizeTolerance = 0.001;

// Negative orders (and INT_MAX) sort after every real one.
long long sortKey(int order)
{
    // The key is wider than int because INT_MAX + 1 has to stay above any real index.
    return order < 0 || order == INT_MAX ? static_cast<long long>(INT_MAX) + 1 : order;
}

template <typename T> void removeId(std::vector<T> &list, const std::string &id)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [&id](const T &t) { return t.id == id; }), list.end());
}

template <typename T> void insertAt(std::vector<T> &list, const T &value, int order)
{
    const auto size = static_cast<long long>(list.size());
    // An index past the end appends: order 7 in a list of 3 inserts at 3. Without the limit the
    // iterator would run past the end of the list.
    const long long index = order < 0 ? size : std::min<long long>(order, size);
    list.insert(list.begin() + index, value);
}

void appendOnce(QList<QString> &list, const std::string &id)
{
    const QString text = QString::fromStdString(id);
    if (!list.contains(text))
        list.append(text);
}

bool holdsItem(const std::vector<ItemEntry> &side, const std::string &id)
{
    return std::any_of(
        side.begin(), side.end(), [&id](const ItemEntry &e) { return e.id == id && e.item.has_value(); });
}

}  // namespace

ItemChangeCommand::ItemChangeCommand(tmpl::TemplateModel *model, const QString &label,
    std::vector<ItemEntry> before, std::vector<ItemEntry> after, Notifier notifier, bool skipFirstRedo,
    QUndoCommand *parent)
    : QUndoCommand(label, parent)
    , m_model(model)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_notifier(std::move(notifier))
    , m_skip(skipFirstRedo)
{ }

ItemChangeCommand::~ItemChangeCommand() = default;

void ItemChangeCommand::undo()
{
    // The base class undoes child commands, so children are undone before this change and, in
    // redo, redone after it.
    QUndoCommand::undo();
    restore(m_before);
    notify(m_before, m_after);
}

void ItemChangeCommand::redo()
{
    // QUndoStack::push calls redo at once. When the edit has already changed the model, that first
    // call must not restore anything; the flag is then spent, and later redos restore normally.
    if (m_skip)
        m_skip = false;
    else
        restore(m_after);
    QUndoCommand::redo();
    notify(m_after, m_before);
}

// Removing every id of both sides first and inserting from the lowest index
// up returns each item to the index it had on that side.
void ItemChangeCommand::restore(const std::vector<ItemEntry> &side)
{
    // Ids from both sides are removed from both lists, so an item that exists only on the other
    // side is gone afterwards, and one present on both is not inserted twice.
    for (const auto *list : {&m_before, &m_after}) {
        for (const ItemEntry &entry : *list) {
            removeId(m_model->boxes, entry.id);
            removeId(m_model->objects, entry.id);
        }
    }
    std::vector<const ItemEntry *> present;
    for (const ItemEntry &entry : side) {
        if (entry.item)
            present.push_back(&entry);
    }
    // With C left in the list, A (0) and B (1) go in as A, C and then A, B, C; inserting B first
    // would end as A, C, B. Boxes and objects are sorted together although their indexes count
    // separate lists, which does no harm as only the order within a kind matters. The stable sort
    // keeps appended items in their recorded order.
    std::stable_sort(present.begin(), present.end(),
        [](const ItemEntry *a, const ItemEntry *b) { return sortKey(a->order) < sortKey(b->order); });
    for (const ItemEntry *entry : present) {
        if (const auto *box = std::get_if<tmpl::TextBox>(&*entry->item))
            insertAt(m_model->boxes, *box, entry->order);
        else
            insertAt(m_model->objects, std::get<tmpl::SvgObject>(*entry->item), entry->order);
    }
}

void ItemChangeCommand::notify(
    const std::vector<ItemEntry> &restored, const std::vector<ItemEntry> &other) const
{
    if (!m_notifier)
        return;
    QList<QString> changed;
    for (const ItemEntry &entry : m_before)
        appendOnce(changed, entry.id);
    for (const ItemEntry &entry : m_after)
        appendOnce(changed, entry.id);
    // The items that come into existence with this step.
    QList<QString> toSelect;
    // Undoing a deletion selects the item that returns; undoing an insertion or a plain change
    // selects nothing.
    for (const ItemEntry &entry : restored) {
        if (entry.item && !holdsItem(other, entry.id))
            appendOnce(toSelect, entry.id);
    }
    m_notifier(changed, toSelect);
}

PageChangeCommand::PageChangeCommand(tmpl::TemplateModel *model, const QString &label, Notifier notifier,
    bool skipFirstRedo, QUndoCommand *parent, const tmpl::Page &before, const tmpl::Page &after)
    : QUndoCommand(label, parent)
    , m_model(model)
    , m_before(before)
    , m_after(after)
    , m_notifier(std::move(notifier))
    , m_skip(skipFirstRedo)
{ }

PageChangeCommand::~PageChangeCommand() = default;

void PageChangeCommand::undo()
{
    QUndoCommand::undo();
    m_model->page = m_before;
    // Empty lists, because a page change touches no item and leaves nothing new to select.
    if (m_notifier)
        m_notifier({}, {});
}

void PageChangeCommand::redo()
{
    if (m_skip)
        m_skip = false;
    else
        m_model->page = m_after;
    if (m_notifier)
        m_notifier({}, {});
    QUndoCommand::redo();
}

const std::string &itemId(const Item &item)
{
    // The return type is spelled out so that the lambda returns a reference into the item and not
    // a copy; the reference is valid only as long as the item holds the same value.
    return std::visit([](const auto &i) -> const std::string & { return i.id; }, item);
}

const tmpl::RectMm &itemRect(const Item &item)
{
    return std::visit([](const auto &i) -> const tmpl::RectMm & { return i.rect; }, item);
}

void setItemRect(Item &item, const tmpl::RectMm &rect)
{
    std::visit([&rect](auto &i) { i.rect = rect; }, item);
}

std::optional<ItemEntry> captureItemEntry(const tmpl::TemplateModel &model, const std::string &id)
{
    if (id.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < model.boxes.size(); ++i) {
        // The index counts within the item's own list, which is what restore expects when it
        // inserts the item again.
        if (model.boxes[i].id == id)
            return ItemEntry {id, Item(model.boxes[i]), static_cast<int>(i)};
    }
    for (std::size_t i = 0; i < model.objects.size(); ++i) {
        if (model.objects[i].id == id)
            return ItemEntry {id, Item(model.objects[i]), static_cast<int>(i)};
    }
    return std::nullopt;
}

bool itemsEquivalent(const Item &a, const Item &b)
{
    // Different kinds must leave here: the std::get calls below would throw on the other
    // alternative.
    if (a.index() != b.index())
        return false;
    // Each item is wrapped in an otherwise default model, so modelsEquivalent can only find
    // differences in the item itself.
    tmpl::TemplateModel ma;
    tmpl::TemplateModel mb;
    if (const auto *box = std::get_if<tmpl::TextBox>(&a)) {
        ma.boxes.push_back(*box);
        mb.boxes.push_back(std::get<tmpl::TextBox>(b));
    } else {
        ma.objects.push_back(std::get<tmpl::SvgObject>(a));
        mb.objects.push_back(std::get<tmpl::SvgObject>(b));
    }
    return modelsEquivalent(ma, mb, kLengthTolerance, kSizeTolerance);
}

void replaceItem(tmpl::TemplateModel &model, const Item &item)
{
    // Only the list of the item's own kind is searched and only the first match is overwritten, so
    // the item keeps its index.
    auto replaceIn = [](auto &list, const auto &value) {
        for (auto &existing : list) {
            if (existing.id == value.id) {
                existing = value;
                return;
            }
        }
    };
    if (const auto *box = std::get_if<tmpl::TextBox>(&item))
        replaceIn(model.boxes, *box);
    else
        replaceIn(model.objects, std::get<tmpl::SvgObject>(item));
}

bool pagesEquivalent(const tmpl::Page &a, const tmpl::Page &b)
{
    const double da[] = {a.widthMm, a.heightMm, a.marginL, a.marginT, a.marginR, a.marginB};
    const double db[] = {b.widthMm, b.heightMm, b.marginL, b.marginT, b.marginR, b.marginB};
    for (int i = 0; i < 6; ++i) {
        // Written as a negated comparison so that NaN counts as a difference. A width of 210
        // against 210.0005 passes, 210.002 does not.
        if (!(std::abs(da[i] - db[i]) <= kLengthTolerance))
            return false;
    }
    return true;
}

void turnItem(Item &item, int d, const tmpl::Page &page)
{
    const tmpl::SizeMm size {page.widthMm, page.heightMm};
    std::visit(
        [&](auto &i) {
            // C++ remainders take the sign of the dividend, hence the added 4: from 0, d = -1
            // gives -1 + 4 = 3, and from 3, d = 1 gives 0.
            i.quarterTurns = ((i.quarterTurns + d) % 4 + 4) % 4;
            // A half turn covers the same rectangle, so only odd steps swap width and height.
            if (d % 2 != 0)
                i.rect = quarterTurnAboutCenter(i.rect);
        },
        item);
    // The box is moved before it is clipped, so it loses only what the page has no room for: at x
    // = -20 and 60 mm wide on a 210 mm page it moves to 0 and keeps its 60 mm, where clipping
    // first would cut it to 40.
    if (auto *box = std::get_if<tmpl::TextBox>(&item))
        box->rect = clampRectToPage(size, clampPositionToPage(size, box->rect));
    else
        std::get<tmpl::SvgObject>(item).rect = scaleToFitPage(size, std::get<tmpl::SvgObject>(item).rect);
}

}  // namespace edit

}  // namespace rv::templateeditor
