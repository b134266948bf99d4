// The job summaries of the generated pages: kept by the job summaries.
#include "document/JobSummaries.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

QVariantList svgConverter::batchSummaries() const
{
    return d->jobSummaries->pass();
}

QVariantList svgConverter::getBatchSummaryData() const
{
    return d->jobSummaries->batchData(d->pages.list());
}

QStringList svgConverter::getBatchWarnings() const
{
    return JobSummaries::warningLines(getBatchSummaryData());
}

QVariantList svgConverter::getBatchOutputFilesForUpload() const
{
    return d->jobSummaries->uploadList(d->pages.list());
}

}  // namespace rv::document
