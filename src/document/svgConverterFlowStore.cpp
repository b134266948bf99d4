// The controller's side of flow pagination: the page list, the live document
// and the text resolution a flowed document is laid out through, and the
// forwards of its members.
#include <exception>

#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRender.h"

static_assert(FlowPagination::kResolveMergeGiven == svgConverter::kMergeFlagGiven);
static_assert(FlowPagination::kResolveMergeOn == svgConverter::kMergeFlagOn);

class svgConverter::FlowStore final : public FlowPagination::Store
{
public:
    explicit FlowStore(svgConverter &converter)
        : c(converter)
    { }

    JSettings *settings() const override { return c.m_settings; }

    // ---- Seeds and the text's source ----
    std::int32_t rerollToken() const override { return c.m_rerollToken; }
    std::int32_t rowSeedBase() const override { return c.rowSeedBase(); }
    void ensureRenderSeed() override { c.ensureRenderSeed(); }
    bool mergedForOutput() const override { return c.m_guard.mergedForOutput; }
    const MergePreflightFacts &mergePreflight() const override { return c.mergePreflight(); }
    void ensureMergePreflight() override { c.ensureMergePreflight(); }
    void ensureSignatureTokensFact() override { c.ensureSignatureTokensFact(); }
    std::optional<CachedMergeFacts> cachedMergePreflight() override { return c.cachedMergePreflight(); }
    std::optional<std::int32_t> templateRevision() const override { return c.m_textTemplates.revision(0); }
    const rv::TextContent *storedTemplate() const override { return c.m_textTemplates.find(0); }
    rv::ResolvedTextKey effectiveRowSeed(int row, int flags) const override
    {
        return c.effectiveRowSeed(0, row, flags);
    }
    TextRenderSettings textRenderSettings() const override { return c.textRenderSettings(); }
    bool resolvedContent(int row, int flags, rv::TextContent &content, QString &error) override
    {
        ResolvedContent resolved = c.resolvedContentForDocument(0, row, flags);
        if (!resolved.ok) {
            error = resolved.error;
            return false;
        }
        content = std::move(resolved.content);
        return true;
    }
    rv::TextDocumentHandler *textDocument() const override { return c.m_textDocument.get(); }
    QString inputFile() const override { return c.m_inputFile; }
    QString currentDocId() const override { return c.m_currentDocId; }
    bool reimportSource() override
    {
        const rv::TextDocumentLoadResult read = c.loadSourceFor(c.m_currentDocId, c.m_inputFile);
        return read.ok
            && c.m_textDocument->load(
                QByteArray::fromStdString(read.text), textDocumentKindFor(read.type), false);
    }
    QString sourcesRoot() const override { return c.m_inputSources.root(); }
    TextRenderResult renderThroughEngine(const std::string &svg, const TextRenderRequest &request) override
    {
        return c.renderThroughEngine(svg, request);
    }

    // ---- Pages ----
    std::unique_ptr<PageSnapshot> showRendered(const std::string &svg) override
    {
        rv::svg::DocumentTextOptions options;
        options.illustratorDpiMode = c.m_settings ? c.m_settings->illustratorDpiMode() : 0;
        options.rescaleRequested = c.m_requestIllustratorRescale;
        rv::svg::ParsedDocumentText parsed;
        try {
            parsed = rv::svg::parseDocumentText(svg, options);
        } catch (const std::exception &) {
            qCWarning(logSvg) << "Flow: flattenNestedSvgs threw; using raw SVG";
            parsed.image.reset(rv::svg::parseDocument(svg));
        }
        if (!parsed.image) {
            qCWarning(logSvg) << "Flow: failed to parse rendered page";
            return nullptr;
        }
        c.m_image = std::shared_ptr<NSVGimage>(parsed.image.release(), rv::svg::NSVGimageDelete {});
        c.m_hasContent = c.m_image->shapes != nullptr;
        c.processShapes(c.m_image, true);
        c.recomputePlacement();
        return c.pageFromCurrentDocument();
    }
    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    PageSnapshot *pageAt(int cell) const override { return c.pageAt(cell); }
    int activeCell() const override { return c.m_activeFileIndex; }
    void setActiveCell(int cell) override { c.m_activeFileIndex = cell; }
    SnapshotCache &snapshotCache() override { return c.m_snapshotCache; }
    QByteArray contentDigestFor(const QString &docId) override { return c.contentDigestFor(docId); }
    QByteArray expectedCsvHash() const override { return c.expectedCsvHash(); }
    QByteArray csvHashForSnapshot() const override { return c.csvHashForSnapshot(); }
    void parkSnapshot(int cell, int pageInDoc) override { c.parkSnapshot(cell, pageInDoc); }
    void activateSnapshot(int cell) override { c.activateSnapshot(cell); }
    void restoreFromSnapshot(int cell) override { c.restoreFromSnapshot(cell); }
    void dropAllPages() override
    {
        c.m_image.reset();
        c.m_grouping->clearContents();
        c.m_pages.clear();
        if (c.m_layoutHistory)
            c.m_layoutHistory->dropAllPageSteps();
    }
    void parkLiveInFirstPage() override
    {
        PageSnapshot &first = *c.m_pages.front();
        if (!first.grouping)
            first.grouping = std::make_unique<BezierGrouping>();
        first.grouping->swapContents(*c.m_grouping);
        c.parkSnapshot(0, 0);
        c.m_image.reset();
    }
    void showNoPages() override
    {
        c.m_activeFileIndex = -1;
        c.setDocumentMode(SingleFile);
        c.m_hasContent = false;
        emit c.contentStateChanged();
        emit c.fileCountChanged(0);
        emit c.activeFileIndexChanged(-1);
    }
    void setFlowDocumentMode() override { c.setDocumentMode(FlowDocument); }
    void adoptLivePage(int cell, std::unique_ptr<PageSnapshot> page) override
    {
        c.m_grouping->swapContents(*page->grouping);
        c.applySkipMasks();
        c.m_grouping->setRenderGroup(static_cast<unsigned>(c.m_group));
        c.m_image = page->image;
        c.m_generator.setDocument(page->image);
        c.m_generator.shapes = page->shapes;
        c.m_pages[std::size_t(cell)] = std::move(page);
        c.recomputePlacement();
        c.m_hasContent = c.m_image && c.m_image->shapes;
    }
    bool liveGeometryEmpty() const override { return c.m_grouping->curves.empty(); }
    void finishLoadProgress() override
    {
        if (c.m_loadProgress)
            c.m_loadProgress->finish();
    }

    // ---- Announcements ----
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.m_activeFileIndex); }
    void pageStateChanged() override { emit c.pageStateChanged(); }
    void blockingErrorChanged() override { emit c.blockingErrorChanged(); }
    void toast(const QString &text) override { emit c.requestToast(text); }

private:
    svgConverter &c;
};

std::unique_ptr<FlowPagination> svgConverter::makeFlowPagination()
{
    return std::make_unique<FlowPagination>(std::make_unique<FlowStore>(*this), *m_matrix, *m_texts);
}

FlowPagination &svgConverter::flowPagination() const
{
    return *m_pagination;
}

// ---- Forwards ----

FlowDocumentEntry svgConverter::seedForRow(int row) const
{
    return m_pagination->seedForRow(row);
}

void svgConverter::setDocumentSeedOverride(int row, int seed)
{
    m_texts->seedOverrides()[row] = seed;
}

void svgConverter::clearDocumentSeedOverrides()
{
    m_texts->seedOverrides().clear();
}

const std::map<std::int32_t, std::int32_t> &svgConverter::seedOverrides() const
{
    return m_texts->seedOverrides();
}

QVariantList svgConverter::seedOverridesAsVariant() const
{
    return FlowTexts::overridesOf(m_matrix->documents());
}

const std::string *svgConverter::flowDocumentText(int doc)
{
    return m_pagination->documentText(doc);
}

bool svgConverter::lookupFlowDocument(int doc, bool &resolved, bool &unmergedPreview) const
{
    return m_texts->lookup(doc, resolved, unmergedPreview);
}

const FlowTextCache &svgConverter::flowTextCache() const
{
    return m_texts->cache();
}

void svgConverter::clearFlowDocumentCache()
{
    m_texts->cache().clear();
}

bool svgConverter::ensureFlowContentLive()
{
    return m_pagination->ensureContentLive();
}

void svgConverter::writeFlowDigest()
{
    m_pagination->writeDigest();
}

QString svgConverter::flowDigestPath() const
{
    return m_texts->digestPath();
}

void svgConverter::setFlowDigestPath(const QString &path)
{
    m_texts->setDigestPath(path);
}

TextRenderSettings svgConverter::flowRenderSettings(int startWord, int seed)
{
    return m_pagination->renderSettings(startWord, seed);
}

bool svgConverter::renderFlowDocumentPages(int doc, int from, int last)
{
    return m_pagination->renderDocumentPages(doc, from, last);
}

void svgConverter::repaginateFlowDocument()
{
    m_pagination->repaginateDocument();
}

bool svgConverter::activateFlowPage(int index)
{
    return m_pagination->activatePage(index);
}

void svgConverter::rebuildEmptyFlowCell(int index)
{
    m_pagination->rebuildEmptyCell(index);
}

bool svgConverter::finalRenderActive() const
{
    return m_pagination->finalRenderActive();
}
