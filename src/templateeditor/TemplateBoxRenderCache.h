#pragma once

// The boxes of an edited template page as the drawing machine will draw
// them. Each text box, SVG object and the background is rendered through the
// text engine on its own, as text-engine executor jobs, and kept as stroke
// outlines in box-local millimetres grouped by pen colour, so that only boxes
// whose inputs changed are rendered again. A box whose text is being edited
// in place can be suppressed: its results are announced on a separate signal.

#include "document/TemplateRenderContext.h"
#include "template/TemplateModel.h"
#include "text/TextRenderRequest.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv::templateeditor {

class TemplateBoxRenderCache : public QObject
{
    Q_OBJECT

public:
    // The id of the background's entry.
    static const QString kBackgroundId;

    enum State : int { Pending = 0, Ready = 1, Failed = 2 };

    struct StrokeGroup
    {
        QColor color;
        // Box-local millimetres.
        QPainterPath path;
    };

    struct Entry
    {
        int state = Pending;
        // One group per colour, in the order the colours first occur.
        std::vector<StrokeGroup> strokes;
        // Union of the strokes' bounds; zero without strokes.
        QRectF boundsMm;
        // 0 fits, 1 shrunk, 2 truncated, 3 overflowed.
        int fit = 0;
        double appliedScale = 1.0;
        QString error;
        // Rises with every result stored.
        quint64 serial = 0;
        // The executor's font generation when the result was stored.
        quint64 fontGeneration = 0;
        // The box key of the stored result; empty after a merge failure.
        std::string key;
        // The box key of the render in flight; empty when none.
        std::string pendingKey;
    };

    using RenderFunction = std::function<rv::text::TextRenderResult(
        const std::string &svg, const rv::text::TextRenderRequest &)>;

    // The key names this cache's executor jobs and must be unique among live caches.
    explicit TemplateBoxRenderCache(const QString &key, QObject *parent = nullptr);
    ~TemplateBoxRenderCache() override;

    // Renders the page with these inputs; previewRow is the CSV row merged
    // into the page (0 for none).
    void request(
        const tmpl::TemplateModel &model, const document::TemplateRenderContext &context, int previewRow);
    // Valid until a pass drops the box.
    const Entry *entryFor(const QString &id) const;

    bool isSuppressed(const QString &id) const;
    void setSuppressed(const QString &id, bool suppressed);
    // Ends the suppression after the next pass, or with the box's own result
    // when that pass finds it rendering.
    void releaseAfterNextPass(const QString &id);
    void releaseSuppressed();

    // Replaces the text-engine render (tests).
    void setRenderFunction(RenderFunction render);

signals:
    void itemChanged(const QString &id);
    void suppressedItemChanged(const QString &id);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace rv::templateeditor
