// Drawing the active page again from its source: text through the engine,
// then parse, shapes and placement. Every change of what a text page looks
// like (text options, seed, paper, tool colours) ends here.
#include "document/ActivePageRender.h"

#include <QCoreApplication>
#include <QHash>

#include <pugixml.hpp>

#include <cmath>
#include <exception>
#include <utility>

#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentLoader.h"
#include "document/DocumentPages.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FontSelection.h"
#include "document/GenerationGuard.h"
#include "document/InputSourceStore.h"
#include "document/LiveDocument.h"
#include "document/MergeBatch.h"
#include "document/MergeFacts.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/TextRenderSettings.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"

namespace rv::document {

namespace {

constexpr double kScaleTolerance = 0.000001;
// The text overflow setting "Use multiple pages".
constexpr int kOverflowMultiplePages = 4;

// Copies the names out of their UTF-8 bytes, so a page can keep them after the grouping's contents
// are cleared. No grouping gives an empty table.
QHash<int, QString> layerNamesOf(const rv::renderer::BezierGrouping *grouping)
{
    QHash<int, QString> names;
    if (!grouping)
        return names;
    for (auto it = grouping->layerNameById.cbegin(); it != grouping->layerNameById.cend(); ++it)
        names.insert(it.key(), QString::fromUtf8(it.value()));
    return names;
}

}  // namespace

// Checks the syntax only; the parsed tree is thrown away. render uses it to tell a valid drawing
// without shapes from broken text.
bool isWellFormedXml(const std::string &text)
{
    pugi::xml_document document;
    return document.load_buffer(text.data(), text.size(), pugi::parse_minimal);
}

bool holdsSvgElement(const pugi::xml_document &document)
{
    const auto isSvg = [](const pugi::xml_node &node) {
        // Compares the name after the last colon, so both "svg" and "svg:svg" match, whatever
        // prefix the document uses.
        const std::string_view name = node.name();
        const std::size_t colon = name.rfind(':');
        return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == "svg";
    };
    const pugi::xml_node root = document.document_element();
    // find_node searches the descendants only, so the root is tested by itself first.
    return root && (isSvg(root) || root.find_node(isSvg));
}

bool holdsSvgElement(const std::string &text)
{
    pugi::xml_document document;
    return document.load_buffer(text.data(), text.size(), pugi::parse_minimal) && holdsSvgElement(document);
}

ActivePageRender::ActivePageRender(DocumentPages &pages, DocumentContext &context, LiveDocument &live,
    Concerns concerns, rv::renderer::BezierGrouping *grouping, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_live(live)
    , m_concerns(concerns)
    , m_grouping(grouping)
    , m_ties(std::move(ties))
{ }

ActivePageRender::~ActivePageRender() = default;

// Unpacks the prepared render for the overload that does the work. Without one the current source
// is rendered; with an SVG but no result the text engine still runs, on that SVG.
void ActivePageRender::render(bool freshLoad, std::int32_t seed, const PreparedRender *prepared)
{
    render(freshLoad, seed, prepared ? &prepared->svg : nullptr,
        prepared && prepared->result ? prepared->result.get() : nullptr);
}

rv::settings::TextRenderSettings ActivePageRender::settingsForActive(std::int32_t seed) const
{
    rv::settings::TextRenderSettings settings = m_concerns.textRender.settings();
    settings.randomSeed = seed;
    // A merge made for generation turns the merge preview on in this local value, whatever the
    // user's setting.
    if (m_concerns.guard.mergeForGeneration())
        settings.previewMerge = true;
    return settings;
}

double ActivePageRender::textOverflowScale() const
{
    // Without a grouping nothing has been scaled, so the neutral factor stands in.
    return m_grouping ? m_grouping->textOverflowScale : 1.0;
}

bool ActivePageRender::textScalingActive() const
{
    return std::abs(textOverflowScale() - 1.0) > kScaleTolerance;
}

int ActivePageRender::textScalePercent() const
{
    // Rounds to the nearest percent: 0.876 gives 87.6, plus 0.5 is 88.1, floored to 88.
    return static_cast<int>(std::floor(textOverflowScale() * 100.0 + 0.5));
}

// Sorts a failed text render into two cases. An ordinary engine error is only announced through
// loadError and leaves the content flag alone; a blocked signature or a merge data error goes to
// the guard and marks the page as without content.
void ActivePageRender::reportEngineFailure(const QString &error, bool signatureBlocked)
{
    if (!signatureBlocked && !isMergeDataError(error)) {
        emit loadError(error);
        return;
    }
    // A problem of the merge data blocks generation rather than the page.
    m_concerns.guard.storeMergeError(signatureBlocked ? QString() : error, false);
    decideContent(false);
}

void ActivePageRender::onRenderOptionsChanged()
{
    // While flow settings are being applied, or without text, nothing is rendered, but the two
    // signals at the end still go out.
    if (!m_live.flowSettingsApplying() && m_context.textKind() != DocumentKinds::NoText) {
        const PageSnapshot *active = m_pages.active();
        // The active page's own seed is used again, so changing an option doesn't also change the
        // page's random variation.
        const std::int32_t seed = active ? active->randSeed : m_context.renderSeed();
        {
            // The inner scope ends the transaction before the signals below, so their receivers
            // run outside it.
            LoadTransaction transaction(m_concerns.loader, LoadTransaction::Render);
            render(false, seed, nullptr, nullptr);
            transaction.commit();
        }
        emit assignmentsRestored();
        m_concerns.pageSwitch.markActiveChanged();
    }
    emit templateEditContextChanged();
    emit optionsApplied();
}

// Runs in stages: choose the source, render its text, release the old image, parse, then process
// shapes, placement and paging. A failure up to the text stage returns with the old image still
// held; a parse failure comes after its release and so must empty the preview too.
void ActivePageRender::render(bool freshLoad, std::int32_t seed, const std::string *preparedSvg,
    const rv::text::TextRenderResult *preparedResult)
{
    if (m_pages.completingAllPages())
        return;
    // However the render ends, the flag is put back and the page count announced.
    struct RenderScope
    {
        ActivePageRender &r;
        // Put back instead of plain false, so that a render nested in another leaves the flag set
        // for the outer one.
        bool previous;
        ~RenderScope()
        {
            r.m_pages.setRenderInProgress(previous);
            emit r.fileCountChanged();
        }
    } scope {*this, m_pages.renderInProgress()};
    m_pages.setRenderInProgress(true);
    m_concerns.guard.clearGenerationMarks();

    // A copy, because resolved content and then the engine's output replace it below.
    std::string svg = preparedSvg ? *preparedSvg : m_ties.currentSource();
    if (svg.empty()) {
        qCWarning(rvsvgcore::logSvg) << "renderFromSvg: No SVG content available";
        return;
    }
    // The last render's warnings go before the new text is made, so none outlive a render that
    // fails. An empty source has already returned above and leaves them standing.
    m_concerns.textRender.setMissingGlyphs({});
    m_concerns.textRender.setSkippedText({});
    emit warningsCleared();

    const int documentText = m_context.textKind();
    if (documentText != DocumentKinds::NoText) {
        // Rendering stops before the engine is asked when a font is unavailable: the preview is
        // emptied and the page counts as without content.
        if (m_concerns.fonts.unavailable().has_value()) {
            m_grouping->clearContents();
            decideContent(false);
            return;
        }
        rv::text::TextRenderResult result;
        bool resolveFailed = false;
        // A prepared result is taken as it is; neither the merge row nor content resolution is
        // consulted again.
        if (preparedResult) {
            result = *preparedResult;
        } else {
            const PageSnapshot *active = m_pages.active();
            // -1 stands for no merge row when there is no active page.
            const std::int32_t row = active ? active->mergeRowNumber : -1;
            // Content is resolved only for a text document that has no effective entry in the
            // source store. A failure to resolve doesn't stop the render; it is handed to
            // takeGoodRender with the result.
            if (documentText == DocumentKinds::TextDocument
                && !m_concerns.sources.hasEffective(m_context.docId()))
                svg = m_concerns.content.svgForRender(m_pages.documentSlot(), row, svg, &resolveFailed);
            TextDocumentRender &textRender = m_concerns.textRender;
            result = textRender.render(svg, textRender.requestFor(seed, row));
        }
        // Stored before the result is checked, so a failed render leaves its seed behind too.
        m_context.setRenderSeed(seed);
        const bool signatureBlocked = m_concerns.textRender.signatureBlockedBy(result);
        if (documentText == DocumentKinds::TextDocument && result.serviceCount > 0)
            qCWarning(rvsvgcore::logSvg)
                << "Scriptalizer invoked during render:" << result.serviceCount << "call(s)";
        // Applied ahead of the success check, so the merge facts of a failed render are taken over
        // as well.
        m_concerns.textRender.applyMergeFacts(result);

        if (!result.ok) {
            const QString error = QString::fromStdString(result.error);
            qCWarning(rvsvgcore::logSvg).noquote() << "renderFromSvg: Text-engine failed:" << error;
            reportEngineFailure(error, signatureBlocked);
            return;
        }
        m_concerns.textRender.takeGoodRender(QStringLiteral("renderFromSvg"), result, resolveFailed);
        emit warningsChanged();
        svg = result.svg;
    }

    // The page's shapes point into the image about to go.
    if (PageSnapshot *active = m_pages.active(); active && active->image == m_live.image()) {
        // The raw shape pointers go before the image that owns them. A page holding a different
        // image keeps both.
        active->shapes.clear();
        active->image.reset();
    }
    m_live.releaseImage();

    rv::settings::JSettings *settings = m_context.settings();
    rvsvgcore::DocumentTextOptions options;
    options.illustratorDpiMode = settings ? settings->illustratorDpiMode() : 0;
    options.rescaleRequested = m_live.illustratorRescaleRequested();
    rvsvgcore::ParsedDocumentText parsed;
    try {
        parsed = rvsvgcore::parseDocumentText(svg, options);
    } catch (const std::exception &error) {
        // The throw left `parsed` at its defaults, so only the image is filled in here and the
        // root size class stays the default one.
        qCWarning(rvsvgcore::logSvg) << "flattenNestedSvgs threw; falling back to raw SVG:" << error.what();
        parsed.image.reset(rvsvgcore::parseDocument(svg));
    }
    m_live.setIllustratorRescaleState(parsed.rootSizeClass);
    emit illustratorRescaleOfferedChanged();
    // An image without shapes is a failure only when the text isn't well-formed XML; a valid but
    // empty drawing goes on to the content check. The second parse runs only when there are no
    // shapes.
    if (!parsed.image || (!parsed.image->shapes && !isWellFormedXml(svg))) {
        qCWarning(rvsvgcore::logSvg) << "renderFromSvg: Failed to parse SVG";
        emit loadError(QCoreApplication::translate("svgConverter", "Failed to parse SVG content"));
        // The image is gone: the preview and the content flag say so.
        m_grouping->clearContents();
        decideContent(false);
        return;
    }
    // Ownership moves from the parse result to a shared pointer, so that the live document and the
    // active page can hold the same image. NSVGimageDelete has to be named because shared_ptr
    // would otherwise use plain delete.
    m_live.setImage(
        std::shared_ptr<rvsvgcore::NSVGimage>(parsed.image.release(), rvsvgcore::NSVGimageDelete {}));
    const bool hasContent = m_live.image()->shapes != nullptr;
    decideContent(hasContent);
    if (!hasContent) {
        // The preview never shows what the document no longer holds.
        m_grouping->clearContents();
        // Missing settings count as text turned off. An empty page then also ends a merge or flow
        // expansion.
        const bool textOff = !settings || !settings->textRenderingEnabled();
        if (textOff && m_pages.inMergeOrFlowMode())
            m_concerns.mergeBatch.collapse();
        return;
    }
    // The new image must be set before this point, and paging comes last, when the active page's
    // shapes and placement are done.
    m_ties.processShapes(freshLoad);
    m_concerns.placement.recomputePlacement();
    decidePaging();

    // The active page is looked up afresh, since decidePaging may have collapsed or expanded the
    // pages.
    if (PageSnapshot *active = m_pages.active()) {
        active->image = m_live.image();
        active->groupNames = layerNamesOf(m_grouping);
        active->shapes.clear();
        // Flattens the image's linked list into pointers the image still owns; the shared pointer
        // stored above keeps them valid.
        for (rvsvgcore::NSVGshape *shape = m_live.image()->shapes; shape; shape = shape->next)
            active->shapes.push_back(shape);
        // Only a text document without a matrix table takes over the guard's last resolved state;
        // otherwise the page's own flag is left alone.
        if (m_context.textKind() == DocumentKinds::TextDocument && !m_concerns.matrix.hasTable())
            active->resolved = m_concerns.guard.state().lastTextContentResolved;
    }
}

// Sets the flag before the signal, so receivers read the new state. The signal goes out even when
// the value is unchanged.
void ActivePageRender::decideContent(bool hasContent)
{
    m_live.setHasContent(hasContent);
    emit contentStateChanged();
}

void ActivePageRender::decidePaging()
{
    // Taken before any return, so a request doesn't wait for a later render when this one has no
    // settings or isn't flowed. Only the flow branch passes it on.
    const bool rebuildRequested = m_concerns.guard.takeMatrixRebuildRequest();
    rv::settings::JSettings *settings = m_context.settings();
    if (!settings)
        return;
    const int mode = m_pages.mode();
    const bool textOn = settings->textRenderingEnabled();
    // Flowed pages are laid out by the flow builders, never expanded by rows.
    const bool flow = textOn && mode != DocumentKinds::FileBatch
        && m_context.textKind() == DocumentKinds::TextDocument
        && settings->textOverflow() == kOverflowMultiplePages;
    if (flow) {
        const MergePreflightFacts &preflight = m_concerns.merge.facts();
        // Merging needs a finished preflight and either field names or several documents: no
        // fields and 1 document gives false, no fields and 3 documents gives true.
        const bool mergeMany = settings->textDataMergeEnabled() && preflight.hasRun
            && (!preflight.fieldNames.isEmpty() || m_concerns.merge.documentCount() > 1);
        m_concerns.background.decidePaging(mergeMany, rebuildRequested);
        return;
    }
    const bool mergeOn = settings->textDataMergeEnabled();
    // The page count no longer matches the merge: 5 pages against 8 documents calls for a new
    // expansion. While a row range rebuild is active the counts may differ, so they aren't
    // compared.
    const bool rowsChanged = m_pages.mode() == DocumentKinds::MergeBatch && mergeOn
        && !m_concerns.mergeBatch.rowRangeRebuildActive()
        && m_concerns.merge.documentCount() != m_pages.count();
    // Pages left from a flow mode or an outdated batch are folded up first, so that expand starts
    // from the collapsed document.
    if (m_pages.mode() == DocumentKinds::FlowDocument || m_pages.mode() == DocumentKinds::FlowMerge
        || rowsChanged)
        m_concerns.mergeBatch.collapse();
    m_concerns.mergeBatch.expand();
}

}  // namespace rv::document
