// Setup sheets of a batch: one summary PDF of every generated file, and the
// one-job sheet written for each page into a folder.
#include <QFileInfo>
#include <QUrl>

#include "document/SetupSheetPrinting.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "settings/UnitFormatter.h"
#include "text/TextEngineExecutor.h"
#include "text_engine/NumberText.h"

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

}  // namespace

QString svgConverter::batchSetupSheetHtml()
{
    const bool useInches = !m_settings || !m_settings->unitsInMM();
    const QVariantList summaries = getBatchSummaryData();
    double distance = 0.0;
    double seconds = 0.0;
    for (const QVariant &summary : summaries) {
        const QVariantMap map = summary.toMap();
        distance += map.value(QStringLiteral("drawDistanceMM")).toDouble();
        seconds += map.value(QStringLiteral("estimatedSeconds")).toDouble();
    }

    QString html = QStringLiteral("<h3>Batch Setup Sheet</h3>");
    html += QStringLiteral("<p>Date: %1</p>").arg(esc(m_lastStartTime));
    html += QStringLiteral("<p>Total files: %1</p>").arg(summaries.size());
    html += QStringLiteral("<p>Total pen-down distance: %1</p>")
                .arg(esc(UnitFormatter::formatDistance(static_cast<float>(distance), useInches)));
    if (seconds > 0)
        html += QStringLiteral("<p>Total estimated time: %1</p>")
                    .arg(esc(QString::fromStdString(text_engine::formatDuration(0, seconds))));

    const QVariantList tools = getBatchToolSummary();
    if (!tools.isEmpty()) {
        html += QStringLiteral("<p style=\"margin-top: 15px; font-weight: bold;\">Tools used across this batch (%1 tools):</p>")
                    .arg(tools.size());
        for (const QVariant &tool : tools) {
            const QVariantMap row = tool.toMap();
            const auto value = [&row](const char *key) { return esc(row.value(QLatin1String(key)).toString()); };
            html += QStringLiteral("<div style=\"margin-bottom: 3px;\">") + setupSheetSwatch(row, true)
                + QStringLiteral("&nbsp;%1. %2 &mdash; %3 (%4) &mdash; %5 &mdash; %6")
                      .arg(QString::number(row.value(QStringLiteral("toolNumber")).toInt()), value("name"),
                          value("colorName"), value("colorHex"), value("distance"), value("estimatedTimeCompact"))
                + QStringLiteral("</div>");
        }
    }

    const QString left = QStringLiteral("padding: 6px; text-align: left; border-bottom: 2px solid #333;");
    const QString centre = QStringLiteral("padding: 6px; text-align: center; border-bottom: 2px solid #333;");
    const QString right = QStringLiteral("padding: 6px; text-align: right; border-bottom: 2px solid #333;");
    html += QStringLiteral("<table style=\"width: 100%; border-collapse: collapse; margin-top: 15px;\">");
    html += QStringLiteral("<tr style=\"background-color: #f0f0f0;\">");
    const std::pair<QString, const QString *> headers[] = {{QStringLiteral("#"), &left},
        {QStringLiteral("Output File"), &left}, {QStringLiteral("Tools"), &centre},
        {QStringLiteral("Draw Distance"), &right}, {QStringLiteral("Est. Time"), &right},
        {QStringLiteral("Warnings"), &centre}};
    for (const auto &[label, style] : headers)
        html += QStringLiteral("<th style=\"%1\">%2</th>").arg(*style, label);
    html += QStringLiteral("</tr>");
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        const QVariantMap map = summaries.at(i).toMap();
        const int warnings = map.value(QStringLiteral("warningCount")).toInt();
        html += QStringLiteral("<tr style=\"%1\">").arg(i % 2 ? QStringLiteral(" background-color: #f9f9f9;") : QString());
        html += QStringLiteral("<td style=\"padding: 4px 6px;\">%1</td>").arg(i + 1);
        html += QStringLiteral("<td style=\"padding: 4px 6px;\">%1</td>").arg(esc(map.value(QStringLiteral("fileName")).toString()));
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center;\">%1</td>")
                    .arg(map.value(QStringLiteral("toolCount")).toInt());
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: right;\">%1</td>")
                    .arg(esc(UnitFormatter::formatDistance(
                        static_cast<float>(map.value(QStringLiteral("drawDistanceMM")).toDouble()), useInches)));
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: right;\">%1</td>")
                    .arg(esc(map.value(QStringLiteral("estimatedTime")).toString()));
        if (warnings >= 1)
            html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center; color: #ED8D23; font-weight: bold;\">%1</td>")
                        .arg(warnings);
        else
            html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center; \">—</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p></p><p style=\"font-size: 14pt;\"><b>Rivvel Vantor Settings:</b></p>");
    html += settingsParagraphHtml(true);
    html += QStringLiteral("<p>Generated by %1</p>").arg(esc(programVersionText()));
    return html;
}

bool svgConverter::saveBatchSummaryPDF(const QString &outUrl)
{
    return printSetupSheet(rv::localPathFromUrlString(outUrl), batchSetupSheetHtml());
}

bool svgConverter::savePerFilePDFs(const QString &folderUrl)
{
    // Preview captures spin nested event loops: queued text jobs wait until the end.
    const TextEngineExecutor::SuspendScope suspend;
    const QString folder = rv::localPathFromUrlString(folderUrl);
    const int activeBefore = m_activeFileIndex;
    const QString outputBefore = m_outputFile;
    const double drawBefore = m_lastGCodeWriteDistanceMM;
    const double penUpBefore = m_lastPenUpDistanceMM;
    const int pensBefore = m_lastNumPens;
    // A document opened during a capture empties the store: the sheets stop there.
    const quint64 teardownsBefore = m_documentTeardownCount;
    const auto storeKept = [&] { return m_documentTeardownCount == teardownsBefore; };

    bool allWritten = true;
    if (m_documentMode == FlowMerge) {
        for (int doc = 0; doc < documentCount() && storeKept(); ++doc) {
            const int cell = m_flowDocuments[doc].firstCell;
            const PageSnapshot *page = cell >= 0 && cell < fileCount() ? pageAt(cell) : nullptr;
            if (!page || page->placeholder)
                continue;
            allWritten = savePerFilePdf(folder, cell, QLatin1Char('_') + documentNameTag(doc)) && allWritten;
        }
    } else {
        for (int i = 0; i < fileCount() && storeKept(); ++i) {
            const PageSnapshot *page = pageAt(i);
            if (!page || page->placeholder)
                continue;
            allWritten = savePerFilePdf(folder, i, batchPageSuffix(i)) && allWritten;
        }
    }

    m_setupSheetOperations = nullptr;
    m_setupSheetWarnings = nullptr;
    m_setupSheetWarningStore.clear();
    clearPreviewImage();
    if (!storeKept()) {
        // The values saved above belong to the document that is gone.
        qCWarning(logSvg) << "savePerFilePDFs: the document was replaced while the sheets were written";
        return false;
    }
    m_outputFile = outputBefore;
    m_lastGCodeWriteDistanceMM = drawBefore;
    m_lastPenUpDistanceMM = penUpBefore;
    m_lastNumPens = pensBefore;
    setActiveFileIndex(activeBefore);
    return allWritten;
}

bool svgConverter::savePerFilePdf(const QString &folder, int index, const QString &suffix)
{
    setActiveFileIndex(index);
    const PageSnapshot *page = pageAt(index);
    if (!page)
        return false;
    if (m_documentMode == FileBatch) {
        // The capture waits in a nested event loop, where a document may be
        // opened and this page destroyed: it is found again by its identity.
        const std::int32_t contextId = page->contextId;
        capturePreviewForActiveFile(2000);
        page = pageWithContextId(contextId);
        if (!page)
            return false;
    }
    m_setupSheetOperations = &page->operations;
    m_setupSheetWarnings = &page->warnings;

    QVariantMap summary;
    if (inFlowMode()) {
        for (const QVariant &entry : std::as_const(m_batchSummaries)) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("mergeRowNumber")).toInt() == page->mergeRowNumber
                && map.value(QStringLiteral("flowStartWord")).toInt() == page->flowStartWord) {
                summary = map;
                break;
            }
        }
    }
    QString outputPath;
    if (!summary.isEmpty()) {
        m_lastGCodeWriteDistanceMM = summary.value(QStringLiteral("drawDistanceMM")).toDouble();
        m_lastPenUpDistanceMM = summary.value(QStringLiteral("penUpDistanceMM")).toDouble();
        m_lastNumPens = summary.value(QStringLiteral("toolCount")).toInt();
        outputPath = summary.value(QStringLiteral("outputFile")).toString();
        m_setupSheetWarningStore = summary.value(QStringLiteral("warnings")).toStringList();
        m_setupSheetWarnings = &m_setupSheetWarningStore;
    } else {
        m_lastGCodeWriteDistanceMM = page->drawDistanceMM;
        m_lastPenUpDistanceMM = page->penUpDistanceMM;
        m_lastNumPens = page->toolCount;
        outputPath = page->outputFile;
    }

    QString base = fileNameOf(page->inputFile);
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot >= 0)
        base.truncate(dot);
    // Source names come from outside: only safe characters reach the file name.
    const QString target = folder + QLatin1Char('/') + fileNameTag(base) + suffix + QStringLiteral("_setup.pdf");
    m_outputFile = outputPath;
    return saveSetupPDF(QUrl::fromLocalFile(target).toString());
}
