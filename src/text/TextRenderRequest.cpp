#include "text/TextRenderRequest.h"

#include "settings/TextRenderSettings.h"

namespace rv::text {

TextRenderRequest textRenderRequestFrom(const rv::settings::TextRenderSettings &settings)
{
    TextRenderRequest request;
    request.enabled = settings.enabled;
    request.fontSelection = settings.fontSelection;
    request.additionalFontsPath = settings.additionalFontsPath;
    request.letterSpacing = settings.letterSpacing;
    request.wordSpacing = settings.wordSpacing;
    request.overflow = settings.overflow;
    request.breakPolicy = settings.breakPolicy;
    request.defectsEnabled = settings.defectsEnabled;
    request.defectLeading = settings.defectLeading;
    request.defectBaseline = settings.defectBaseline;
    request.defectIndent = settings.defectIndent;
    request.defectKerning = settings.defectKerning;
    request.defectLetterSize = settings.defectLetterSize;
    request.defectScrunch = settings.defectScrunch;
    request.seed = settings.randomSeed;
    request.flowStartWord = settings.flowStartWord;
    request.dataMergeEnabled = settings.dataMergeEnabled;
    request.previewMerge = settings.previewMerge;
    request.csvPath = settings.csvFilePath;
    request.rowStart = settings.dataRowStart;
    request.rowEnd = settings.dataRowEnd;
    request.csvPreviewCardOpen = settings.csvPreviewCardOpen;
    request.csvPreviewMargin = settings.csvPreflightWindow;
    request.stripWhitespace = settings.stripWhitespace;
    request.renderMode = settings.renderMode;
    if (settings.cachedMergeFacts) {
        request.useCachedMergeFacts = true;
        request.cachedHasFields = settings.cachedMergeFacts->first;
        request.cachedRowsPerPage = settings.cachedMergeFacts->second;
    }
    request.signature = settings.signatureData;
    request.signatureAspect = settings.signatureAspect;
    request.signatureScale = settings.signatureScale;
    request.signatureFieldsAllowed = settings.signatureEnabled;
    return request;
}

}  // namespace rv::text
