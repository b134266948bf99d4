// The setup sheet of one job, kept by the setup sheet: the controller hands
// it the last generation's results.
#include "document/SetupSheet.h"
#include "document/svgConverter.h"
#include "settings/LocalPathFromUrl.h"

QString svgConverter::setupSheetHtml()
{
    SetupSheet::Job job;
    job.outputFile = m_outputFile;
    job.outputFileName = outputFileName();
    job.startTime = m_lastStartTime;
    job.toolCount = m_lastNumPens;
    job.drawDistanceMM = m_lastGCodeWriteDistanceMM;
    job.penUpDistanceMM = m_lastPenUpDistanceMM;
    if (hasPreviewImage())
        job.previewBase64 = previewImageBase64();
    return m_setupSheet->jobHtml(job);
}

bool svgConverter::saveSetupPDF(const QString &outUrl)
{
    return SetupSheet::print(rv::localPathFromUrlString(outUrl), setupSheetHtml());
}
