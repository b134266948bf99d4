#pragma once

// Fills the merge fields of one parsed SVG document with the values of one
// CSV row. `prepare` rewrites every field of the visible `text` and
// `flowRoot` elements into its canonical token (row offsets made absolute,
// "nextrow" markers removed, signature slots turned into glyphs);
// `applyValues` then puts a row's values in place of the tokens.
// `applyWithoutData` only puts the signature glyphs in place.
//
// The same machinery merges styled text (`preflight`): on a copy of the
// content, which replaces the caller's only when every check passed.

#include "text_engine/Document.h"
#include "text_engine/Element.h"
#include "text_engine/MergeRecords.h"
#include "text_engine/RenderWarning.h"
#include "text_engine/SignatureCoverage.h"
#include "text_engine/TextContent.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace text_engine {

class CsvTable;
struct SignatureSlotUse;

struct MergeAnalysis
{
    // Sorted byte-wise, without duplicates.
    std::vector<std::string> fields;
    int maxRowOffset = 0;
    bool hasFields = false;
    bool hasSignatureSlots = false;
    // The scan warnings in document order, then the font coverage warnings.
    std::vector<RenderWarning> warnings;
};

struct MergePreflightResult
{
    // The largest effective row offset of any field, from the start row.
    int rowsNeeded = 0;
    std::vector<RenderWarning> warnings;
};

// The run's family, else the content's, else "".
std::string runFontFamily(const TextRun &run, const TextContent &content);

class Merge
{
public:
    // One piece of the text collected under a text element.
    struct TextSegment
    {
        Element element;
        // The text that follows `element` inside its parent, not its own.
        bool isTail = false;
        std::size_t start = 0;
        std::size_t length = 0;
        // Collection index of the element whose style applies: the element
        // itself for its own text, its parent for a tail.
        std::size_t styleIndex = 0;
        // Set only for pieces under a signature slot.
        std::string fontFamily;
    };

    struct TextRecord
    {
        std::string id;
        // As collected, before any rewriting.
        std::string text;
    };

    // The document must outlive the Merge.
    explicit Merge(Document &document);
    Merge(const Merge &) = delete;
    Merge &operator=(const Merge &) = delete;

    MergeAnalysis prepare();
    // Returns whether any signature slot was met.
    bool applyWithoutData();
    // `values` maps canonical tokens to their texts. Always true.
    bool applyValues(const std::map<std::string, std::string> &values);
    std::map<std::string, std::string> rowValues(
        const std::map<std::string, std::string> &row, int offset, bool trimValues) const;

    // The text under `root`, joined without separators: an element's own text
    // when it stands before its first child element, each child's tail after
    // the child. `segments` is refilled with the pieces.
    static std::string collectText(const Element &root, std::vector<TextSegment> &segments);
    // Writes every segment back; a replacing text goes to the segment that
    // holds the replaced stretch's last byte.
    static void rewriteSegments(const std::string &joined, const std::vector<TextSegment> &segments,
        const std::vector<TextReplacement> &replacements);
    static std::vector<RenderWarning> missingColumnWarning(
        const CanonicalFieldTable &fields, const std::map<std::string, std::string> &values);
    // Sets the font family of the segments that overlap a slot use.
    static void resolveSlotFonts(
        std::vector<TextSegment> &segments, const std::vector<SignatureSlotUse> &uses);

    // A paragraph's run texts joined, with the start of each run.
    struct JoinedParagraph
    {
        std::string text;
        std::vector<std::size_t> starts;
    };

    // Merges row startRow (1-based) and the rows after it that fields ask
    // for into `content`. A null or invalid `csv` is no usable table. On any
    // error warning, or a font lacking a signature glyph, `content` is left
    // exactly as it was.
    static MergePreflightResult preflight(TextContent &content, const CsvTable *csv, int startRow,
        bool trimValues, SignatureCoverage *coverage, bool signatureGlyphs);
    // Puts signature glyphs in place and leaves every other field as written.
    // Returns whether any paragraph holds a signature field.
    static bool preflightSignatures(TextContent &content, SignatureCoverage *coverage, bool signatureGlyphs);
    static JoinedParagraph joinParagraph(const TextParagraph &paragraph);
    // `joined` and `starts` come from joinParagraph of the paragraph as it is.
    static void applyToParagraph(TextParagraph &paragraph, const std::string &joined,
        const std::vector<std::size_t> &starts, const std::vector<TextReplacement> &replacements);
    // Checks each slot use's glyph in the font of every run it overlaps.
    static void noteSignatureFonts(const TextParagraph &paragraph, const TextContent &content,
        const std::vector<std::size_t> &starts, const std::vector<SignatureSlotUse> &uses,
        SignatureCoverage &coverage);

    // The font family in effect where `text` first occurs in a text element.
    std::string fontFamilyOfTextForTest(const std::string &text) const;

    // Set by the caller before a pass.
    SignatureCheckFunction signatureCheck;
    bool signaturesEnabled = true;

    // Results the caller reads after a pass.
    CanonicalFieldTable fields;
    std::vector<TextRecord> textRecords;
    SignatureCoverage coverage;

private:
    void walk();
    // Processes one element; the visibility its children inherit, or none
    // when its subtree is skipped.
    std::optional<std::string> visit(const Element &element, const std::string &inheritedVisibility);
    static bool isExcludedByLabel(const Element &element);
    void processText(const Element &element);

    Document &document_;
    std::set<std::string> fieldKeys_;
    bool hasSignatureSlots_ = false;
    int maxRowOffset_ = 0;
    int rowCounter_ = 0;
    std::vector<RenderWarning> warnings_;
    std::vector<Element> preparedTexts_;
    bool withoutData_ = false;
};

}  // namespace text_engine
