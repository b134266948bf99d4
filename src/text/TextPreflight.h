#pragma once

#include "text/TextContent.h"
#include "text/TextRenderRequest.h"

#include "text_engine/MergeOperations.h"
#include "text_engine/TextContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The smaller questions asked of the shared engine: merge checks against a
// CSV, CSV headers and cells, the merge fields of a text, and the check of a
// styled-text document before it is resolved into pages. None of them
// throws: failures come back in the result records, CSV reads as empty values.
namespace rv::text {

struct MergePreflightFacts
{
    bool hasFields = false;
    std::int32_t csvRowCount = 0;
    // A page consumes maxRowOffset + 1 rows.
    std::int32_t maxRowOffset = 0;
    std::vector<std::string> fieldNames;
    std::vector<std::string> missingFields;
    std::vector<std::string> csvColumns;
    bool csvValid = false;
    std::string csvProblem;
    std::string csvNote;
    // 8 lower-case hex digits identifying the CSV file's bytes.
    std::string csvContentHash;
    bool hasSignatureFields = false;
    bool hasSoftWarnings = false;
    // The soft merge problems joined with one blank.
    std::string softWarnings;
    bool completed = false;
    std::string error;
};

struct CsvHeaderResult
{
    bool ok = false;
    std::string error;
    std::vector<std::string> columns;
};

struct MergeTokenInfo
{
    enum Kind : std::int32_t { CsvField = 0, NextRow = 1, SignatureField = 2, EmptyName = 3 };

    std::string elementId;
    std::string fieldName;
    // Bytes within the element's text.
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int32_t kind = CsvField;
    // The field's own "++" offset plus the "nextrow" markers before it.
    std::int32_t row = 0;
    // The column with A to Z folded (the text fieldName holds too).
    std::string key;
    // The field's own "++" offset alone, so a "nextrow" before the field
    // doesn't shift it.
    std::int32_t rowOffset = 0;
};

// The CSV row a styled-text document is resolved for.
struct CsvSelection
{
    std::string csvPath;
    // 1-based.
    std::int32_t row = 1;
    bool stripBlanks = true;
};

struct DocumentPreflight
{
    bool ran = false;
    bool hasErrors = false;
    // The only errors are soft merge problems.
    bool softOnly = false;
    bool serviceOk = true;
    std::int32_t serviceCount = 0;
    std::int32_t rowsNeeded = 0;
    // The document with its merge fields resolved.
    TextContent content;
    std::string error;
};

// Checks the document's merge fields against the CSV; with applyFonts the
// request's additional fonts path is taken over first.
MergePreflightFacts preflightMerge(
    const std::string &svg, const std::string &csvPath, const TextRenderRequest &request, bool applyFonts);
MergePreflightFacts preflightMergeWithFonts(
    const std::string &svg, const std::string &csvPath, const TextRenderRequest &request);
MergePreflightFacts preflightMergeFor(const std::string &svg, const std::string &csvPath,
    const std::string &font, const std::string &signature);

// The first cell of a 1-based data row; empty on any problem.
std::string readCsvFirstColumn(const std::string &csvPath, std::int32_t row);
// With reload the engine's cached table is dropped first, so a file changed
// on disk is read anew even when its modification time looks the same.
CsvHeaderResult readCsvHeader(const std::string &csvPath, bool reload);

// The merge fields of an SVG's text elements in document order.
std::vector<MergeTokenInfo> mergeTokens(const std::string &text);

// Resolves the merge fields of the content (from the selected CSV row when
// one is given) and checks what it needs.
DocumentPreflight preflightDocument(
    const TextContent &content, const TextRenderRequest &request, const std::optional<CsvSelection> &csv);

// The document check's flags and error text by the bridge's code rule: all
// messages joined with "; ", or only the soft ones when nothing else erred.
DocumentPreflight documentPreflightFrom(const text_engine::DocumentPreflight &report);

// The application's styled text and the engine's, field for field.
text_engine::TextContent toEngineContent(const TextContent &content);
TextContent fromEngineContent(const text_engine::TextContent &content);

}  // namespace rv::text
