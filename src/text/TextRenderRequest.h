#pragma once

#include "settings/TextRenderSettings.h"
#include "text_engine/TextPlacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv::text {

// One render of document text: the text settings of the moment plus what the
// document controller adds per call (seed, merge page, cached merge facts).
// Strings are UTF-8.
struct TextRenderRequest : rv::settings::TextRenderLook
{
    std::int32_t seed = 0;
    std::string csvPath;
    std::int32_t rowStart = 1;
    std::int32_t rowEnd = 1;
    // 1-based merge page to show.
    std::int32_t previewPage = 1;
    // CSV rows before rowStart and after rowEnd that the CSV check returns.
    std::int32_t csvPreviewMargin = 25;
    bool cachedHasFields = false;
    // At least 1 whenever useCachedMergeFacts is set.
    std::int32_t cachedRowsPerPage = 0;
    bool useCachedMergeFacts = false;
    // The user's signature drawing; empty when none.
    std::string signature;
    // Signature fields may be filled; also makes a render look for "{{" when
    // the merge is off.
    bool signatureFieldsAllowed = true;
};

// A request filled from the settings snapshot. The merge page to show is the
// caller's to set: the snapshot's row number is a row, not a page.
TextRenderRequest textRenderRequestFrom(const rv::settings::TextRenderSettings &settings);

struct TextRenderWarning
{
    std::int32_t code = 0;
    std::string message;
    std::string detail;
};

struct TextBlockFit
{
    std::string blockId;
    // 0 fits, 1 scaled down, 2 text cut off, 3 overflows its box.
    std::int32_t status = 0;
    double scale = 1.0;
    bool shrunkToBox = false;
    bool overflowed = false;
};

struct TextRenderResult
{
    std::string svg;
    bool glyphsPlaced = false;
    // The input was passed through or rendered; false when the merge failed.
    bool ok = false;
    std::string error;
    bool fatal = false;
    std::vector<text_engine::TextPlacement> blockLayouts;
    double scale = 1.0;
    // First word that did not fit, counted from the document's first word;
    // -1 when nothing was cut.
    std::int32_t truncationIndex = -1;
    std::int32_t layoutIndex = 0;
    std::vector<TextRenderWarning> warnings;
    // One text per font whose missing glyph stood in for letters, as the
    // engine words it ("5 characters are not in HersheySans1: ë Ğ ü ş Ł").
    std::vector<std::string> missingGlyphs;
    std::vector<TextBlockFit> blockFits;
    std::int32_t serviceCount = 0;

    bool mergePreflightRan = false;
    std::vector<std::string> fieldNames;
    std::vector<std::string> csvColumns;
    std::vector<std::string> missingFields;
    std::int32_t csvRowCount = 0;
    std::int32_t maxRowOffset = 0;
    bool csvValid = false;
    std::string csvProblem;
    std::string csvNote;
    std::string csvContentHash;
    bool hasSignatureFields = false;
    bool hasSoftWarnings = false;
    std::string softWarnings;

    std::int32_t rowsPerPage = 1;
    std::int32_t pageCount = 1;
    std::int32_t previewPage = 1;
    std::int32_t previewRow = 1;

    bool csvPreviewValid = false;
    std::string csvPreviewProblem;
    std::vector<std::string> csvPreviewHeader;
    std::vector<std::vector<std::string>> csvPreviewRows;
    std::int32_t csvPreviewRowCount = 0;
    std::int32_t csvPreviewFirstRow = 1;
};

}  // namespace rv::text
