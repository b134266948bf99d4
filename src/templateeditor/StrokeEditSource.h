#pragma once

// What a stroke edit reads from the edit it belongs to. The controller knows
// only this, so the session that owns it can include the controller without
// the controller depending back on the whole session.

#include "templateeditor/EditedBoxRender.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QObject;

namespace rv::templateeditor {

class TemplateBoxRenderCache;

class StrokeEditSource
{
public:
    // The object whose destruction ends the source: from then on the
    // controller no longer calls it.
    virtual QObject *sourceLifetime() = 0;
    virtual TemplateBoxRenderCache &renderCache() = 0;
    // Settles an edit still pending in the document before a render reads it.
    virtual void flushPendingEdit() = 0;
    // The box as the edit shows it: the live paragraphs for the box in edit.
    virtual std::optional<tmpl::TextBox> textBoxForEdit(const QString &id) const = 0;
    virtual StrokeEditRequest strokeEditRequest(
        quint64 serial, const QString &boxId, quint64 documentRevision, quint64 preeditRevision) const = 0;
    // The rest of a stroke edit request from the live pass; false without one.
    virtual bool fillStrokeEditState(StrokeEditRequest &request) const = 0;

protected:
    ~StrokeEditSource() = default;
};

}  // namespace rv::templateeditor
