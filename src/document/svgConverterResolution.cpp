// What a page is drawn from: the document's source, the stored text of text
// documents and the keys under which pages and resolved texts are kept.
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include "document/FlowMatrix.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/FontNames.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"
#include "text/TextSvgWriter.h"

int svgConverter::documentSlot() const
{
    return m_documentMode == FileBatch ? std::max(m_activeFileIndex, 0) : 0;
}

int svgConverter::pageSlot(std::size_t pageIndex) const
{
    return m_documentMode == FileBatch ? static_cast<int>(pageIndex) : 0;
}

rv::ResolvedTextKey svgConverter::effectiveRowSeed(int slot, int row, int flags) const
{
    const bool merge = (flags & kMergeFlagGiven) ? (flags & kMergeFlagOn) != 0
                                                 : (m_settings && m_settings->textDataMergeEnabled());
    int effectiveRow = -1;
    if (merge)
        effectiveRow = row >= 0 ? row : (m_settings ? m_settings->textDataRowStart() : 1);
    return {slot, effectiveRow};
}

rv::ResolvedTextKey svgConverter::activeResolvedTextKey() const
{
    const bool validActive = m_activeFileIndex >= 0 && std::size_t(m_activeFileIndex) < m_pages.size();
    const int activeRow = validActive ? m_pages[std::size_t(m_activeFileIndex)]->mergeRowNumber : -1;
    switch (m_documentMode) {
    case FileBatch:
        return effectiveRowSeed(std::max(m_activeFileIndex, 0), activeRow, 0);
    case FlowDocument:
        return effectiveRowSeed(0, -1, kMergeFlagGiven);
    case FlowMerge: {
        // Each flow-merge document is resolved for its own row.
        const int doc = m_matrix->documents().empty() ? -1 : activeDocIndex();
        const int row = doc >= 0 ? m_matrix->documents()[std::size_t(doc)].row : -1;
        return effectiveRowSeed(0, row, kMergeFlagGiven | (row >= 0 ? kMergeFlagOn : 0));
    }
    default:
        return effectiveRowSeed(0, activeRow, 0);
    }
}

QByteArray svgConverter::contentDigestFor(const QString &docId)
{
    std::string text;
    if (m_settings)
        text = rv::svgDocument(m_settings->paperX(), m_settings->paperY(), m_settings->xMargin(),
            m_settings->yMargin(), m_settings->xMarginRight(), m_settings->yMarginBottom(),
            m_settings->textDefaultFontSize());
    const QByteArray effective = m_inputSources.effectiveHash(docId);
    if (!effective.isEmpty())
        text += "\n<!-- effective:" + effective.toHex().toStdString() + " -->";
    const TextRenderRequest request = textRenderRequestFrom(textRenderSettings());
    return QByteArray::fromStdString(textbridge::renderSettingsFingerprintWith(request, text));
}

std::string svgConverter::getCurrentSvgSource()
{
    const bool hasEffective = m_inputSources.hasEffective(m_currentDocId);
    const auto sourceText = [&] {
        const std::optional<QByteArray> text = readSourceFor(m_currentDocId, m_inputFile, false);
        return text ? text->toStdString() : std::string();
    };
    if (m_documentText != TextDocument) {
        if (m_currentDocumentKind != 2 || hasEffective)
            return sourceText();
        // A template document's original is never drawn in its place.
        qCWarning(logSvg) << "getCurrentSvgSource: template" << m_currentDocId
                          << "has no effective source; not drawing its original";
        return {};
    }
    if (hasEffective)
        return sourceText();
    if (m_textDocument && !m_textDocument->svgBody().empty())
        return m_textDocument->generateSvg();
    qCWarning(logSvg) << "getCurrentSvgSource: No text document content available";
    return {};
}

bool svgConverter::regenerateTemplateEntry(int slot)
{
    const bool batchPage = m_documentMode == FileBatch && slot >= 0 && std::size_t(slot) < m_pages.size();
    const QString path = batchPage ? m_pages[std::size_t(slot)]->inputFile : m_inputFile;
    const QString docId = batchPage ? m_pages[std::size_t(slot)]->docId : m_currentDocId;
    if (path.isEmpty() || path == QLatin1String("Unassigned"))
        return false;
    const rv::TextDocumentLoadResult read = loadSourceFor(docId, path);
    if (!read.ok || !read.isTextDocument || !m_settings)
        return false;
    rv::TextDocumentHandler scratch(m_settings);
    if (!scratch.load(QByteArray::fromStdString(read.text), textDocumentKindFor(read.type), false))
        return false;
    m_textTemplates.set(slot, scratch.content());
    return true;
}

bool svgConverter::restoreTemplateEntry(int slot, const QByteArray &payload)
{
    if (m_textTemplates.restore(slot, std::string_view(payload.constData(), std::size_t(payload.size()))))
        return true;
    qCWarning(logSvg) << "restoreTemplateEntry: corrupt template payload"
                      << "for index" << slot << "- entry skipped";
    return false;
}

bool svgConverter::restoreResolvedEntry(int slot, int row, const QByteArray &blob)
{
    if (m_resolvedTexts.restoreEntry(
            {slot, row}, std::string_view(blob.constData(), std::size_t(blob.size()))))
        return true;
    qCWarning(logSvg) << "Resolved entry" << slot << "/" << row
                      << "did not restore; re-resolving on next need";
    return false;
}

int svgConverter::pruneResolvedTexts()
{
    std::vector<rv::ResolvedTextKey> keep;
    if (m_documentMode == FlowDocument || m_documentMode == FlowMerge) {
        for (const FlowDocumentEntry &entry : m_matrix->documents())
            keep.push_back(
                effectiveRowSeed(0, entry.row, kMergeFlagGiven | (entry.row >= 0 ? kMergeFlagOn : 0)));
        if (m_matrix->documents().empty())
            keep.push_back(effectiveRowSeed(0, -1, kMergeFlagGiven));
    } else if (m_pages.empty()) {
        keep.push_back(effectiveRowSeed(0, -1, 0));
    } else {
        for (std::size_t i = 0; i < m_pages.size(); ++i)
            keep.push_back(effectiveRowSeed(pageSlot(i), m_pages[i]->mergeRowNumber, 0));
    }
    return static_cast<int>(m_resolvedTexts.pruneTo(keep));
}

int svgConverter::pruneTextTemplates()
{
    std::vector<int> keep;
    if (m_documentMode == FileBatch) {
        // Pages drawn from an effective source keep no template.
        for (std::size_t i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i]->documentKind != 2)
                keep.push_back(static_cast<int>(i));
        }
    } else if (m_currentDocumentKind != 2) {
        keep.push_back(0);
    }
    return static_cast<int>(m_textTemplates.pruneTo(keep));
}

void svgConverter::resolveFontNames(rv::TextContent &content, const TextRenderSettings &settings)
{
    const std::string fallback = textbridge::internalFontName(settings.fontSelection);
    const auto resolve = [&](std::optional<std::string> &family) {
        family = family ? textbridge::internalFontName(*family) : fallback;
    };
    for (rv::TextParagraph &paragraph : content.paragraphs) {
        for (rv::TextRun &run : paragraph.runs)
            resolve(run.fontFamily);
    }
    resolve(content.fontFamily);
}

svgConverter::MergePreflightKey svgConverter::mergePreflightKey()
{
    MergePreflightKey key;
    key.slot = documentSlot();
    key.templateRevision = m_textTemplates.revision(key.slot);
    if (m_inputSources.hasEffective(m_currentDocId)) {
        key.sourceId = QStringLiteral("effective:") + m_currentDocId;
        key.effectiveHash = m_inputSources.effectiveHash(m_currentDocId);
    } else if (!key.templateRevision) {
        key.sourceId = m_inputFile;
        const QFileInfo source(m_inputFile);
        if (source.exists()) {
            key.sourceModifiedMs = source.lastModified().toMSecsSinceEpoch();
            key.sourceSize = source.size();
        }
    }
    const TextRenderSettings settings = textRenderSettings();
    key.fontSetupHash = textbridge::fontSetupHash(textRenderRequestFrom(settings));
    key.csvPath = QString::fromStdString(settings.csvFilePath);
    const QFileInfo csv(key.csvPath);
    if (!key.csvPath.isEmpty() && csv.exists()) {
        key.csvModifiedMs = csv.lastModified().toMSecsSinceEpoch();
        key.csvSize = csv.size();
    }
    return key;
}
