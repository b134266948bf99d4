#pragma once

// The results of the engine's merge and check operations, and the check of
// one merge field's body for the template editor.

#include "text_engine/RenderWarning.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace text_engine {

struct MergeResult
{
    // The merged document, or the input byte for byte when the merge is refused.
    std::string svg;
    std::vector<RenderWarning> warnings;
};

struct MergePreflight
{
    bool hasText = true;
    // At least one data field.
    bool hasFields = false;
    // Folded keys, sorted, each once.
    std::vector<std::string> fieldNames;
    // The furthest row one document copy reaches past its first.
    std::int32_t lastRowOffset = 0;
    bool csvValid = false;
    std::string csvProblem;
    // What reading the valid CSV changed (CsvTable::readingNote).
    std::string csvNote;
    std::int32_t rowCount = 0;
    // The header as read.
    std::vector<std::string> csvColumns;
    // Entries of fieldNames that no column fills.
    std::vector<std::string> missingFields;
    std::string csvDigest;
    std::vector<RenderWarning> warnings;
    bool hasSignatureSlots = false;
};

struct MergeToken
{
    enum Kind : std::int32_t { DataField = 0, NextRow = 1, SignatureSlot = 2, EmptyKey = 3 };

    std::string segmentId;
    // With its braces.
    std::string raw;
    std::string key;
    // Bytes within the segment's text.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::int32_t kind = DataField;
    // Data fields only: the field's own offset, and with the "nextrow"
    // markers before it.
    std::int32_t rowOffset = 0;
    std::int32_t row = 0;
};

struct MergeTokens
{
    std::vector<MergeToken> tokens;
    // (element id, text) of every collected text, in document order.
    std::vector<std::pair<std::string, std::string>> segments;
    std::vector<std::string> missingFields;
    std::vector<RenderWarning> warnings;
};

struct CsvPreflight
{
    bool valid = false;
    std::string problem;
    std::vector<std::string> header;
    // One cell per header column for each row read.
    std::vector<std::vector<std::string>> rows;
    std::int32_t rowCount = 0;
    // 1-based number of rows.front(); 1 when nothing was read.
    std::int32_t firstRow = 1;
};

struct MergeFieldInfo
{
    bool valid = false;
    std::string key;
    std::string name;
    std::string prefix;
    std::string suffix;
    std::int32_t rowOffset = 0;
};

// The CSV part of a styled-text preflight.
struct MergeRequest
{
    std::string csvPath;
    // 1-based first row of this copy.
    std::int32_t row = 1;
    bool trimValues = false;
    bool enabled = false;
};

struct DocumentPreflight
{
    std::vector<RenderWarning> warnings;
    // Requests sent to the handwriting service.
    std::int32_t requests = 0;
    std::int32_t lastRowOffset = 0;
    bool handwritingOk = true;
};

// Valid when the body names a column and no part of it holds a brace.
MergeFieldInfo inspectMergeField(const std::string &body);

}  // namespace text_engine
