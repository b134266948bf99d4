/*
 * Turns a settings snapshot into a render request, copying the shared look as one block and the
 * rest field by field.
 */
#include "text/TextRenderRequest.h"

#include "settings/TextRenderSettings.h"

namespace rv::text {

TextRenderRequest textRenderRequestFrom(const rv::settings::TextRenderSettings &settings)
{
    TextRenderRequest request;
    // Assigns the base part alone. A field that TextRenderRequest adds itself needs its own line
    // below, or it keeps its default.
    static_cast<rv::settings::TextRenderLook &>(request) = settings;
    request.seed = settings.randomSeed;
    request.csvPath = settings.csvFilePath;
    request.rowStart = settings.dataRowStart;
    request.rowEnd = settings.dataRowEnd;
    request.csvPreviewMargin = settings.csvPreflightWindow;
    if (settings.cachedMergeFacts) {
        request.useCachedMergeFacts = true;
        request.cachedHasFields = settings.cachedMergeFacts->first;
        request.cachedRowsPerPage = settings.cachedMergeFacts->second;
    }
    request.signature = settings.signatureData;
    request.signatureFieldsAllowed = settings.signatureEnabled;
    return request;
}

}  // namespace rv::text
