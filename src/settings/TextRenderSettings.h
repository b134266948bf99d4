#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace rv::settings {

// The fields a text render takes straight from the settings, under the same
// names in the settings snapshot and in the render request.
struct TextRenderLook
{
    bool enabled = true;
    // An offered font name or the path of a font file, UTF-8; the snapshot
    // copies the setting, empty by default.
    std::string fontSelection = "PlumoSpeculation";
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
    std::int32_t flowStartWord = 0;  // first word of a page of flowed text
    bool dataMergeEnabled = false;
    bool previewMerge = false;
    bool csvPreviewCardOpen = false;
    bool stripWhitespace = true;
    // 0 ordinary render (merging allowed), 1 page of flowed text, 2 layout without merging.
    std::int32_t renderMode = 0;
    double signatureAspect = 0.0;
    double signatureScale = 1.5;
};

// The text settings of one render, copied out of JSettings by
// JSettings::textRenderSettings(); the document controller fills the fields
// the settings do not know (seed, flow position, merge row, render mode,
// merge facts, signature). A plain value: it does not follow later changes.
struct TextRenderSettings : TextRenderLook
{
    std::int32_t randomSeed = 0;
    std::string csvFilePath;  // UTF-8
    std::int32_t dataRowStart = 1;
    std::int32_t dataRowEnd = 1;
    std::int32_t mergeRowNumber = 1;  // the data row being rendered, from 1
    // Rows before the first and after the last selected row that the CSV check also reads.
    std::int32_t csvPreflightWindow = 25;
    // From the document controller's cached merge check: whether the document holds merge content.
    std::optional<std::pair<bool, std::int32_t>> cachedMergeFacts;
    std::string signatureData;  // the loaded signature drawing, raw bytes
    bool signatureEnabled = true;  // false switches the text engine's signature feature off
};

}  // namespace rv::settings
