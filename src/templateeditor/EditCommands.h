#pragma once

// The undo steps of a template edit session. A command does not compute an
// edit: the edit records each changed item as it was and as it becomes, and
// the command puts either side back into the working model and tells the
// session what changed.

#include "template/TemplateModel.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rv::templateeditor {

namespace edit {

using Item = std::variant<tmpl::TextBox, tmpl::SvgObject>;

// (changed ids, ids to select)
using Notifier = std::function<void(const QList<QString> &, const QList<QString> &)>;

// One side of one item's change.
struct ItemEntry
{
    std::string id;
    // Absent when the item does not exist on that side.
    std::optional<Item> item;
    // Index in the list of its kind; negative appends.
    int order = 0;
};

class ItemChangeCommand : public QUndoCommand
{
public:
    // With skipFirstRedo the change is already in the model: the push only notifies.
    ItemChangeCommand(tmpl::TemplateModel *model, const QString &label, std::vector<ItemEntry> before,
        std::vector<ItemEntry> after, Notifier notifier, bool skipFirstRedo, QUndoCommand *parent = nullptr);
    ~ItemChangeCommand() override;

    void undo() override;
    void redo() override;

private:
    void restore(const std::vector<ItemEntry> &side);
    void notify(const std::vector<ItemEntry> &restored, const std::vector<ItemEntry> &other) const;

    tmpl::TemplateModel *m_model;
    std::vector<ItemEntry> m_before;
    std::vector<ItemEntry> m_after;
    Notifier m_notifier;
    bool m_skip;
};

class PageChangeCommand : public QUndoCommand
{
public:
    PageChangeCommand(tmpl::TemplateModel *model, const QString &label, Notifier notifier, bool skipFirstRedo,
        QUndoCommand *parent, const tmpl::Page &before, const tmpl::Page &after);
    ~PageChangeCommand() override;

    void undo() override;
    void redo() override;

private:
    tmpl::TemplateModel *m_model;
    tmpl::Page m_before;
    tmpl::Page m_after;
    Notifier m_notifier;
    bool m_skip;
};

const std::string &itemId(const Item &item);
const tmpl::RectMm &itemRect(const Item &item);
void setItemRect(Item &item, const tmpl::RectMm &rect);

// The item as it is now, with its index; none for an empty or unknown id.
std::optional<ItemEntry> captureItemEntry(const tmpl::TemplateModel &model, const std::string &id);
// Same kind, and equal within 0.001 mm and 0.001 pt.
bool itemsEquivalent(const Item &a, const Item &b);
// Overwrites the item of that id in place; nothing when there is none.
void replaceItem(tmpl::TemplateModel &model, const Item &item);
// Every number within 0.001 mm.
bool pagesEquivalent(const tmpl::Page &a, const tmpl::Page &b);

// A quarter-turn step d (−3 … 3, not 0) about the item's centre, then placed
// on the page: a text box clipped to it, an object scaled down to fit.
void turnItem(Item &item, int d, const tmpl::Page &page);

}  // namespace edit

}  // namespace rv::templateeditor
