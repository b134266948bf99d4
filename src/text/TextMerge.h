#pragma once

#include "text/TextRenderRequest.h"

#include "text_engine/MergeOperations.h"

#include <cstdint>
#include <string>

// Merging CSV values and signature fields into a document through the shared
// engine. Never throws: failures come back in the outcome, with the input.
namespace rv::text {

struct MergeOutcome
{
    bool ok = false;
    // The merged SVG when ok, else the unmerged input.
    std::string svg;
    std::string error;
};

// Merges one 1-based CSV row; missing columns and short CSVs are tolerated,
// soft problems are reported together.
MergeOutcome mergeCsvRow(const std::string &svg, const std::string &csvPath, std::int32_t row, bool strip,
    const TextRenderRequest &request);
// Fills the fields that need no CSV (signatures).
MergeOutcome mergeWithoutCsv(const std::string &svg, const TextRenderRequest &request);

// The outcome of an engine merge by the bridge's code rule, for the CSV-row
// merge (tolerates codes 10 to 19, shows soft problems together) and for the
// merge without CSV (every error refuses it).
MergeOutcome csvRowMergeOutcome(const std::string &input, const text_engine::MergeResult &merged);
MergeOutcome fieldMergeOutcome(const std::string &input, const text_engine::MergeResult &merged);

}  // namespace rv::text
