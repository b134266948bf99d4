#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace rv::settings {

// The text settings of one render, copied out of JSettings by
// JSettings::textRenderSettings(); the document controller fills the fields
// the settings do not know (seed, flow position, merge row, render mode,
// merge facts, signature). A plain value: it does not follow later changes.
struct TextRenderSettings
{
    bool enabled = true;
    std::string fontSelection
        = "PlumoSpeculation";  // UTF-8; the snapshot copies the setting, empty by default
    std::string additionalFontsPath;  // UTF-8
    std::int32_t letterSpacing = 100;
    std::int32_t wordSpacing = 100;
    std::int32_t overflow = 0;
    std::int32_t breakPolicy = 0;
    bool defectsEnabled = false;
    std::int32_t defectLeading = 20;
    std::int32_t defectBaseline = 20;
    std::int32_t defectIndent = 20;
    std::int32_t defectKerning = 20;
    std::int32_t defectLetterSize = 20;
    std::int32_t defectScrunch = 20;
    std::int32_t randomSeed = 0;
    std::int32_t flowStartWord = 0;  // first word of a page of flowed text
    bool dataMergeEnabled = false;
    bool previewMerge = false;
    std::string csvFilePath;  // UTF-8
    std::int32_t dataRowStart = 1;
    std::int32_t dataRowEnd = 1;
    std::int32_t mergeRowNumber = 1;  // the data row being rendered, from 1
    bool csvPreviewCardOpen = false;
    // Rows before the first and after the last selected row that the CSV check also reads.
    std::int32_t csvPreflightWindow = 25;
    bool stripWhitespace = true;
    std::int32_t renderMode = 0;  // 0 ordinary render, 1 page of flowed text
    // From the document controller's cached merge check: whether the document holds merge content.
    std::optional<std::pair<bool, std::int32_t>> cachedMergeFacts;
    std::string signatureData;  // the loaded signature drawing, raw bytes
    double signatureAspect = 0.0;
    double signatureScale = 1.5;
    bool signatureEnabled = true;  // false switches the text engine's signature feature off
};

}  // namespace rv::settings
