#pragma once

// Draws the text box being edited in place from its live edit text and the
// input method's preedit, as one text-engine job: the strokes in page
// millimetres, the composition map and the caret geometry. Every result
// carries the key of the request it answers, so that a consumer can drop
// results made for a state that is gone.

#include "document/TemplateRenderContext.h"
#include "template/TemplateModel.h"
#include "templateeditor/EditedElementComposition.h"
#include "templateeditor/StrokeEditLayout.h"

#include "text/TextRenderRequest.h"

#include <QList>
#include <QPolygonF>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rv::templateeditor {

class TemplateEditHost;

// What identifies the state a render was made for.
struct StrokeEditKey
{
    quint64 serial = 0;
    QString boxId;
    quint64 documentRevision = 0;
    quint64 preeditRevision = 0;
    // With every span text's UTF-16 length.
    quint64 boxHash = 0;
    // The same without the lengths.
    quint64 boxStyleHash = 0;
    quint64 contextHash = 0;
    quint64 fontGeneration = 0;

    bool operator==(const StrokeEditKey &) const = default;
};

struct StrokeEditRequest : StrokeEditKey
{
    QString text;
    std::int32_t preeditPosition = -1;
    QString preeditText;
    tmpl::TextBox box;
    tmpl::Page page;
    document::TemplateRenderContext renderContext;
    double pxPerMm = 1.0;
    tmpl::RectMm boxRect;
    std::int32_t quarterTurns = 0;

    StrokeEditKey key() const { return *this; }
};

struct StrokeEditResult
{
    StrokeEditKey key;
    // Page millimetres; empty on failure.
    QList<QPolygonF> polygons;
    ElementLayout elementLayout;
    TemplateCompositionMap compositionMap;
    // Null on failure or when the engine returned no record for the box.
    std::shared_ptr<const StrokeEditLayout> layout;
    bool failed = false;
    QString error;
    double elapsedMs = 0.0;
};

struct StrokeEditRenderHooks
{
    std::function<text::TextRenderResult(const std::string &, const text::TextRenderRequest &)> render;
    // Nanoseconds.
    std::function<std::int64_t()> clock;
    QString jobKey;
};

// Queues the job and returns; the callback hears the result exactly once,
// before returning when the executor refuses the job.
void renderEditedBox(TemplateEditHost &host, const StrokeEditRequest &request,
    std::function<void(StrokeEditResult)> callback, const StrokeEditRenderHooks &hooks = {});

StrokeEditRequest makeStrokeEditRequest(quint64 serial, quint64 documentRevision, quint64 preeditRevision,
    const tmpl::TextBox &box, const document::TemplateRenderContext &context, quint64 fontGeneration);

// The request the box renders with, shared with the box render cache's look:
// the box's own seed, no merge or field scan, no handwriting variations.
text::TextRenderRequest editedBoxRenderRequest(
    const document::TemplateRenderContext &context, const std::string &boxId);

}  // namespace rv::templateeditor
