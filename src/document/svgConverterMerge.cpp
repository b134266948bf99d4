// The CSV data merge as the interface and the other concerns reach it: the
// data merge runs the preflights and takes what every render reports; the
// merge rows keep what they find.
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"

#include <cmath>

void svgConverter::makeDataMerge()
{
    m_dataMerge = std::make_unique<DataMerge>(*m_merge,
        DataMerge::Ties {
            [this] { return m_textRender->settings(); },
            [this] { return documentSlot(); },
            [this] { return mergePreflightKey(); },
            [this](int slot) { return m_content->templates().revision(slot); },
            [this] { return getCurrentSvgSource(); },
            [this](int slot) {
                const rv::TextContent *content = m_content->templates().find(slot);
                if (!content || !m_textRender->document())
                    return std::string();
                return m_textRender->document()->generateSvgFor(*content);
            },
            [this] { return m_documentText != NoText; },
            [this](QString *error) { return mergeSourceText(error); },
            [this] { return m_documentMode == MergeBatch || m_documentMode == FlowMerge; },
            [this] {
                m_texts->cache().clear();
                m_pageSwitch->invalidateParked();
            },
            [this] { notifyPreflightChanged(); },
            [this] { emit csvPreviewDataChanged(); },
            [this](const QString &message) { emit requestToast(message); },
        });
}

DataMerge &svgConverter::dataMerge() const
{
    return *m_dataMerge;
}

MergeRows &svgConverter::mergeRows() const
{
    return *m_merge;
}

QStringList svgConverter::preflightFieldNames() const
{
    return m_merge->facts().fieldNames;
}

QStringList svgConverter::preflightCsvColumns() const
{
    return m_merge->facts().csvColumns;
}

QStringList svgConverter::preflightMissingFields() const
{
    return m_merge->facts().missingFields;
}

int svgConverter::preflightCsvRowCount() const
{
    return m_merge->facts().csvRowCount;
}

int svgConverter::preflightMaxFutureOffset() const
{
    return m_merge->facts().maxFutureOffset;
}

bool svgConverter::preflightCsvValid() const
{
    return m_merge->facts().csvValid;
}

QString svgConverter::preflightCsvErrorMessage() const
{
    return m_merge->csvErrorMessage();
}

QString svgConverter::preflightCsvErrorSummary() const
{
    return m_merge->csvErrorSummary();
}

bool svgConverter::preflightHasRun() const
{
    return m_merge->facts().hasRun;
}

bool svgConverter::preflightSignatureBlocked() const
{
    return m_merge->facts().signatureBlocked;
}

QString svgConverter::preflightSignatureMessage() const
{
    return m_merge->facts().signatureMessage;
}

QString svgConverter::preflightMissingFieldsMessage() const
{
    return m_merge->missingFieldsMessage();
}

QStringList svgConverter::csvPreviewColumns() const
{
    return m_merge->previewColumns();
}

QVariantList svgConverter::csvPreviewRows() const
{
    return m_merge->previewRows();
}

int svgConverter::csvPreviewTotalRows() const
{
    return m_merge->previewTotalRows();
}

int svgConverter::csvPreviewFirstRowIndex() const
{
    return m_merge->previewFirstRowIndex();
}

void svgConverter::notifyPreflightChanged()
{
    emit preflightResultChanged();
    emit blockingErrorChanged();
}

std::optional<std::string> svgConverter::mergeSourceText(QString *error)
{
    if (m_documentText == TextDocument && !m_inputSources.hasEffective(m_currentDocId)) {
        if (m_textRender->document() && !m_textRender->document()->svgBody().empty())
            return m_textRender->document()->generateSvg();
        *error = QStringLiteral("No text document content available");
        return std::nullopt;
    }
    const rv::TextDocumentLoadResult read = loadSourceFor(m_currentDocId, m_inputFile);
    if (!read.ok) {
        *error = QString::fromStdString(read.error);
        return std::nullopt;
    }
    return read.text;
}

QVariantMap svgConverter::preflightMerge()
{
    return m_dataMerge->preflightAnswer();
}

void svgConverter::setStepSizeFromRender(const TextRenderResult &result, bool fromTextContent)
{
    m_stepSize = fromTextContent ? m_merge->rowsPerDocument() : result.rowsPerPage;
    emit pageStateChanged();
}

void svgConverter::updateTextOverflowScale(const TextRenderResult &result)
{
    if (!m_grouping)
        return;
    const double current = m_grouping->textOverflowScale;
    if (current == result.scale && !std::isnan(current) && !std::isnan(result.scale))
        return;
    m_grouping->textOverflowScale = result.scale;
    emit textOverflowScaleChanged();
}

void svgConverter::invalidateMergeCachesOnCsvChange(const QByteArray &previousCsvHash)
{
    m_dataMerge->csvHashReplaced(previousCsvHash);
}

void svgConverter::clearCsv()
{
    m_dataMerge->clearCsv();
}
