// The setup sheet of one job, kept by the setup sheet: the controller hands
// it the last generation's results.
#include "base/LocalPathFromUrl.h"
#include "document/GenerationResults.h"
#include "document/PreviewPicture.h"
#include "document/SetupSheet.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

QString svgConverter::setupSheetHtml()
{
    SetupSheet::Job job;
    job.outputFile = d->outputFile;
    job.outputFileName = outputFileName();
    job.startTime = d->results->startTime();
    job.toolCount = d->results->toolCount();
    job.drawDistanceMM = d->results->drawDistanceMM();
    job.penUpDistanceMM = d->results->penUpDistanceMM();
    if (d->preview->hasPicture())
        job.previewBase64 = d->preview->base64();
    return d->setupSheet->jobHtml(job);
}

bool svgConverter::saveSetupPDF(const QString &outUrl)
{
    return SetupSheet::print(rv::base::localPathFromUrlString(outUrl), setupSheetHtml());
}

}  // namespace rv::document
