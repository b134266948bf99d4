// Merge rows as the interface reads them (the merge rows count them), the
// payload range of merge requests, seeds and the project-load queries.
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

bool svgConverter::mergeRangeFatal() const
{
    return m_merge->rangeFatal();
}

void svgConverter::clampMergeRowRange(int &start, int &end) const
{
    m_merge->clampRange(start, end);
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

std::pair<int, int> svgConverter::mergeUnusedRows() const
{
    return m_merge->unusedRows();
}

void svgConverter::applyPayloadRowRange(const QString &csvPath)
{
    m_dataMerge->applyPayloadRowRange(csvPath);
}

void svgConverter::ensureRenderSeed()
{
    m_merge->ensureSeedBase();
}

std::int32_t svgConverter::rowSeedBase() const
{
    return m_merge->seedBase();
}

void svgConverter::setRowSeedBase(std::int32_t seed)
{
    m_merge->setSeedBase(seed);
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
