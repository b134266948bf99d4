// The setup sheet of one job, kept by the setup sheet: the controller hands
// it the last generation's results.
#include "document/GenerationResults.h"
#include "document/PreviewPicture.h"
#include "document/SetupSheet.h"
#include "document/svgConverter.h"
#include "base/LocalPathFromUrl.h"

QString svgConverter::setupSheetHtml()
{
    SetupSheet::Job job;
    job.outputFile = m_outputFile;
    job.outputFileName = outputFileName();
    job.startTime = m_results->startTime();
    job.toolCount = m_results->toolCount();
    job.drawDistanceMM = m_results->drawDistanceMM();
    job.penUpDistanceMM = m_results->penUpDistanceMM();
    if (m_preview->hasPicture())
        job.previewBase64 = m_preview->base64();
    return m_setupSheet->jobHtml(job);
}

bool svgConverter::saveSetupPDF(const QString &outUrl)
{
    return SetupSheet::print(rv::base::localPathFromUrlString(outUrl), setupSheetHtml());
}
