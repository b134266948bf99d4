// Setup sheets of a batch: one summary PDF of every generated file, kept by
// the setup sheet, and the one-job sheet written for each page into a folder.
// The per-file sheets stay with the controller: they walk the page store,
// capture each page's picture in a nested event loop and show each page's
// results as the last generation's while its sheet is written.
#include <QUrl>

#include "document/FlowMatrix.h"
#include "document/GenerationResults.h"
#include "document/JobSummaries.h"
#include "document/OutputNaming.h"
#include "document/PreviewPicture.h"
#include "document/SetupSheet.h"
#include "document/ToolSummary.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "base/LocalPathFromUrl.h"
#include "text/TextEngineExecutor.h"

QString svgConverter::batchSetupSheetHtml()
{
    return m_setupSheet->batchHtml(getBatchSummaryData(), getBatchToolSummary(), m_results->startTime());
}

bool svgConverter::saveBatchSummaryPDF(const QString &outUrl)
{
    return SetupSheet::print(rv::base::localPathFromUrlString(outUrl), batchSetupSheetHtml());
}

bool svgConverter::savePerFilePDFs(const QString &folderUrl)
{
    // Preview captures spin nested event loops: queued text jobs wait until the end.
    const TextEngineExecutor::SuspendScope suspend;
    const QString folder = rv::base::localPathFromUrlString(folderUrl);
    const int activeBefore = m_activeFileIndex;
    const QString outputBefore = m_outputFile;
    const GenerationResults::SheetFigures figuresBefore = m_results->sheetFigures();
    // A document opened during a capture empties the store: the sheets stop there.
    const quint64 teardownsBefore = m_documentTeardownCount;
    const auto storeKept = [&] { return m_documentTeardownCount == teardownsBefore; };

    bool allWritten = true;
    if (m_documentMode == FlowMerge) {
        for (int doc = 0; doc < documentCount() && storeKept(); ++doc) {
            const int cell = m_matrix->documents()[doc].firstCell;
            const PageSnapshot *page = cell >= 0 && cell < fileCount() ? pageAt(cell) : nullptr;
            if (!page || page->placeholder)
                continue;
            allWritten = savePerFilePdf(folder, cell, QLatin1Char('_') + m_naming->documentNameTag(doc))
                && allWritten;
        }
    } else {
        for (int i = 0; i < fileCount() && storeKept(); ++i) {
            const PageSnapshot *page = pageAt(i);
            if (!page || page->placeholder)
                continue;
            allWritten = savePerFilePdf(folder, i, batchPageSuffix(i)) && allWritten;
        }
    }

    m_toolSummary->clearSheetSource();
    clearPreviewImage();
    if (!storeKept()) {
        // The values saved above belong to the document that is gone.
        qCWarning(logSvg) << "savePerFilePDFs: the document was replaced while the sheets were written";
        return false;
    }
    m_outputFile = outputBefore;
    m_results->setSheetFigures(figuresBefore);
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
        m_preview->capture(2000);
        page = pageWithContextId(contextId);
        if (!page)
            return false;
    }
    m_toolSummary->setSheetSource(&page->operations, &page->warnings);

    const QVariantMap summary = inFlowMode()
        ? m_jobSummaries->flowPageSummary(page->mergeRowNumber, page->flowStartWord)
        : QVariantMap();
    QString outputPath;
    if (!summary.isEmpty()) {
        m_results->setSheetFigures({summary.value(QStringLiteral("toolCount")).toInt(),
            summary.value(QStringLiteral("drawDistanceMM")).toDouble(),
            summary.value(QStringLiteral("penUpDistanceMM")).toDouble()});
        outputPath = summary.value(QStringLiteral("outputFile")).toString();
        m_toolSummary->setSheetWarnings(summary.value(QStringLiteral("warnings")).toStringList());
    } else {
        m_results->setSheetFigures({page->toolCount, page->drawDistanceMM, page->penUpDistanceMM});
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
