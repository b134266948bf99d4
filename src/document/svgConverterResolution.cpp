// What a page is drawn from: the document's source, the stored text of text
// documents and the keys under which pages and resolved texts are kept; the
// content resolution keeps the texts and the controller tells it where the
// open pages' texts come from.
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowMatrix.h"
#include "document/GenerationGuard.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"
#include "text/TextSvgWriter.h"

int svgConverter::documentSlot() const
{
    return m_documentMode == FileBatch ? std::max(m_activeFileIndex, 0) : 0;
}

rv::ResolvedTextKey svgConverter::activeResolvedTextKey() const
{
    const bool validActive = m_activeFileIndex >= 0 && std::size_t(m_activeFileIndex) < m_pages.size();
    const int activeRow = validActive ? m_pages[std::size_t(m_activeFileIndex)]->mergeRowNumber : -1;
    switch (m_documentMode) {
    case FileBatch:
        return m_content->effectiveRowSeed(std::max(m_activeFileIndex, 0), activeRow, 0);
    case FlowDocument:
        return m_content->effectiveRowSeed(0, -1, ContentResolution::kMergeFlagGiven);
    case FlowMerge: {
        // Each flow-merge document is resolved for its own row.
        const int doc = m_matrix->documents().empty() ? -1 : m_matrix->activeDocIndex();
        const int row = doc >= 0 ? m_matrix->documents()[std::size_t(doc)].row : -1;
        return m_content->effectiveRowSeed(
            0, row, ContentResolution::kMergeFlagGiven | (row >= 0 ? ContentResolution::kMergeFlagOn : 0));
    }
    default:
        return m_content->effectiveRowSeed(0, activeRow, 0);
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
    const TextRenderRequest request = textRenderRequestFrom(m_textRender->settings());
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
    if (m_textRender->document() && !m_textRender->document()->svgBody().empty())
        return m_textRender->document()->generateSvg();
    qCWarning(logSvg) << "getCurrentSvgSource: No text document content available";
    return {};
}

svgConverter::MergePreflightKey svgConverter::mergePreflightKey()
{
    MergePreflightKey key;
    key.slot = documentSlot();
    key.templateRevision = m_content->templates().revision(key.slot);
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
    const TextRenderSettings settings = m_textRender->settings();
    key.fontSetupHash = textbridge::fontSetupHash(textRenderRequestFrom(settings));
    key.csvPath = QString::fromStdString(settings.csvFilePath);
    const QFileInfo csv(key.csvPath);
    if (!key.csvPath.isEmpty() && csv.exists()) {
        key.csvModifiedMs = csv.lastModified().toMSecsSinceEpoch();
        key.csvSize = csv.size();
    }
    return key;
}

std::unique_ptr<ContentResolution> svgConverter::makeContentResolution()
{
    return std::make_unique<ContentResolution>(ContentResolution::Ties {
        [this] { return m_textRender->settings(); },
        [this] { return m_textRender->document(); },
        [this] { m_dataMerge->ensurePreflight(); },
        [this]() -> const MergePreflightFacts & { return m_merge->facts(); },
        [this](int slot) -> std::optional<rv::TextDocumentLoadResult> {
            const bool batchPage
                = m_documentMode == FileBatch && slot >= 0 && std::size_t(slot) < m_pages.size();
            const QString path = batchPage ? m_pages[std::size_t(slot)]->inputFile : m_inputFile;
            const QString docId = batchPage ? m_pages[std::size_t(slot)]->docId : m_currentDocId;
            if (path.isEmpty() || path == QLatin1String("Unassigned"))
                return std::nullopt;
            return loadSourceFor(docId, path);
        },
        [this] {
            ContentResolution::Pages pages;
            pages.flowed = m_documentMode == FlowDocument || m_documentMode == FlowMerge;
            pages.fileBatch = m_documentMode == FileBatch;
            pages.currentKind = m_currentDocumentKind;
            if (pages.flowed) {
                for (const FlowDocumentEntry &entry : m_matrix->documents())
                    pages.rows.push_back(entry.row);
                return pages;
            }
            for (const std::unique_ptr<PageSnapshot> &page : m_pages) {
                pages.rows.push_back(page->mergeRowNumber);
                pages.kinds.push_back(page->documentKind);
            }
            return pages;
        },
        [this] { return m_pageRerenderInProgress; },
        [this](const QString &message, bool signature) { m_guard->storeResolutionError(message, signature); },
        [this](const QString &error) { emit requestToast(tr("Scriptalizer service failed: %1").arg(error)); },
        [this](std::int32_t source, bool frozen) { m_guard->setTextContent(source, frozen); },
        [this] {
            if (!m_merge->facts().signatureBlocked)
                return;
            // The content resolved, so the signature it needs was there after all.
            m_merge->clearSignatureBlock();
            emit preflightResultChanged();
            emit blockingErrorChanged();
        },
    });
}

ContentResolution &svgConverter::contentResolution() const
{
    return *m_content;
}
