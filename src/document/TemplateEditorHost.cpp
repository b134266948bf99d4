// What the template editor asks of the document controller: placement,
// default text, render context, names, and the operations the build's
// editor switch decides.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "document/TemplateEditorHost.h"

#include "base/FileReplacing.h"
#include "base/LocalPathFromUrl.h"
#include "base/NumberText.h"
#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/DocumentTemplates.h"
#include "document/InputSourceStore.h"
#include "document/LiveDocument.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/PrivateTempFiles.h"
#include "document/SignatureFile.h"
#include "document/TemplateSvgFile.h"
#include "document/TextDocumentRender.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "template/NumberText.h"
#include "template/TemplateSvgWriter.h"
#include "text/SharedEngine.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

// The references, including those inside concerns, are kept and not copied, so the objects behind
// them must outlive the host. The settings come later through setSettings; until then the methods
// that need them return fallbacks or nothing.
TemplateEditorHost::TemplateEditorHost(const DocumentPages &pages, const DocumentContext &context,
    const LiveDocument &live, DocumentTemplates &templates, const InputSourceStore &sources,
    Concerns concerns, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_live(live)
    , m_templates(templates)
    , m_sources(sources)
    , m_concerns(concerns)
    , m_ties(std::move(ties))
{ }

namespace {

// The log gets every refusal, while error may be null when the caller doesn't want the text.
void logApplyTemplateRefusal(const QString &message, QString *error)
{
    qCWarning(rvsvgcore::logSvg).noquote() << "applyTemplate: refused:" << message;
    if (error)
        *error = message;
}

}  // namespace

QString TemplateEditorHost::missingText()
{
    return tr("The Template Editor is not available in this build.");
}

std::int32_t TemplateEditorHost::activeSeed() const
{
    const PageSnapshot *active = m_pages.active();
    return active ? active->randSeed : m_context.renderSeed();
}

// Builds the matrix that takes the loaded page's own coordinates to the paper: scale, quarter
// turn, shift to the offset, then a flip of the y axis. It describes the live document, so it
// holds for the active page only.
std::optional<rv::tmpl::Affine> TemplateEditorHost::placementForActive() const
{
    const double w = m_live.loadedWidth(), h = m_live.loadedHeight();
    // Written as !(w > 0.0) so that a NaN size is refused too; w <= 0.0 would let it pass.
    if (!m_settings || m_pages.activeIndex() < 0 || !(w > 0.0) || !(h > 0.0))
        return std::nullopt;
    const double s = m_settings->svgScale();
    const double x0 = m_settings->svgXoffset(), y0 = m_settings->svgYoffset();
    // The % operator keeps the sign of a negative number, so -1 would index before the table.
    // Adding 4 and reducing again gives 3.
    const int r = ((m_settings->svgRotation() % 4) + 4) % 4;
    const double paper = m_settings->paperY();
    // One pair per quarter turn, kept as whole numbers so that the matrix gets exact zeros, which
    // sine and cosine would not give. Row 0 makes a = s and d = -s: an unturned page with y
    // pointing up.
    static constexpr int kFactors[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    const double k = kFactors[r][0], n = kFactors[r][1];
    const bool odd = r % 2 != 0;
    // Half the size of the page as it lies on the paper; an odd quarter turn swaps width and
    // height.
    const double hx = s * (odd ? h : w) / 2.0, hy = s * (odd ? w : h) / 2.0;

    // Machine coordinates (y up), then flipped to page coordinates (y down).
    const double a = -s * k, b = -s * n, c = -s * n, d = s * k;
    // The shift puts the page's centre at (x0 + hx, y0 + hy), whatever the turn, so the offset
    // stays the lower left corner of the turned page. Example: scale 1, no turn, a 100 by 50 page
    // at offset (10, 20) gives e = 10 and f = 70.
    const double e = x0 + hx + s * (w / 2.0) * k + s * (h / 2.0) * n;
    const double f = y0 + hy + s * (w / 2.0) * n - s * (h / 2.0) * k;
    // Flipping negates the y parts and measures from the paper's top. With paper height 297 the
    // example's f of 70 becomes 227, and the page's lower edge lands at 277, which is 20 above the
    // paper's bottom.
    const rv::tmpl::Affine placement {a, -b, c, -d, e, paper - f};
    if (!rv::base::decomposeQuarterTurnScale(placement)) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "templatePlacementForActive: not a finite quarter-turn similarity:"
            << QString::fromStdString(rv::tmpl::formatMatrix(placement));
        return std::nullopt;
    }
    return placement;
}

// Family and size fall back separately, so an empty family doesn't discard a valid size. The
// isfinite test is needed because infinity also passes size > 0.
rv::tmpl::Span TemplateEditorHost::defaultSpan() const
{
    rv::tmpl::Span span {std::string(), "Hershey Sans 1-stroke", 12.0};
    if (!m_settings)
        return span;
    const std::string family = m_settings->textRenderSettings().fontSelection;
    if (!family.empty())
        span.fontFamily = family;
    const double size = m_settings->textDefaultFontSize();
    if (std::isfinite(size) && size > 0.0)
        span.fontSizePt = size;
    return span;
}

quint64 TemplateEditorHost::csvContentGeneration()
{
    CsvIdentity identity;
    const QString path = m_settings ? m_settings->textCsvFilePath() : QString();
    if (!path.isEmpty()) {
        identity.path = path.toUtf8();
        const QFileInfo info(path);
        // For a missing file size and time stay -1, which differs from an empty file's size of 0,
        // so a file that appears or vanishes moves the number too.
        if (info.exists()) {
            identity.size = info.size();
            identity.modifiedMs = info.lastModified().toMSecsSinceEpoch();
        }
    }
    identity.hash = m_concerns.merge.facts().csvHash;
    // With no identity stored yet the first call always counts up, so results start at 1 and the 0
    // in a default TemplateRenderContext never equals a computed one.
    if (m_csvIdentity && *m_csvIdentity == identity)
        return m_csvContentGeneration;
    m_csvIdentity = identity;
    return ++m_csvContentGeneration;
}

TemplateRenderContext TemplateEditorHost::editRenderContext()
{
    TemplateRenderContext context;
    if (!m_settings)
        return context;
    // Must run before revision() is read below, or the context would carry the generation of the
    // signature as it was before the refresh.
    m_concerns.signature.refresh();
    context.options = m_concerns.textRender.settings();
    context.settingsFingerprint = QString::fromStdString(
        rv::text::renderSettingsFingerprint(rv::text::textRenderRequestFrom(context.options)));
    context.csvContentGeneration = csvContentGeneration();
    context.signatureGeneration = m_concerns.signature.revision();
    context.seed = activeSeed();
    // A seed of 0 is replaced for this context only and not written back to the page, so a later
    // call can draw a different one.
    if (context.seed == 0)
        context.seed = rv::text::newRandomSeed();
    return context;
}

QString TemplateEditorHost::svgFileNameFor(int fileIndex) const
{
    QString base = m_ties.sourcePathForDocument(fileIndex);
    if (base.isEmpty())
        base = m_live.loadedFileString();
    // Only the last suffix is cut: "card.v2.svg" becomes "card.v2-template.svg". With no path at
    // all the name is "template.svg".
    const QString stem = QFileInfo(base).completeBaseName();
    return (stem.isEmpty() ? QStringLiteral("template") : stem + QStringLiteral("-template"))
        + QStringLiteral(".svg");
}

bool TemplateEditorHost::mergeEnabled() const
{
    return m_settings && m_settings->textDataMergeEnabled();
}

std::pair<double, double> TemplateEditorHost::paperSize() const
{
    // Negative sizes mark the paper as unknown; loadBlankTemplate refuses them with its test for
    // values above zero.
    if (!m_settings)
        return {-1.0, -1.0};
    return {m_settings->paperX(), m_settings->paperY()};
}

std::array<double, 4> TemplateEditorHost::drawingMargins() const
{
    if (!m_settings)
        return {};
    return {m_settings->xMargin(), m_settings->yMargin(), m_settings->xMarginRight(),
        m_settings->yMarginBottom()};
}

QString TemplateEditorHost::csvPath() const
{
    return m_settings ? m_settings->textCsvFilePath() : QString();
}

bool TemplateEditorHost::applyTemplate(int fileIndex, rv::tmpl::TemplateModel model, QString *error)
{
    if (error)
        error->clear();
    if (!m_available) {
        logApplyTemplateRefusal(missingText(), error);
        return false;
    }
    const QString docId = m_templates.targetDocId(fileIndex);
    if (docId.isEmpty()) {
        logApplyTemplateRefusal(tr("The document has no identity to apply a template to."), error);
        return false;
    }
    // Set before the model is turned into SVG, so that the SVG and the stored model are both made
    // from a model with the target document's identity, whatever the editor passed in.
    model.docId = docId.toStdString();
    QString why;
    // The source is replaced first and the model stored only if that worked, so a refusal leaves
    // the previous template in place. The model is still needed here and may be moved only
    // afterwards.
    if (!m_ties.applyEffectiveSource(
            fileIndex, QString::fromStdString(rv::tmpl::templateModelToSvg(model)), &why)) {
        logApplyTemplateRefusal(why, error);
        return false;
    }
    // The model keeps its own revision: the session that applied it compares against it.
    m_templates.restore(docId, std::move(model));
    // Called last, so that a receiver looking up docId already finds the new template.
    m_ties.templateApplied(fileIndex, docId);
    return true;
}

bool TemplateEditorHost::saveAsSvg(int fileIndex, const QString &pathOrUrl) const
{
    if (!m_available) {
        qCWarning(rvsvgcore::logSvg)
            << "saveTemplateAsSvg: refused: the Template Editor is not available in this build";
        return false;
    }
    // A document without an applied template is imported anew for the save, and the result isn't
    // stored as its template.
    const std::optional<rv::tmpl::TemplateModel> model = templateFor(fileIndex, nullptr);
    if (!model) {
        qCWarning(rvsvgcore::logSvg) << "saveTemplateAsSvg: the document has no template";
        return false;
    }
    QString why;
    if (!writeTemplateSvgFile(pathOrUrl, rv::tmpl::templateModelToSvg(*model), &why)) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "saveTemplateAsSvg: could not write" << pathOrUrl << ":" << why;
        return false;
    }
    return true;
}

bool TemplateEditorHost::loadBlankTemplate()
{
    // A blank page is offered only while no file is loaded, so it can't replace an open document.
    if (!m_available || !m_live.loadedFileString().isEmpty())
        return false;
    const auto [width, height] = paperSize();
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    // The user's own folder, so no other account can swap the file before it is read.
    const QString folder = privateTempFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kBlankTemplateFileName));
    const QString w = QString::fromStdString(rv::base::formatRoundTrip(width));
    const QString h = QString::fromStdString(rv::base::formatRoundTrip(height));
    // The viewBox repeats the size in millimetres, so one user unit is one millimetre: paper of
    // 210 by 297 gives "0 0 210 297".
    const QByteArray blank = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\"/>\n")
                                 .arg(w, h)
                                 .toUtf8();
    // The name is fixed, so each new blank overwrites the one before it.
    if (!rv::base::writeFileReplacing(path, [&blank] { return blank; }))
        return false;
    return m_ties.loadDocument(path);
}

}  // namespace rv::document
