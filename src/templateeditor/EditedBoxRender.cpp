/*
 * Renders the text box under edit as one job on the text engine's executor. The job composes the
 * box's element from the live text and preedit, swaps it into a page that holds only this box,
 * runs the engine, and turns the resulting strokes into polygons and a caret layout.
 * makeStrokeEditRequest hashes the box and context into the request's key, which travels through
 * the job into the result. The callback runs inside the job, on whatever thread the executor uses,
 * unless the job is refused.
 */
#include "templateeditor/EditedBoxRender.h"

#include "templateeditor/BoxRenderKeys.h"
#include "templateeditor/StrokeShapes.h"

#include "base/NumberText.h"
#include "gcodecore/svg/DocumentParse.h"
#include "template/TemplateSvgWriter.h"
#include "template/TextBoxWriter.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextSeeds.h"

#include <QElapsedTimer>
#include <QPainterPath>

#include <algorithm>
#include <exception>
#include <utility>

namespace rv::templateeditor {

namespace {

const QString kTextRenderFailed = QStringLiteral("Text render failed");
constexpr char kUnit = '\x1f';
constexpr char kRecord = '\x1e';
constexpr char kGroup = '\x1d';

std::int64_t processClock()
{
    // Started on the first call, so the value has no meaning by itself; only the difference of two
    // readings does.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.nsecsElapsed();
}

// Hashed numbers are fixed with six decimals, so equal values hash alike.
void addNumber(std::string &bytes, double value)
{
    rv::base::appendFixedDecimals(bytes, 6, value);
    bytes += kUnit;
}

// The spans' letters and the box's id are not hashed. Lengths matter because composeEditedElement
// spreads the live text over the spans by them, so a changed length can move a style boundary even
// when the styles are the same.
quint64 boxHash(const tmpl::TextBox &box, bool withLengths)
{
    std::string bytes;
    addNumber(bytes, box.rect.x);
    addNumber(bytes, box.rect.y);
    addNumber(bytes, box.rect.w);
    addNumber(bytes, box.rect.h);
    addNumber(bytes, box.quarterTurns);
    addNumber(bytes, static_cast<int>(box.overflow));
    bytes += box.penColor;
    bytes += kRecord;
    for (const tmpl::Paragraph &paragraph : box.paragraphs) {
        addNumber(bytes, static_cast<int>(paragraph.align));
        addNumber(bytes, paragraph.gapBeforeRatio);
        for (const tmpl::Span &span : paragraph.spans) {
            bytes += span.fontFamily;
            bytes += kUnit;
            addNumber(bytes, span.fontSizePt);
            // Counted in UTF-16 units, as distribute counts them, and not in UTF-8 bytes: "é"
            // counts 1, not 2.
            if (withLengths)
                addNumber(bytes, static_cast<double>(QString::fromStdString(span.text).size()));
        }
        bytes += kGroup;
    }
    return fnv64(bytes);
}

quint64 contextHash(const document::TemplateRenderContext &context, const std::string &boxId)
{
    text::TextRenderRequest settings = text::textRenderRequestFrom(context.options);
    // The edited box renders without variations, so switching them on or off in the page's options
    // must not change the hash.
    settings.defectsEnabled = false;
    std::string bytes = text::renderSettingsFingerprint(settings);
    bytes += kUnit;
    bytes += std::to_string(context.signatureGeneration);
    bytes += kUnit;
    // The box's derived seed is hashed, since it is the one the render uses.
    bytes += std::to_string(boxSeed(context.seed, boxId));
    return fnv64(bytes);
}

StrokeEditResult failedResult(const StrokeEditKey &key, const QString &error)
{
    StrokeEditResult result;
    result.key = key;
    result.failed = true;
    result.error = error;
    return result;
}

// The page around the box, the box showing the edited element; false when
// the box's own text is not found in the page.
bool composePage(const StrokeEditRequest &request, const QString &element, std::string &page)
{
    tmpl::TemplateModel model;
    model.docId = "stroke-edit";
    model.page = request.page;
    model.boxes.push_back(request.box);
    // The page is written with the stored box first and its element is then swapped as text. This
    // works only while textBoxSvg yields exactly the bytes that templateModelToSvg writes for the
    // same box.
    page = templateModelToSvg(model);
    const std::string own = textBoxSvg(request.box);
    const std::size_t at = page.find(own);
    // An empty string is found at position 0, so without this test the element would be inserted
    // in front of the document.
    if (own.empty() || at == std::string::npos)
        return false;
    page.replace(at, own.size(), element.toStdString());
    return true;
}

// The strokes in page millimetres; false when non-empty output can't be read.
bool readPolygons(const std::string &svg, QList<QPolygonF> &polygons)
{
    // No output is a valid result, for example for a box without text, and leaves the list of
    // polygons empty.
    if (svg.empty())
        return true;
    if (!isSvgDocument(svg))
        return false;
    rvsvgcore::DocumentTextOptions options;
    options.cutAtPage = false;
    const rvsvgcore::ParsedDocumentText parsed = rvsvgcore::parseDocumentText(svg, options);
    if (!parsed.image)
        return false;
    for (const rvsvgcore::NSVGshape *shape = parsed.image->shapes; shape; shape = shape->next) {
        // Shapes without a colour draw nothing and add no polygons.
        if (!shapeColor(*shape))
            continue;
        for (const QPolygonF &polygon : shapePath(*shape).toSubpathPolygons()) {
            if (!polygon.isEmpty())
                polygons.append(polygon);
        }
    }
    return true;
}

void runJob(const StrokeEditRequest &request, const StrokeEditRenderHooks &hooks, StrokeEditResult &result)
{
    // The map is filled while the element is written, so it describes the same text that the
    // engine lays out.
    const QString element = composeEditedElement(
        request.box, request.text, request.preeditPosition, request.preeditText, &result.compositionMap);
    std::string page;
    const bool composed = composePage(request, element, page);
    text::TextRenderResult rendered;
    bool failed = !composed;
    if (composed) {
        const text::TextRenderRequest options = editedBoxRenderRequest(request.renderContext, request.box.id);
        rendered = hooks.render ? hooks.render(page, options) : text::renderText(page, options, true);
        failed = !rendered.ok || rendered.fatal;
    }
    // Replaces the generation from the request with the one read after rendering. If fonts changed
    // in between, the result's key differs from the request's key, and a consumer that compares
    // keys can tell.
    result.key.fontGeneration = text::TextEngineExecutor::instance().fontGeneration();
    if (!composed) {
        result.failed = true;
        result.error = QStringLiteral("The edited box is missing from its composed page");
        return;
    }
    if (failed) {
        result.failed = true;
        result.error = rendered.error.empty() ? kTextRenderFailed : QString::fromStdString(rendered.error);
        return;
    }
    // Unreadable strokes would leave an invisible box in stroke mode: fail,
    // so the box shows as plain text instead.
    if (!readPolygons(rendered.svg, result.polygons)) {
        result.polygons.clear();
        result.failed = true;
        result.error = kTextRenderFailed;
        return;
    }
    const auto found = std::find_if(rendered.blockLayouts.begin(), rendered.blockLayouts.end(),
        [&](const ElementLayout &layout) { return layout.id == request.box.id; });
    // The strokes are still valid here, so the result counts as successful but has a null layout;
    // consumers must test the layout separately from the failed flag.
    if (found == rendered.blockLayouts.end())
        return;
    result.elementLayout = *found;
    // The layout maps between engine positions and the edit text, so it needs the map and text of
    // this very request, along with the turn, scale and box corner the caller set.
    result.layout = std::make_shared<const StrokeEditLayout>(result.elementLayout, result.compositionMap,
        request.text, request.quarterTurns, request.pxPerMm, request.boxRect.x, request.boxRect.y);
}

}  // namespace

text::TextRenderRequest editedBoxRenderRequest(
    const document::TemplateRenderContext &context, const std::string &boxId)
{
    text::TextRenderRequest request
        = boxRenderRequest(text::textRenderRequestFrom(context.options), boxSeed(context.seed, boxId));
    // Set after boxRenderRequest, which leaves the variations as the page has them.
    request.defectsEnabled = false;
    return request;
}

StrokeEditRequest makeStrokeEditRequest(quint64 serial, quint64 documentRevision, quint64 preeditRevision,
    const tmpl::TextBox &box, const document::TemplateRenderContext &context, quint64 fontGeneration)
{
    // Fills only the key. The caller still has to set the text, preedit, box, page, render
    // context, scale, box rectangle and turns before renderEditedBox; the box and context must be
    // the ones hashed here, or the key would describe a different state.
    StrokeEditRequest request;
    request.serial = serial;
    request.boxId = QString::fromStdString(box.id);
    request.documentRevision = documentRevision;
    request.preeditRevision = preeditRevision;
    request.boxHash = boxHash(box, true);
    request.boxStyleHash = boxHash(box, false);
    request.contextHash = contextHash(context, box.id);
    request.fontGeneration = fontGeneration;
    return request;
}

void renderEditedBox(TemplateEditHost &, const StrokeEditRequest &request,
    std::function<void(StrokeEditResult)> callback, const StrokeEditRenderHooks &hooks)
{
    const QString jobKey = hooks.jobKey.isEmpty() ? QStringLiteral("rv-stroke-edit") : hooks.jobKey;
    text::TextEngineExecutor &executor = text::TextEngineExecutor::instance();
    // Request, callback and hooks are captured by value because the job may run after this call
    // has returned and its references are gone.
    const quint64 id = executor.enqueue(false, jobKey, [request, callback, hooks]() {
        const auto clock = hooks.clock ? hooks.clock : std::function<std::int64_t()>(processClock);
        StrokeEditResult result;
        // An exception becomes a failed result, so the callback still hears about the job. The
        // callback itself is called after the try block: if it throws, it is not called a second
        // time with a failure.
        try {
            const std::int64_t start = clock();
            result.key = request.key();
            runJob(request, hooks, result);
            // Nanoseconds to milliseconds: 2500000 becomes 2.5. A result built from an exception
            // keeps 0.
            result.elapsedMs = static_cast<double>(clock() - start) / 1000000.0;
        } catch (const std::exception &error) {
            result = failedResult(
                request.key(), QStringLiteral("Text render failed: %1").arg(QString::fromUtf8(error.what())));
        } catch (...) {
            result = failedResult(request.key(), kTextRenderFailed);
        }
        callback(std::move(result));
    });
    // The job holds its own copy of the callback, so this one can still be called when the
    // executor takes no job.
    if (id == 0)
        callback(failedResult(request.key(), QStringLiteral("The text engine is shut down")));
}

}  // namespace rv::templateeditor
