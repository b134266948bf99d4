// Setup sheets of a batch: one summary PDF of every generated file, kept by
// the setup sheet, and the one-job sheet written for each page into a folder.
// The per-file sheets stay with the controller: they walk the page store,
// capture each page's picture in a nested event loop and show each page's
// results as the last generation's while its sheet is written.
#include <QUrl>

#include "base/LocalPathFromUrl.h"
#include "document/FlowMatrix.h"
#include "document/GenerationResults.h"
#include "document/JobSummaries.h"
#include "document/OutputNaming.h"
#include "document/PreviewPicture.h"
#include "document/SetupSheet.h"
#include "document/ToolSummary.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "text/TextEngineExecutor.h"

namespace rv::document {

QString svgConverter::batchSetupSheetHtml()
{
    return d->setupSheet->batchHtml(getBatchSummaryData(), getBatchToolSummary(), d->results->startTime());
}

bool svgConverter::saveBatchSummaryPDF(const QString &outUrl)
{
    return SetupSheet::print(rv::base::localPathFromUrlString(outUrl), batchSetupSheetHtml());
}

bool svgConverter::savePerFilePDFs(const QString &folderUrl)
{
    // Preview captures spin nested event loops: queued text jobs wait until the end.
    const rv::text::TextEngineExecutor::SuspendScope suspend;
    const QString folder = rv::base::localPathFromUrlString(folderUrl);
    const int activeBefore = d->pages.activeIndex();
    const QString outputBefore = d->outputFile;
    const GenerationResults::SheetFigures figuresBefore = d->results->sheetFigures();
    // A document opened during a capture empties the store: the sheets stop there.
    const quint64 teardownsBefore = d->documentTeardownCount;
    const auto storeKept = [&] { return d->documentTeardownCount == teardownsBefore; };
    d->perFileSheetsWritten.clear();

    bool allWritten = true;
    if (d->pages.mode() == FlowMerge) {
        for (int doc = 0; doc < documentCount() && storeKept(); ++doc) {
            const int cell = d->matrix->documents()[doc].firstCell;
            const PageSnapshot *page = cell >= 0 && cell < fileCount() ? d->pages.at(cell) : nullptr;
            if (!page || page->placeholder)
                continue;
            allWritten = d->savePerFilePdf(folder, cell, QLatin1Char('_') + d->naming->documentNameTag(doc))
                && allWritten;
        }
    } else {
        for (int i = 0; i < fileCount() && storeKept(); ++i) {
            const PageSnapshot *page = d->pages.at(i);
            if (!page || page->placeholder)
                continue;
            allWritten = d->savePerFilePdf(folder, i, batchPageSuffix(i)) && allWritten;
        }
    }

    d->toolSummary->clearSheetSource();
    clearPreviewImage();
    if (!storeKept()) {
        // The values saved above belong to the document that is gone.
        qCWarning(rvsvgcore::logSvg)
            << "savePerFilePDFs: the document was replaced while the sheets were written";
        return false;
    }
    d->outputFile = outputBefore;
    d->results->setSheetFigures(figuresBefore);
    setActiveFileIndex(activeBefore);
    return allWritten;
}

QStringList svgConverter::perFileSheetsWritten() const
{
    return d->perFileSheetsWritten;
}

bool svgConverter::Private::savePerFilePdf(const QString &folder, int index, const QString &suffix)
{
    q.setActiveFileIndex(index);
    const PageSnapshot *page = pages.at(index);
    if (!page)
        return false;
    if (pages.mode() == FileBatch) {
        // The capture waits in a nested event loop, where a document may be
        // opened and this page destroyed: it is found again by its identity.
        const std::int32_t contextId = page->contextId;
        preview->capture(2000);
        page = pages.withContextId(contextId);
        if (!page)
            return false;
    }
    toolSummary->setSheetSource(&page->operations, &page->warnings);

    const QVariantMap summary = pages.inFlowMode()
        ? jobSummaries->flowPageSummary(page->mergeRowNumber, page->flowStartWord)
        : QVariantMap();
    QString outputPath;
    if (!summary.isEmpty()) {
        results->setSheetFigures({summary.value(QStringLiteral("toolCount")).toInt(),
            summary.value(QStringLiteral("drawDistanceMM")).toDouble(),
            summary.value(QStringLiteral("penUpDistanceMM")).toDouble()});
        outputPath = summary.value(QStringLiteral("outputFile")).toString();
        toolSummary->setSheetWarnings(summary.value(QStringLiteral("warnings")).toStringList());
    } else {
        results->setSheetFigures({page->toolCount, page->drawDistanceMM, page->penUpDistanceMM});
        outputPath = page->outputFile;
    }

    QString base = Private::fileNameOf(page->inputFile);
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot >= 0)
        base.truncate(dot);
    // Source names come from outside: only safe characters reach the file name.
    const QString target
        = folder + QLatin1Char('/') + fileNameTag(base) + suffix + QStringLiteral("_setup.pdf");
    outputFile = outputPath;
    if (!q.saveSetupPDF(QUrl::fromLocalFile(target).toString()))
        return false;
    perFileSheetsWritten.append(Private::fileNameOf(target));
    return true;
}

}  // namespace rv::document
