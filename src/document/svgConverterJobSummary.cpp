// The job summaries of the generated pages: kept by the job summaries.
#include "document/JobSummaries.h"
#include "document/svgConverter.h"

JobSummaries &svgConverter::jobSummaries()
{
    return *m_jobSummaries;
}

QVariantList svgConverter::batchSummaries() const
{
    return m_jobSummaries->pass();
}

QVariantList svgConverter::getBatchSummaryData() const
{
    return m_jobSummaries->batchData(m_pages);
}

QVariantList svgConverter::getBatchOutputFilesForUpload() const
{
    return m_jobSummaries->uploadList(m_pages);
}
