// The engine's merge and check operations over SVG documents and styled text.

#include "MergeField.h"
#include "MergeFieldScan.h"
#include "MergeFieldSearch.h"
#include "text_engine/CsvRowValues.h"
#include "text_engine/Document.h"
#include "text_engine/HttpTransport.h"
#include "text_engine/Merge.h"
#include "text_engine/Scriptalizer.h"
#include "text_engine/SignatureSlots.h"
#include "text_engine/TextEngine.h"

#include "TextEngineImpl.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace text_engine {
namespace {

// Every code named here lies in 1-99, the range refusesMerge tests, so a warning with one of them
// is enough to turn a merge down.
constexpr std::int32_t kNoUsableCsvWarning = 11;
constexpr std::int32_t kRowWarning = 12;
constexpr std::int32_t kMalformedFieldWarning = 13;

// Both bounds are inclusive. An empty list yields false, so no warnings means nothing to refuse.
bool anyCodeIn(const std::vector<RenderWarning> &warnings, std::int32_t low, std::int32_t high)
{
    return std::any_of(warnings.begin(), warnings.end(),
        [=](const RenderWarning &warning) { return warning.code >= low && warning.code <= high; });
}

// Codes 1 to 99 block a merge. Code 12 blocks it; code 100 or above is passed on with the merged
// document.
bool refusesMerge(const std::vector<RenderWarning> &warnings)
{
    return anyCodeIn(warnings, 1, 99);
}

// The codes 20 to 29 are a subset of those that refusesMerge accepts. They are tested apart
// because callers give them precedence over other refusals and drop an already edited document for
// them.
bool lacksSignatureGlyph(const std::vector<RenderWarning> &warnings)
{
    return anyCodeIn(warnings, 20, 29);
}

// Takes the source by value, so a caller passes std::move for a list it no longer needs and a
// plain name for one it wants to keep. The order of the warnings is kept.
void append(std::vector<RenderWarning> &to, std::vector<RenderWarning> from)
{
    std::move(from.begin(), from.end(), std::back_inserter(to));
}

// The keys that no header name matches; both sides folded as the rows are.
std::vector<std::string> unmatchedKeys(
    const std::vector<std::string> &keys, const std::vector<std::string> &header)
{
    // Only the header names are folded here, so the keys must arrive folded already. A key "City"
    // would be reported missing even under a header "City", because the set holds "city". The
    // result keeps the order of the keys and any duplicates.
    std::set<std::string> columns;
    for (const std::string &name : header)
        columns.insert(trimLower(name));
    std::vector<std::string> missing;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(missing),
        [&](const std::string &key) { return !columns.contains(key); });
    return missing;
}

// A refusal hands back the caller's SVG untouched, never the half-edited document, with the
// warnings as the reason.
MergeResult refused(const std::string &svg, std::vector<RenderWarning> warnings)
{
    return {svg, std::move(warnings)};
}

}  // namespace

// A body is valid when its key is not empty and neither key, prefix nor suffix holds a brace; the
// name is not tested. The parsed parts are copied out whether or not the body is valid, so callers
// must look at the valid flag first.
MergeFieldInfo inspectMergeField(const std::string &body)
{
    const MergeField field = parseMergeField(body);
    const auto braceFree
        = [](const std::string &text) { return text.find_first_of("{}") == std::string::npos; };
    MergeFieldInfo info;
    info.valid
        = !field.key.empty() && braceFree(field.key) && braceFree(field.prefix) && braceFree(field.suffix);
    info.key = field.key;
    info.name = field.name;
    info.prefix = field.prefix;
    info.suffix = field.suffix;
    info.rowOffset = field.rowOffset;
    return info;
}

// The returned function captures a raw pointer to the registry inside impl_, so it must not be
// called after this engine's impl_ is gone. The font face and the user signature are captured by
// copy and don't depend on the caller's options staying alive.
SignatureCheckFunction TextEngine::signatureCheckFor(
    const std::string &fontFace, const std::string &userSignature)
{
    FontRegistry *registry = &impl_->registry;
    return [registry, fontFace, userSignature](const SignatureSlot &slot, const std::string &family) {
        return checkSignatureGlyph(*registry, slot, family, fontFace, userSignature);
    };
}

// Looks up the font each run resolves to and stops at the first one flagged scriptalize. A family
// the registry doesn't find counts as no service font.
bool TextEngine::usesServiceFont(const TextContent &content)
{
    for (const TextParagraph &paragraph : content.paragraphs) {
        for (const TextRun &run : paragraph.runs) {
            const StrokeFont *font = impl_->registry.find(runFontFamily(run, content));
            if (font && font->scriptalize)
                return true;
        }
    }
    return false;
}

// Sets no signature check and doesn't prepare fonts, so the result carries no warnings at all.
MergeResult TextEngine::mergeWithoutFonts(const std::string &svg)
{
    Document document = Document::parse(svg);
    Merge merge(document);
    merge.applyWithoutData();
    return {document.to_string(), {}};
}

// Signature slots are checked against the fonts here, though no CSV is involved. The coverage is
// read after applyWithoutData has gone through the document.
MergeResult TextEngine::mergeWithoutCsv(const std::string &svg, const RenderOptions &options)
{
    prepareFonts(options);
    Document document = Document::parse(svg);
    Merge merge(document);
    merge.signatureCheck = signatureCheckFor(options.font_face, options.user_signature);
    merge.signaturesEnabled = options.sig_enable;
    merge.applyWithoutData();
    MergeResult result {{}, fontCoverageWarnings(merge.coverage)};
    // The document has been edited by now, but a missing signature glyph discards that work and
    // returns the input text as it came.
    result.svg = lacksSignatureGlyph(result.warnings) ? svg : document.to_string();
    return result;
}

// The fonts are prepared before the signature check that consults the registry is handed on;
// mergeRow itself doesn't prepare them.
MergeResult TextEngine::mergeCsvRow(const std::string &svg, const std::string &csvPath, std::int32_t row,
    bool trimValues, const RenderOptions &options)
{
    prepareFonts(options);
    return mergeRow(svg, csvPath, row, trimValues,
        signatureCheckFor(options.font_face, options.user_signature), options.sig_enable);
}

// This variant passes an empty signature check and leaves signature slots enabled, so it needs no
// render options and no prepared fonts.
MergeResult TextEngine::mergeCsvRow(
    const std::string &svg, const std::string &csvPath, std::int32_t row, bool trimValues)
{
    return mergeRow(svg, csvPath, row, trimValues, {}, true);
}

// The refusals come in a fixed order: signature glyphs, malformed fields, unusable CSV, row out of
// range, later rows missing, columns missing. The first that applies decides the warnings the
// caller sees, so moving a step changes the reported reason.
MergeResult TextEngine::mergeRow(const std::string &svg, const std::string &csvPath, std::int32_t row,
    bool trimValues, SignatureCheckFunction check, bool signaturesEnabled)
{
    Document document = Document::parse(svg);
    Merge merge(document);
    merge.signatureCheck = std::move(check);
    merge.signaturesEnabled = signaturesEnabled;
    MergeAnalysis analysis = merge.prepare();

    if (lacksSignatureGlyph(analysis.warnings))
        return refused(svg, std::move(analysis.warnings));
    const auto malformed = std::find_if(analysis.warnings.begin(), analysis.warnings.end(),
        [](const RenderWarning &warning) { return warning.code == kMalformedFieldWarning; });
    // Only the first malformed field is reported, and the other warnings of the analysis are
    // dropped with it.
    if (malformed != analysis.warnings.end())
        return refused(svg, {*malformed});
    // A document without fields returns before the CSV is opened, so neither a bad path nor a bad
    // row number can make it fail.
    if (!analysis.hasFields)
        return {document.to_string(), {}};

    const CsvTable *table = csvTable(csvPath);
    // A null table means that there was no path to read, while a table that exists but isn't valid
    // explains itself through problem().
    if (!table)
        return refused(svg, {{kNoUsableCsvWarning, "No CSV path provided", {}}});
    if (!table->isValid())
        return refused(svg, {{kNoUsableCsvWarning, table->problem(), {}}});
    const int rowCount = table->rowCount();
    // Rows count from 1. With three rows, 0 and 4 are both refused, the latter as "Row 4 out of
    // range (1-3)". A table without rows refuses every number.
    if (row < 1 || row > rowCount) {
        return refused(svg,
            {{kRowWarning,
                "Row " + std::to_string(row) + " out of range (1-" + std::to_string(rowCount) + ")", {}}});
    }

    const RowValues rows = gatherRowValues(merge.fields, *table, row, analysis.maxRowOffset, trimValues);
    // A missingRow of 0 means that all needed rows exist. The chosen row passed the range check
    // above, but fields with a row offset can reach past the end: with 3 rows and missingRow 4 the
    // message reads "CSV has 3 rows; this document needs row 4".
    if (rows.missingRow != 0) {
        return refused(svg,
            {{kRowWarning,
                "CSV has " + std::to_string(rowCount) + " rows; this document needs row "
                    + std::to_string(rows.missingRow),
                {}}});
    }
    // Column warnings outside 1-99 don't stop the merge; they are returned along with the merged
    // document.
    std::vector<RenderWarning> warnings = Merge::missingColumnWarning(merge.fields, rows.values);
    if (refusesMerge(warnings))
        return refused(svg, std::move(warnings));
    const bool merged = merge.applyValues(rows.values);
    // When applyValues reports false, the original text is returned instead of the document it
    // worked on.
    return {merged ? document.to_string() : svg, std::move(warnings)};
}

// Collects what a merge would need without applying any value. A signature or field problem is
// added to the warnings rather than ending the check, so the CSV facts are filled in as well.
MergePreflight TextEngine::mergePreflight(
    const std::string &svg, const std::string &csvPath, const RenderOptions &options)
{
    MergePreflight result;
    prepareFonts(options);
    // The cheap text test avoids parsing documents that can't hold text. Such input is then told
    // apart by "<svg": with it the result just says there is no text, without it the parser is
    // left to raise its error.
    if (mayHoldText(svg)) {
        Document document = Document::parse(svg);
        Merge merge(document);
        merge.signatureCheck = signatureCheckFor(options.font_face, options.user_signature);
        merge.signaturesEnabled = options.sig_enable;
        MergeAnalysis analysis = merge.prepare();
        result.hasFields = analysis.hasFields;
        result.fieldNames = std::move(analysis.fields);
        result.lastRowOffset = analysis.maxRowOffset;
        result.hasSignatureSlots = analysis.hasSignatureSlots;
        result.warnings = std::move(analysis.warnings);
    } else if (svg.find("<svg") != std::string::npos) {
        result.hasText = false;
    } else {
        // Text that is no XML at all raises its parse error.
        Document::parse(svg);
    }
    // This has to come after the analysis, because addCsvFacts compares the field names found
    // there with the header and appends to the same warnings.
    addCsvFacts(result, csvPath);
    return result;
}

MergePreflight TextEngine::mergePreflight(const std::string &svg, const std::string &csvPath,
    const std::string &fontFace, const std::string &userSignature)
{
    return mergePreflight(svg, csvPath, makeRenderOptions(fontFace, userSignature));
}

MergePreflight TextEngine::mergePreflight(
    const TextContent &content, const std::string &csvPath, const RenderOptions &options)
{
    MergePreflight result;
    prepareFonts(options);
    // One coverage object serves all paragraphs, so its font warnings are appended once, after the
    // loop, and not per paragraph.
    SignatureCoverage coverage(signatureCheckFor(options.font_face, options.user_signature));
    // The set merges keys repeated across paragraphs and gives fieldNames a sorted order.
    std::set<std::string> keys;
    bool anyText = false;
    // "nextrow" in one paragraph moves the fields of the following ones on.
    int rowCounter = 0;
    for (const TextParagraph &paragraph : content.paragraphs) {
        const Merge::JoinedParagraph joined = Merge::joinParagraph(paragraph);
        // Paragraphs that join to an empty text are skipped; if all of them do, hasText ends up
        // false.
        if (joined.text.empty())
            continue;
        anyText = true;
        MergeFieldScan scan = scanMergeFields(joined.text, rowCounter, options.sig_enable);
        keys.insert(scan.keys.begin(), scan.keys.end());
        result.lastRowOffset = std::max(result.lastRowOffset, scan.maxRowOffset);
        if (!scan.slotUses.empty())
            result.hasSignatureSlots = true;
        Merge::noteSignatureFonts(paragraph, content, joined.starts, scan.slotUses, coverage);
        append(result.warnings, std::move(scan.warnings));
    }
    result.hasText = anyText;
    append(result.warnings, fontCoverageWarnings(coverage));
    result.fieldNames.assign(keys.begin(), keys.end());
    result.hasFields = !result.fieldNames.empty();
    addCsvFacts(result, csvPath);
    return result;
}

MergePreflight TextEngine::mergePreflight(const TextContent &content, const std::string &csvPath,
    const std::string &fontFace, const std::string &userSignature)
{
    return mergePreflight(content, csvPath, makeRenderOptions(fontFace, userSignature));
}

void TextEngine::addCsvFacts(MergePreflight &result, const std::string &csvPath)
{
    // An empty path leaves the CSV members of the result as they were. It also keeps the table
    // pointer below from being the null that mergeRow has to handle.
    if (csvPath.empty())
        return;
    const CsvTable *table = csvTable(csvPath);
    result.csvValid = table->isValid();
    if (!result.csvValid) {
        result.csvProblem = table->problem();
        // An unusable CSV is recorded in csvProblem in any case, but it becomes a warning only
        // when there are fields that would need its data.
        if (!result.fieldNames.empty())
            result.warnings.push_back({kNoUsableCsvWarning, result.csvProblem, {}});
        return;
    }
    result.rowCount = table->rowCount();
    result.csvNote = table->readingNote();
    // The digest is held by impl_ and not by the table; it is read after csvTable has run for this
    // path.
    result.csvDigest = impl_->csv_digest;
    result.csvColumns = table->header();
    result.missingFields = unmatchedKeys(result.fieldNames, result.csvColumns);
}

MergeTokens TextEngine::mergeTokens(const std::string &svg, const std::string &csvPath)
{
    // Of these options mergeTokensWith reads only sig_enable, so the font face given here has no
    // influence on the tokens.
    return mergeTokensWith(svg, csvPath, makeRenderOptions("PlumoSpeculation", ""));
}

// Lists each merge field with its place in the text and leaves the document's values alone. No
// signature check is set, and of the analysis warnings only those for malformed fields are passed
// on.
MergeTokens TextEngine::mergeTokensWith(
    const std::string &svg, const std::string &csvPath, const RenderOptions &options)
{
    MergeTokens result;
    Document document = Document::parse(svg);
    Merge merge(document);
    merge.signaturesEnabled = options.sig_enable;
    const MergeAnalysis analysis = merge.prepare();
    std::copy_if(analysis.warnings.begin(), analysis.warnings.end(), std::back_inserter(result.warnings),
        [](const RenderWarning &warning) { return warning.code == kMalformedFieldWarning; });

    std::set<std::string> dataKeys;
    // Counts the "nextrow" fields seen so far. It lives outside the record loop, so one in an
    // early text also moves the fields of all later texts.
    std::int32_t nextRows = 0;
    for (const Merge::TextRecord &record : merge.textRecords) {
        result.segments.emplace_back(record.id, record.text);
        for (const MergeFieldMatch &match : findMergeFields(record.text)) {
            const MergeField field = parseMergeField(match.body);
            MergeToken token;
            token.segmentId = record.id;
            token.raw = record.text.substr(match.position, match.length);
            token.key = field.key;
            // The offset and length are byte positions within this segment's text, not within the
            // SVG source, so they index the text stored in segments.
            token.offset = match.position;
            token.length = match.length;
            if (field.key == "nextrow") {
                token.kind = MergeToken::NextRow;
                ++nextRows;
            } else if (options.sig_enable && findSignatureSlot(field.key)) {
                token.kind = MergeToken::SignatureSlot;
            } else if (!field.key.empty()) {
                token.kind = MergeToken::DataField;
                token.rowOffset = field.rowOffset;
                // The row is relative to the row being merged: a field with offset 1 after two
                // "nextrow" fields gets row 3, while a plain field before any of them gets 0.
                token.row = field.rowOffset + nextRows;
                dataKeys.insert(field.key);
            } else {
                token.kind = MergeToken::EmptyKey;
            }
            result.tokens.push_back(std::move(token));
        }
    }

    if (csvPath.empty())
        return result;
    const CsvTable *table = csvTable(csvPath);
    if (table->isValid())
        result.missingFields = unmatchedKeys({dataKeys.begin(), dataKeys.end()}, table->header());
    else if (!dataKeys.empty())
        result.warnings.push_back({kNoUsableCsvWarning, table->problem(), {}});
    return result;
}

// Checks signatures and merge data first and calls the handwriting service last, so content that
// is going to be refused costs no network request.
DocumentPreflight TextEngine::preflight(
    TextContent &content, const RenderOptions &options, const MergeRequest &request)
{
    DocumentPreflight result;
    prepareFonts(options);
    SignatureCoverage coverage(signatureCheckFor(options.font_face, options.user_signature));
    // Captures the coverage by reference, so each call sees the failures gathered up to that
    // moment.
    const auto lacksGlyph = [&coverage] { return !coverage.failingFonts().empty(); };

    if (request.enabled) {
        // A table that exists but isn't valid is passed to Merge::preflight as null, which keeps
        // that function from reading it.
        const CsvTable *table = csvTable(request.csvPath);
        const bool usable = table && table->isValid();
        MergePreflightResult merged = Merge::preflight(content, usable ? table : nullptr, request.row,
            request.trimValues, &coverage, options.sig_enable);
        result.lastRowOffset = merged.rowsNeeded;
        // Merge::preflight was given null and can't know why the file was unusable, so the table's
        // own problem text replaces its message. With no table at all the message stays.
        if (table && !usable) {
            for (RenderWarning &warning : merged.warnings) {
                if (warning.code == kNoUsableCsvWarning)
                    warning.message = table->problem();
            }
        }
        append(result.warnings, std::move(merged.warnings));
        if (lacksGlyph() || refusesMerge(result.warnings))
            return result;
    } else {
        Merge::preflightSignatures(content, &coverage, options.sig_enable);
        if (lacksGlyph()) {
            append(result.warnings, fontCoverageWarnings(coverage));
            return result;
        }
    }

    // The service is needed only in script mode 1, with scripting enabled and at least one run in
    // a font flagged for it.
    if (options.script_mode != 1 || !options.script_enable || !usesServiceFont(content))
        return result;
    ScriptalizerRequest service;
    service.errFrequency = options.script_mistakes;
    service.url = options.script_url;
    service.timeoutSeconds = options.script_timeout;
    service.quiet = options.script_quiet;
    const ScriptalizeOutcome outcome
        = Scriptalizer::processContent(content, impl_->registry, service, networkPost);
    result.requests += outcome.requests;
    result.handwritingOk = outcome.ok;
    // Quiet mode suppresses only the warning. The failure still shows in handwritingOk, and the
    // requests made are counted either way.
    if (!outcome.ok && !options.script_quiet) {
        std::string message = "Scriptalizer failed";
        if (!outcome.message.empty())
            message += " (" + outcome.message + ")";
        result.warnings.push_back({outcome.code, std::move(message), {}});
    }
    return result;
}

}  // namespace text_engine
