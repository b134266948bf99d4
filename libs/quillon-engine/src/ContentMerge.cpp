// The merge of styled text: the SVG merge's field scan, token search and
// checks applied to the runs of each paragraph of a TextContent.

#include "JoinedText.h"
#include "MergeFieldScan.h"
#include "XmlSafeText.h"
#include "text_engine/CsvRowValues.h"
#include "text_engine/CsvTable.h"
#include "text_engine/Merge.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace text_engine {

namespace {

// Both codes lie within the 1 to 99 that hasError treats as errors.
constexpr int kNoUsableCsvWarning = 11;
constexpr int kTooFewRowsWarning = 12;

// Codes from 1 to 99 stop a merge; a warning with code 0, 100 or more lets it go on.
bool hasError(const std::vector<RenderWarning> &warnings)
{
    return std::any_of(warnings.begin(), warnings.end(),
        [](const RenderWarning &warning) { return warning.code >= 1 && warning.code <= 99; });
}

// Without a coverage object nothing was checked, so nothing counts as lacking.
bool lacksGlyphs(const SignatureCoverage *coverage)
{
    return coverage && !coverage->failingFonts().empty();
}

void append(std::vector<RenderWarning> &to, std::vector<RenderWarning> from)
{
    std::move(from.begin(), from.end(), std::back_inserter(to));
}

// Puts the row values in place of the canonical tokens in every paragraph.
void applyRowValues(TextContent &content, const std::map<std::string, std::string> &values)
{
    for (TextParagraph &paragraph : content.paragraphs) {
        // Joined afresh, because the canonical tokens have changed the run texts and with them the
        // start positions. Searching the joined text also finds a token split over several runs.
        const Merge::JoinedParagraph joined = Merge::joinParagraph(paragraph);
        Merge::applyToParagraph(
            paragraph, joined.text, joined.starts, findTokenOccurrences(joined.text, values));
    }
}

}  // namespace

// The run's own family wins, then that of the content; with neither the name is empty.
std::string runFontFamily(const TextRun &run, const TextContent &content)
{
    if (run.fontFamily)
        return *run.fontFamily;
    return content.fontFamily.value_or(std::string());
}

// Works in two passes: the first rewrites the fields of each paragraph to canonical tokens and
// collects them, the second puts the row values in. Between them come the checks, the glyphs
// first, then the CSV, its rows and its columns.
MergePreflightResult Merge::preflight(TextContent &content, const CsvTable *csv, int startRow,
    bool trimValues, SignatureCoverage *coverage, bool signatureGlyphs)
{
    MergePreflightResult result;
    // All edits go to this copy, which replaces `content` only on success, so a failed check
    // leaves the caller's text as it was.
    TextContent copy = content;
    for (TextParagraph &paragraph : copy.paragraphs) {
        for (TextRun &run : paragraph.runs)
            run.text = stripXmlInvalidChars(run.text);
    }

    // "nextrow" in one paragraph moves the fields of the following ones on.
    int rowCounter = 0;
    CanonicalFieldTable fields;
    for (TextParagraph &paragraph : copy.paragraphs) {
        const JoinedParagraph joined = joinParagraph(paragraph);
        MergeFieldScan scan = scanMergeFields(joined.text, rowCounter, signatureGlyphs);
        // One table serves all paragraphs; a token met again replaces its earlier entry.
        for (auto &[token, field] : scan.fields)
            fields.insert_or_assign(token, std::move(field));
        append(result.warnings, std::move(scan.warnings));
        // Before the replacements, while the uses' positions still hold.
        if (coverage)
            noteSignatureFonts(paragraph, copy, joined.starts, scan.slotUses, *coverage);
        // From here on `joined` and the scan's positions no longer match the paragraph.
        applyToParagraph(paragraph, joined.text, joined.starts, scan.replacements);
        result.rowsNeeded = std::max(result.rowsNeeded, scan.maxRowOffset);
    }

    // A missing glyph is reported alone: the CSV isn't looked at.
    if (lacksGlyphs(coverage)) {
        append(result.warnings, fontCoverageWarnings(*coverage));
        return result;
    }
    // Text without fields needs no CSV, so a null one is no error here; the copy is kept for its
    // stripped characters and other replacements.
    if (fields.empty()) {
        content = std::move(copy);
        return result;
    }
    if (!csv || !csv->isValid()) {
        result.warnings.push_back(
            {kNoUsableCsvWarning, "No usable CSV for a document with merge fields", {}});
        return result;
    }

    const RowValues rows = gatherRowValues(fields, *csv, startRow, result.rowsNeeded, trimValues);
    // 0 stands for no missing row.
    if (rows.missingRow != 0) {
        result.warnings.push_back({kTooFewRowsWarning,
            "CSV has " + std::to_string(csv->rowCount()) + " rows; this document needs row "
                + std::to_string(rows.missingRow),
            {}});
        return result;
    }
    append(result.warnings, missingColumnWarning(fields, rows.values));
    // Looks at all warnings gathered so far, those of the field scans included, not just the
    // missing columns.
    if (hasError(result.warnings))
        return result;

    applyRowValues(copy, rows.values);
    content = std::move(copy);
    return result;
}

// Replaces signature glyphs only and leaves merge fields as they were typed. The return value
// tells whether a slot was found, even when missing glyphs keep `content` unchanged.
bool Merge::preflightSignatures(TextContent &content, SignatureCoverage *coverage, bool signatureGlyphs)
{
    TextContent copy = content;
    bool anySlot = false;
    for (TextParagraph &paragraph : copy.paragraphs) {
        const JoinedParagraph joined = joinParagraph(paragraph);
        // Rows don't matter here, so each paragraph counts on its own.
        int rowCounter = 0;
        MergeFieldScan scan = scanMergeFields(joined.text, rowCounter, signatureGlyphs);
        anySlot = anySlot || !scan.slotUses.empty();
        if (coverage)
            noteSignatureFonts(paragraph, copy, joined.starts, scan.slotUses, *coverage);
        // The font check above needs the scan's positions and so comes before any replacement.
        std::erase_if(scan.replacements, [](const TextReplacement &r) { return !r.isSignatureGlyph; });
        applyToParagraph(paragraph, joined.text, joined.starts, scan.replacements);
    }
    if (!lacksGlyphs(coverage))
        content = std::move(copy);
    return anySlot;
}

// The starts are each run's offset in the joined text; they hold only until a run's text changes.
Merge::JoinedParagraph Merge::joinParagraph(const TextParagraph &paragraph)
{
    std::vector<std::string> texts;
    texts.reserve(paragraph.runs.size());
    for (const TextRun &run : paragraph.runs)
        texts.push_back(run.text);
    JoinedText joined = joinSegmentTexts(texts);
    return {std::move(joined.text), std::move(joined.starts)};
}

// Expects `joined` and `starts` to come from the runs as they are now, since the lengths are read
// from them here. Only the texts change; the number of runs and their styles stay.
void Merge::applyToParagraph(TextParagraph &paragraph, const std::string &joined,
    const std::vector<std::size_t> &starts, const std::vector<TextReplacement> &replacements)
{
    if (paragraph.runs.empty() || replacements.empty())
        return;
    JoinedText pieces {joined, starts, {}};
    pieces.lengths.reserve(paragraph.runs.size());
    for (const TextRun &run : paragraph.runs)
        pieces.lengths.push_back(run.text.size());
    std::vector<std::string> texts = applyReplacements(pieces, replacements);
    for (std::size_t i = 0; i < texts.size() && i < paragraph.runs.size(); ++i)
        paragraph.runs[i].text = std::move(texts[i]);
}

// A slot can stretch over runs in different fonts, so the family of every run it touches is
// checked.
void Merge::noteSignatureFonts(const TextParagraph &paragraph, const TextContent &content,
    const std::vector<std::size_t> &starts, const std::vector<SignatureSlotUse> &uses,
    SignatureCoverage &coverage)
{
    const std::size_t runCount = std::min(paragraph.runs.size(), starts.size());
    for (const SignatureSlotUse &use : uses) {
        if (!use.slot)
            continue;
        for (std::size_t i = 0; i < runCount; ++i) {
            const std::size_t start = starts[i];
            const std::size_t end = start + paragraph.runs[i].text.size();
            // Both ranges exclude their end: a use at 4 of length 3 meets the runs 0 to 5 and 5 to
            // 9, but not one starting at 7.
            if (start < use.position + use.length && use.position < end)
                coverage.check(*use.slot, runFontFamily(paragraph.runs[i], content));
        }
    }
}

}  // namespace text_engine
