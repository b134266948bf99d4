/*
 * Turns page records into maps of named values and derives warning lines, flow page lookups, batch
 * data and upload entries from them. Summaries added during a pass are collected in m_pass, and
 * batchData and uploadList prefer these to the page records. The keys written in build are the
 * ones the other methods read back, so both sides must change together.
 */
#include "document/JobSummaries.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "document/PageSnapshot.h"
#include "text_engine/DurationText.h"

namespace rv::document {

// Cuts the formatted text at the first " (", so "A (B)" becomes "A"; text without it is returned
// whole.
QString JobSummaries::compactDuration(double seconds)
{
    const QString text = QString::fromStdString(text_engine::formatDuration(0, seconds));
    const qsizetype legend = text.indexOf(QStringLiteral(" ("));
    return legend < 0 ? text : text.left(legend);
}

// The name comes from the output file if that exists now, otherwise from the record's input file,
// unless this is empty or the "Unassigned" marker; failing both it is empty. Negative pen-up
// travel is shown as 0.
QVariantMap JobSummaries::build(const PageSnapshot &record, const QString &outputFile)
{
    QString fileName;
    if (QFileInfo::exists(outputFile))
        fileName = QFileInfo(outputFile).fileName();
    else if (!record.inputFile.isEmpty() && record.inputFile != QLatin1String("Unassigned"))
        fileName = QFileInfo(record.inputFile).fileName();

    return {
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("toolCount"), record.toolCount},
        {QStringLiteral("drawDistanceMM"), record.drawDistanceMM},
        {QStringLiteral("penUpDistanceMM"), std::max(0.0, record.penUpDistanceMM)},
        {QStringLiteral("warningCount"), static_cast<int>(record.warnings.size())},
        {QStringLiteral("warnings"), record.warnings},
        {QStringLiteral("estimatedTime"), compactDuration(record.estimatedSeconds)},
        {QStringLiteral("estimatedSeconds"), record.estimatedSeconds},
        {QStringLiteral("mergeRowNumber"), record.mergeRowNumber},
        {QStringLiteral("flowStartWord"), record.flowStartWord},
        {QStringLiteral("outputFile"), outputFile},
    };
}

QStringList JobSummaries::warningLines(const QVariantList &summaries)
{
    QStringList lines;
    for (const QVariant &summary : summaries) {
        const QVariantMap map = summary.toMap();
        // A missing row number counts as -1, so the file name labels the line. Row 0 is a valid
        // row: its warnings start with "Row 0: ".
        const int row = map.value(QStringLiteral("mergeRowNumber"), -1).toInt();
        const QString page = row >= 0 ? QCoreApplication::translate("svgConverter", "Row %1").arg(row)
                                      : map.value(QStringLiteral("fileName")).toString();
        for (const QString &warning : map.value(QStringLiteral("warnings")).toStringList())
            lines << page + QStringLiteral(": ") + warning.trimmed();
    }
    return lines;
}

// The summary is fixed at this moment: later changes to the page or its output file don't reach
// it.
void JobSummaries::add(const PageSnapshot &page, const QString &outputFile)
{
    m_pass.append(build(page, outputFile));
}

// Both numbers must match, as one merge row can flow over several pages. The first match wins, and
// an empty map means none.
QVariantMap JobSummaries::flowPageSummary(int mergeRowNumber, int flowStartWord) const
{
    for (const QVariant &entry : m_pass) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("mergeRowNumber")).toInt() == mergeRowNumber
            && map.value(QStringLiteral("flowStartWord")).toInt() == flowStartWord)
            return map;
    }
    return {};
}

// Without a pass the summaries are built afresh from the records, skipping null pages, so the list
// can be shorter than the pages.
QVariantList JobSummaries::batchData(const Pages &pages) const
{
    if (!m_pass.isEmpty())
        return m_pass;
    QVariantList summaries;
    for (const auto &page : pages) {
        if (page)
            summaries.append(build(*page, page->outputFile));
    }
    return summaries;
}

QVariantList JobSummaries::uploadList(const Pages &pages) const
{
    // Counts the pages, not the files: with one page the list is empty even if the pass holds
    // entries.
    if (pages.size() < 2)
        return {};
    QVariantList entries;
    // Entries with an empty path are left out, whichever source they come from.
    const auto add = [&entries](const QString &path, const QString &name) {
        if (!path.isEmpty())
            entries.append(QVariantMap {{QStringLiteral("path"), path},
                {QStringLiteral("jobName"), QStringLiteral("batch upload — ") + name}});
    };
    // Every file of the pass was written: one gone since then stays listed,
    // for the queue to name as not queued.
    if (!m_pass.isEmpty()) {
        for (const QVariant &summary : m_pass) {
            const QVariantMap map = summary.toMap();
            add(map.value(QStringLiteral("outputFile")).toString(),
                map.value(QStringLiteral("fileName")).toString());
        }
        return entries;
    }
    // A page's record may name a file no run wrote.
    for (const auto &page : pages) {
        if (page && QFileInfo::exists(page->outputFile))
            add(page->outputFile, QFileInfo(page->outputFile).fileName());
    }
    return entries;
}

}  // namespace rv::document
