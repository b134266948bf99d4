// Merge rows as the interface reads them (the merge rows count them), the
// payload range of merge requests and the project-load queries.
#include "document/DataMerge.h"
#include "document/MergeRows.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"

int svgConverter::maxMergeDocuments() const
{
    return MergeRows::kMaxDocuments;
}

int svgConverter::maxMergeRangeRows() const
{
    return m_merge->maxRangeRows();
}

bool svgConverter::rowRangeSetsPageCount() const
{
    return m_merge->rangeSetsPageCount();
}

bool svgConverter::hasFatalMergeError() const
{
    return m_merge->hasFatalError();
}

int svgConverter::mergeDocumentCount() const
{
    return m_merge->documentCount();
}

bool svgConverter::mergeDocumentCountCapped() const
{
    return m_merge->documentCountCapped();
}

bool svgConverter::mergeDocumentCountLimitedByCsv() const
{
    return m_merge->documentCountLimitedByCsv();
}

int svgConverter::mergeUnusedRowFirst() const
{
    return m_merge->unusedRows().first;
}

int svgConverter::mergeUnusedRowLast() const
{
    return m_merge->unusedRows().second;
}

void svgConverter::applyPayloadRowRange(const QString &csvPath)
{
    m_dataMerge->applyPayloadRowRange(csvPath);
}

bool svgConverter::projectNeedsTextRerender() const
{
    if (!m_settings || m_documentText == NoText)
        return false;
    if (m_settings->textDataMergeEnabled())
        return true;
    return m_documentText == TextDocument && m_settings->textOverflow() == 4;
}

bool svgConverter::activeContentDigestStale()
{
    if (m_documentText == NoText || m_activeFileIndex < 0 || std::size_t(m_activeFileIndex) >= m_pages.size())
        return false;
    const QByteArray &digest = m_pages[std::size_t(m_activeFileIndex)]->contentDigest;
    return !digest.isEmpty() && digest != contentDigestFor(m_currentDocId);
}
