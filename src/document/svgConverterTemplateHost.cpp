// What the template editor asks of the document controller: placement,
// default text, render context, names, and the operations the build's
// editor switch decides.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "document/PrivateTempFiles.h"
#include "document/TemplateSvgFile.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/FileReplacing.h"
#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "template/NumberText.h"
#include "template/TemplateSvgWriter.h"
#include "text/SharedEngine.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

// Gathers settings, the active page and the merge data into plain values for the template editor,
// and turns an edited model back into a document. applyTemplate writes the model out as SVG, hands
// that to applyEffectiveSource, and records the model only once the new source has been accepted,
// so a refusal keeps the earlier template. loadBlankTemplate writes an empty SVG of the paper's
// size and opens it like a file. Getters that need settings return a fallback value when there are
// none.
QString svgConverter::templateEditorMissingText()
{
    return tr("The Template Editor is not available in this build.");
}

std::int32_t svgConverter::activeSeed() const
{
    const PageSnapshot *active = pageAt(m_activeFileIndex);
    return active ? active->randSeed : m_renderSeed;
}

// Maps document coordinates to the page. With scale 1, a 100 by 50 document, offsets 10 and 20,
// rotation 0 and paper height 200, e is 10 + 50 - 50 = 10 and f is 20 + 25 + 25 = 70. The
// document's origin lands at (10, 130) and its lower edge at 180, which is 20 above the paper's
// bottom.
std::optional<rv::tmpl::Affine> svgConverter::templatePlacementForActive() const
{
    const double w = m_loadedFileWidth, h = m_loadedFileHeight;
    // The negated comparisons also turn away a NaN size, which w <= 0.0 would let through.
    if (!m_settings || m_activeFileIndex < 0 || !(w > 0.0) || !(h > 0.0))
        return std::nullopt;
    const double s = m_settings->svgScale();
    const double x0 = m_settings->svgXoffset(), y0 = m_settings->svgYoffset();
    // C++ keeps the sign in %, so a turn of -1 becomes 3 and 5 becomes 1. The result indexes
    // kFactors and must stay within 0 to 3.
    const int r = ((m_settings->svgRotation() % 4) + 4) % 4;
    const double paper = m_settings->paperY();
    static constexpr int kFactors[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    const double k = kFactors[r][0], n = kFactors[r][1];
    const bool odd = r % 2 != 0;
    // Half the size of the turned box. An odd quarter turn swaps width and height, so the offsets
    // keep naming the box's lower left corner at every rotation.
    const double hx = s * (odd ? h : w) / 2.0, hy = s * (odd ? w : h) / 2.0;

    // Machine coordinates (y up), then flipped to page coordinates (y down).
    const double a = -s * k, b = -s * n, c = -s * n, d = s * k;
    const double e = x0 + hx + s * (w / 2.0) * k + s * (h / 2.0) * n;
    const double f = y0 + hy + s * (w / 2.0) * n - s * (h / 2.0) * k;
    const rv::tmpl::Affine placement {a, -b, c, -d, e, paper - f};
    if (!rv::tmpl::decomposeQuarterTurnScale(placement)) {
        qCWarning(logSvg).noquote() << "templatePlacementForActive: not a finite quarter-turn similarity:"
                                    << QString::fromStdString(rv::tmpl::formatMatrix(placement));
        return std::nullopt;
    }
    return placement;
}

// Outside FileBatch all pages share the template kept under m_currentDocId. A page without an id
// gives an empty string in every mode, which applyTemplate refuses and hasAppliedTemplate answers
// with false.
QString svgConverter::templateTargetDocId(int fileIndex) const
{
    const QString id = docIdAt(fileIndex);
    return m_documentMode != FileBatch && !id.isEmpty() ? m_currentDocId : id;
}

rv::tmpl::Span svgConverter::templateDefaultSpan() const
{
    rv::tmpl::Span span {std::string(), "Hershey Sans 1-stroke", 12.0};
    if (!m_settings)
        return span;
    const std::string family = m_settings->textRenderSettings().fontSelection;
    if (!family.empty())
        span.fontFamily = family;
    // A zero, negative or non-finite size leaves the 12 pt default in place.
    const double size = m_settings->textDefaultFontSize();
    if (std::isfinite(size) && size > 0.0)
        span.fontSizePt = size;
    return span;
}

// The number rises when the path, size, modification time or preflight hash differs from the
// previous call, and stays the same otherwise. Only the last identity is remembered, so going from
// one file to another and back counts as two changes.
quint64 svgConverter::csvContentGeneration()
{
    CsvIdentity identity;
    const QString path = m_settings ? m_settings->textCsvFilePath() : QString();
    if (!path.isEmpty()) {
        identity.path = path.toUtf8();
        const QFileInfo info(path);
        if (info.exists()) {
            identity.size = info.size();
            identity.modifiedMs = info.lastModified().toMSecsSinceEpoch();
        }
    }
    identity.hash = mergePreflight().csvHash;
    if (m_csvIdentity && *m_csvIdentity == identity)
        return m_csvContentGeneration;
    m_csvIdentity = identity;
    return ++m_csvContentGeneration;
}

TemplateRenderContext svgConverter::templateEditRenderContext()
{
    TemplateRenderContext context;
    if (!m_settings)
        return context;
    // Comes before the options and the signature revision are read, so both are taken after the
    // same refresh.
    refreshSignatureBytes();
    context.options = textRenderSettings();
    context.settingsFingerprint = QString::fromStdString(
        textbridge::renderSettingsFingerprint(textRenderRequestFrom(context.options)));
    context.csvContentGeneration = csvContentGeneration();
    context.signatureGeneration = signatureRevision();
    context.seed = activeSeed();
    // A seed of 0 counts as none. The new one goes into this context only; the page and
    // m_renderSeed keep what they had.
    if (context.seed == 0)
        context.seed = textbridge::newRandomSeed();
    return context;
}

// "card.v2.svg" gives "card.v2-template.svg", since only the last suffix is dropped. With no
// usable name the result is "template.svg".
QString svgConverter::templateSvgFileNameFor(int fileIndex) const
{
    QString base = sourcePathForDocument(fileIndex);
    if (base.isEmpty())
        base = m_loadedFileString;
    const QString stem = QFileInfo(base).completeBaseName();
    return (stem.isEmpty() ? QStringLiteral("template") : stem + QStringLiteral("-template"))
        + QStringLiteral(".svg");
}

bool svgConverter::templateMergeEnabled() const
{
    return m_settings && m_settings->textDataMergeEnabled();
}

// Without settings both sides are -1, which loadBlankTemplate's check for a positive size turns
// away.
std::pair<double, double> svgConverter::templatePaperSize() const
{
    if (!m_settings)
        return {-1.0, -1.0};
    return {m_settings->paperX(), m_settings->paperY()};
}

QString svgConverter::templateCsvPath() const
{
    return m_settings ? m_settings->textCsvFilePath() : QString();
}

void svgConverter::logApplyTemplateRefusal(const QString &message, QString *error) const
{
    qCWarning(logSvg).noquote() << "applyTemplate: refused:" << message;
    if (error)
        *error = message;
}

bool svgConverter::applyTemplate(int fileIndex, rv::tmpl::TemplateModel model, QString *error)
{
    if (error)
        error->clear();
    if (!m_templateEditorAvailable) {
        logApplyTemplateRefusal(templateEditorMissingText(), error);
        return false;
    }
    const QString docId = templateTargetDocId(fileIndex);
    if (docId.isEmpty()) {
        logApplyTemplateRefusal(
            QStringLiteral("The document has no identity to apply a template to."), error);
        return false;
    }
    model.docId = docId.toStdString();
    QString why;
    if (!applyEffectiveSource(fileIndex, QString::fromStdString(rv::tmpl::templateModelToSvg(model)), &why)) {
        logApplyTemplateRefusal(why, error);
        return false;
    }
    // The model keeps its own revision: the session that applied it compares against it.
    restoreTemplateModel(docId, std::move(model));
    // Sent after the model is stored, so a listener that looks the template up finds the one just
    // applied.
    emit templateApplied(fileIndex, docId);
    return true;
}

bool svgConverter::saveTemplateAsSvg(int fileIndex, const QString &pathOrUrl)
{
    if (!m_templateEditorAvailable) {
        qCWarning(logSvg) << "saveTemplateAsSvg: refused: the Template Editor is not available in this build";
        return false;
    }
    const std::optional<rv::tmpl::TemplateModel> model = templateFor(fileIndex);
    if (!model) {
        qCWarning(logSvg) << "saveTemplateAsSvg: the document has no template";
        return false;
    }
    QString why;
    if (!rv::writeTemplateSvgFile(pathOrUrl, rv::tmpl::templateModelToSvg(*model), &why)) {
        qCWarning(logSvg).noquote() << "saveTemplateAsSvg: could not write" << pathOrUrl << ":" << why;
        return false;
    }
    return true;
}

bool svgConverter::loadBlankTemplate()
{
    // An open document is never replaced by a blank one.
    if (!m_templateEditorAvailable || !m_loadedFileString.isEmpty())
        return false;
    const auto [width, height] = templatePaperSize();
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    // The user's own folder, so no other account can swap the file before it is read.
    const QString folder = rv::privateTempFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kBlankTemplateFileName));
    const QString w = QString::fromStdString(rv::tmpl::formatNumber(width));
    const QString h = QString::fromStdString(rv::tmpl::formatNumber(height));
    // The view box repeats the size in millimetres, so one user unit is one millimetre: 210 by 297
    // paper gets the view box 0 0 210 297.
    const QByteArray blank = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\"/>\n")
                                 .arg(w, h)
                                 .toUtf8();
    if (!writeFileReplacing(path, [&blank] { return blank; }))
        return false;
    return loadDocument(path);
}
