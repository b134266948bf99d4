// Merge rows: how the user's row range is bounded and counted into documents,
// the payload range of merge requests, seeds and the project-load queries.
#include <QFile>
#include <QUrl>

#include <algorithm>

#include "document/CsvDataRows.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextSeeds.h"

bool svgConverter::rowRangeSetsPageCount() const
{
    return m_settings && m_settings->textDataMergeEnabled() && m_preflight.hasRun
        && m_preflight.fieldNames.isEmpty();
}

bool svgConverter::hasFatalMergeError() const
{
    return m_preflight.hasRun && (m_preflight.signatureBlocked || mergeRangeFatal());
}

std::pair<int, int> svgConverter::boundedRows(int start, int end) const
{
    start = std::max(start, 1);
    if (end >= start + maxMergeRangeRows())
        end = start + maxMergeRangeRows() - 1;
    return {start, std::max(end, start)};
}

bool svgConverter::mergeRangeFatal() const
{
    if (!m_preflight.hasRun || !m_settings || !m_settings->textDataMergeEnabled()
        || m_preflight.fieldNames.isEmpty())
        return false;
    const int rows = m_preflight.csvRowCount;
    if (m_settings->textCsvFilePath().isEmpty() || !m_preflight.csvValid
        || !m_preflight.missingFields.isEmpty() || rows == 0)
        return true;
    const int start = m_settings->textDataRowStart();
    const int end = m_settings->textDataRowEnd();
    if (start > rows)
        return true;
    const int first = start <= 0 ? 1 : std::min(start, rows);
    int span = end < first ? 1 : std::min(end, rows) - first + 1;
    if (m_documentMode == FileBatch)
        span = 1;
    const int step = m_preflight.maxFutureOffset + 1;
    const int documents = std::max(1, span / step);
    const int lastNeeded = first + m_preflight.maxFutureOffset + (documents - 1) * step;
    return lastNeeded > rows;
}

void svgConverter::clampMergeRowRange(int &start, int &end) const
{
    std::tie(start, end) = boundedRows(start, end);
    if (mergeRangeFatal()) {
        end = start;
        return;
    }
    const int rows = m_preflight.csvRowCount;
    if (!rowRangeSetsPageCount() && rows > 0 && start <= rows)
        end = std::min(end, rows);
}

int svgConverter::countedLastRow(int start, int end) const
{
    if (mergeRangeFatal())
        return start;
    if (rowRangeSetsPageCount())
        return end;
    const int rows = m_preflight.csvRowCount;
    return start <= rows ? std::min(end, rows) : end;
}

int svgConverter::mergeDocumentCount() const
{
    if (!m_settings || !m_settings->textDataMergeEnabled())
        return 0;
    if (m_documentMode == FileBatch)
        return 1;
    const auto [start, end] = boundedRows(m_settings->textDataRowStart(), m_settings->textDataRowEnd());
    const int last = countedLastRow(start, end);
    return std::max(1, (last - start + 1) / (m_preflight.maxFutureOffset + 1));
}

bool svgConverter::mergeDocumentCountCapped() const
{
    if (!m_settings || !m_settings->textDataMergeEnabled() || m_documentMode == FileBatch)
        return false;
    const int start = m_settings->textDataRowStart();
    int end = m_settings->textDataRowEnd();
    const int rows = m_preflight.csvRowCount;
    if (!rowRangeSetsPageCount() && rows > 0 && rows >= start)
        end = end < start ? start : std::min(end, rows);
    const int uncapped = std::max(1, (end - std::max(start, 1) + 1) / (m_preflight.maxFutureOffset + 1));
    return mergeDocumentCount() < uncapped;
}

bool svgConverter::mergeDocumentCountLimitedByCsv() const
{
    if (!m_settings || !m_settings->textDataMergeEnabled() || m_documentMode == FileBatch)
        return false;
    const int start = m_settings->textDataRowStart();
    const int end = m_settings->textDataRowEnd();
    const int asked = std::max(1, (end - std::max(start, 1) + 1) / (m_preflight.maxFutureOffset + 1));
    if (mergeDocumentCount() >= asked)
        return false;
    return !mergeDocumentCountCapped();
}

std::pair<int, int> svgConverter::mergeUnusedRows() const
{
    if (!m_settings || !m_settings->textDataMergeEnabled() || m_documentMode == FileBatch
        || mergeRangeFatal())
        return {0, 0};
    const auto [start, end] = boundedRows(m_settings->textDataRowStart(), m_settings->textDataRowEnd());
    const int last = countedLastRow(start, end);
    const int offset = m_preflight.maxFutureOffset;
    if (last - start < offset)
        return {0, 0};
    const int rest = (last - start + 1) % (offset + 1);
    if (rest == 0)
        return {0, 0};
    return {last - rest + 1, last};
}

void svgConverter::applyPayloadRowRange(const QString &csvPath)
{
    const QString path = csvPath.startsWith(QLatin1String("file://")) ? QUrl(csvPath).toLocalFile() : csvPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logSvg) << "applyPayloadRowRange: cannot read the payload CSV";
        return;
    }
    rv::setMergeRowRangeToAllRows(m_settings, file.readAll());
}

void svgConverter::ensureRenderSeed()
{
    if (m_rowSeedBase == 0)
        m_rowSeedBase = textbridge::newRandomSeed();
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
