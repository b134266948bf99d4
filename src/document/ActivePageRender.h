#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "settings/TextRenderSettings.h"

namespace rv::text {
struct TextRenderResult;
}  // namespace rv::text
namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer
namespace pugi {
class xml_document;
}  // namespace pugi

namespace rv::document {

class ArtworkPlacement;
class ContentResolution;
class DocumentContext;
class DocumentLoader;
class DocumentPages;
class FlowBackgroundRender;
class FlowMatrix;
class FontSelection;
class GenerationGuard;
class InputSourceStore;
class LiveDocument;
class MergeBatch;
class MergeRows;
class PageSwitch;
class TextDocumentRender;

// Document text the text engine may read: well-formed XML.
bool isWellFormedXml(const std::string &text);
// Document text whose parse gave no shapes is only an empty drawing when it
// is well-formed XML holding an svg element; anything else (plain text, or
// XML of another kind) isn't an SVG.
bool holdsSvgElement(const std::string &text);
// The same, of a document already read.
bool holdsSvgElement(const pugi::xml_document &document);

// The active page drawn again from its source: text through the engine,
// then parse, shapes, placement and the paging decision; how the engine's
// failures are reported; and the text overflow scale of what is shown.
// Every change of what a text page looks like (text options, seed, paper,
// tool colours) ends here. The live document is shared by reference; the
// shapes stay with the controller, reached through Ties; a render runs in a
// render transaction of the loader; what the controller shows is announced.
// GUI thread only.
class ActivePageRender : public QObject
{
    Q_OBJECT

public:
    // What a render asks of the document controller that holds the live document.
    struct Ties
    {
        // The SVG the active page is drawn from; empty when there is none.
        std::function<std::string()> currentSource;
        // The live image's shapes sorted into the preview and the generator.
        std::function<void(bool freshLoad)> processShapes;
    };

    // The concerns a render works through.
    struct Concerns
    {
        PageSwitch &pageSwitch;
        TextDocumentRender &textRender;
        ContentResolution &content;
        GenerationGuard &guard;
        MergeRows &merge;
        MergeBatch &mergeBatch;
        FlowBackgroundRender &background;
        const FlowMatrix &matrix;
        ArtworkPlacement &placement;
        const FontSelection &fonts;
        const InputSourceStore &sources;
        DocumentLoader &loader;
    };

    // A render done ahead by the caller: the SVG it was made from, the
    // settings and the engine's result.
    struct PreparedRender
    {
        std::string svg;
        rv::settings::TextRenderSettings settings;
        std::shared_ptr<const rv::text::TextRenderResult> result;
    };

    // grouping is the preview's; it and the live document outlive the render.
    ActivePageRender(DocumentPages &pages, DocumentContext &context, LiveDocument &live, Concerns concerns,
        rv::renderer::BezierGrouping *grouping, Ties ties);
    ~ActivePageRender() override;

    // The render of the active page; preparedSvg and preparedResult, when
    // given, come from a render the caller did ahead.
    void render(bool freshLoad, std::int32_t seed, const std::string *preparedSvg,
        const rv::text::TextRenderResult *preparedResult);
    // Renders the active page's source again: text through the engine, then
    // parse, shapes, placement. Failures end in a warning, a stored merge
    // error or loadError.
    void render(bool freshLoad, std::int32_t seed, const PreparedRender *prepared = nullptr);
    void onRenderOptionsChanged();
    rv::settings::TextRenderSettings settingsForActive(std::int32_t seed) const;
    double textOverflowScale() const;
    bool textScalingActive() const;
    int textScalePercent() const;
    // The engine failed: a problem of the merge data (or a blocked
    // signature) becomes the stored merge error, anything else loadError.
    void reportEngineFailure(const QString &error, bool signatureBlocked);

signals:
    void fileCountChanged();
    void loadError(const QString &message);
    void templateEditContextChanged();
    void warningsChanged();
    // The document's warnings and missing glyphs are gone: a new render reports its own.
    void warningsCleared();
    // The live document's content flag was decided again.
    void contentStateChanged();
    // The parse classified the root size again, offered as a rescale.
    void illustratorRescaleOfferedChanged();
    // The active page drawn again for new options keeps its tool assignments.
    void assignmentsRestored();
    // New options are applied: the layout history takes the page as its baseline.
    void optionsApplied();

private:
    // After a render with content: a merged text document becomes a merge
    // batch, or its batch is rebuilt when the row groups changed.
    void decidePaging();
    void decideContent(bool hasContent);

    DocumentPages &m_pages;
    DocumentContext &m_context;
    LiveDocument &m_live;
    const Concerns m_concerns;
    rv::renderer::BezierGrouping *const m_grouping;
    const Ties m_ties;
};

}  // namespace rv::document
