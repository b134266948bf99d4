/*
 * Asks the shared engine what a merge or a whole document would meet before it is rendered, and
 * copies the answers into the application's own types. The merge and document checks build engine
 * options from a TextRenderRequest, while the CSV and token readers need only a path or a text.
 * Exceptions from the engine are logged and become an error text or an empty result. The document
 * check also converts the styled text to the engine's type and back, since the engine may resolve
 * it on the way.
 */
#include "text/TextPreflight.h"

#include "gcodecore/svg/SvgLog.h"
#include "text/EnginePaths.h"
#include "text/SharedEngine.h"
#include "text/TextRender.h"
#include "text/WarningCodes.h"

#include <exception>
#include <utility>

namespace rv::text {

namespace {

void logFailure(const char *what, const std::exception &e)
{
    qCWarning(rvsvgcore::logSvg).noquote() << what << e.what();
}

// Rows first to first, no context: the engine's CSV cache serves every read.
text_engine::CsvPreflight readCsvRow(const std::string &csvPath, std::int32_t row)
{
    return sharedEngine().csvPreflight(csvPath, row, row, 0);
}

}  // namespace

MergePreflightFacts preflightMerge(
    const std::string &svg, const std::string &csvPath, const TextRenderRequest &request, bool applyFonts)
{
    MergePreflightFacts facts;
    try {
        // The font path has to be set before sharedEngine is called, because that call rebuilds
        // the engine when the usable folders changed.
        if (applyFonts)
            setAdditionalFontPath(request.additionalFontsPath);
        text_engine::MergePreflight preflight
            = sharedEngine().mergePreflight(svg, csvPath, makeRenderOptions(request));
        // Placed after the call, so a preflight that throws isn't counted.
        countMergePreflight();
        facts.hasFields = preflight.hasFields;
        facts.csvRowCount = preflight.rowCount;
        facts.maxRowOffset = preflight.lastRowOffset;
        facts.fieldNames = std::move(preflight.fieldNames);
        facts.missingFields = std::move(preflight.missingFields);
        facts.csvColumns = std::move(preflight.csvColumns);
        facts.csvValid = preflight.csvValid;
        facts.csvProblem = std::move(preflight.csvProblem);
        facts.csvNote = std::move(preflight.csvNote);
        facts.csvContentHash = std::move(preflight.csvDigest);
        facts.hasSignatureFields = preflight.hasSignatureSlots;
        for (const text_engine::RenderWarning &warning : preflight.warnings) {
            // Only soft problems are gathered here; other warnings in the list don't reach the
            // facts through this loop.
            if (!isSoftCode(warning.code))
                continue;
            facts.hasSoftWarnings = true;
            appendWithBlank(facts.softWarnings, warning.message);
        }
        // Set last, so it is true only when all the facts have been taken over. On an exception
        // the caller gets the error text with it.
        facts.completed = true;
    } catch (const std::exception &e) {
        logFailure("Merge preflight failed:", e);
        facts.error = e.what();
    }
    return facts;
}

MergePreflightFacts preflightMergeWithFonts(
    const std::string &svg, const std::string &csvPath, const TextRenderRequest &request)
{
    return preflightMerge(svg, csvPath, request, true);
}

MergePreflightFacts preflightMergeFor(
    const std::string &svg, const std::string &csvPath, const std::string &font, const std::string &signature)
{
    // Only the font and the signature are filled in, and applyFonts is false, so the font path set
    // earlier stays in force instead of being replaced by this request's default.
    TextRenderRequest request;
    request.fontSelection = font;
    request.signature = signature;
    return preflightMerge(svg, csvPath, request, false);
}

std::string readCsvFirstColumn(const std::string &csvPath, std::int32_t row)
{
    try {
        const text_engine::CsvPreflight csv = readCsvRow(csvPath, row);
        // An invalid CSV, a row that isn't there and a row without cells all give an empty string,
        // the same as an empty first cell, so the caller can't tell them apart.
        if (!csv.valid || csv.rows.empty() || csv.rows.front().empty())
            return {};
        return csv.rows.front().front();
    } catch (const std::exception &e) {
        logFailure("readCsvFirstColumn failed:", e);
        return {};
    }
}

CsvHeaderResult readCsvHeader(const std::string &csvPath, bool reload)
{
    try {
        // An empty path makes the engine drop its cached table.
        if (reload)
            readCsvRow({}, 1);
        // Row 1 is requested just to have a valid range; only the verdict, the problem text and
        // the header are used.
        text_engine::CsvPreflight csv = readCsvRow(csvPath, 1);
        return {csv.valid, std::move(csv.problem), std::move(csv.header)};
    } catch (const std::exception &e) {
        logFailure("readCsvHeader failed:", e);
        return {false, e.what(), {}};
    }
}

std::vector<MergeTokenInfo> mergeTokens(const std::string &text)
{
    try {
        std::vector<MergeTokenInfo> tokens;
        for (text_engine::MergeToken &token : sharedEngine().mergeTokens(text, {}).tokens) {
            // The key fills two fields of the result and is therefore copied. Moving it into the
            // first could leave the second empty.
            tokens.push_back({std::move(token.segmentId), token.key, static_cast<std::int64_t>(token.offset),
                static_cast<std::int64_t>(token.length), token.kind, token.row, token.key, token.rowOffset});
        }
        return tokens;
    } catch (const std::exception &e) {
        logFailure("mergeTokens failed:", e);
        return {};
    }
}

DocumentPreflight documentPreflightFrom(const text_engine::DocumentPreflight &report)
{
    DocumentPreflight result;
    result.ran = true;
    result.serviceOk = report.handwritingOk;
    result.serviceCount = report.requests;
    result.rowsNeeded = report.lastRowOffset;
    std::string soft;
    bool anySoft = false;
    bool hardErrors = false;
    // The error text first collects all messages, joined by "; ", while the soft errors are also
    // gathered by themselves. A plain warning thus leaves text in error with hasErrors still
    // false, so test the flag and not the text.
    for (const text_engine::RenderWarning &warning : report.warnings) {
        if (!result.error.empty())
            result.error += "; ";
        result.error += warning.message;
        if (!isErrorCode(warning.code))
            continue;
        result.hasErrors = true;
        if (isSoftCode(warning.code)) {
            anySoft = true;
            appendWithBlank(soft, warning.message);
        } else {
            hardErrors = true;
        }
    }
    // With a plain warning A and a soft error B, error changes from "A; B" to B alone and softOnly
    // is set. If a hard error C is there too, the full "A; B; C" stays, so that nothing is hidden.
    if (anySoft && !hardErrors) {
        result.softOnly = true;
        result.error = std::move(soft);
    }
    return result;
}

DocumentPreflight preflightDocument(
    const TextContent &content, const TextRenderRequest &request, const std::optional<CsvSelection> &csv)
{
    try {
        // Comes before sharedEngine for the same reason as in preflightMerge: the engine must see
        // this request's fonts.
        setAdditionalFontPath(request.additionalFontsPath);
        text_engine::TextEngine &engine = sharedEngine();
        const text_engine::RenderOptions options = makeRenderOptions(request);
        // A working copy for the engine to resolve; the caller's content stays unchanged for the
        // failure path below.
        text_engine::TextContent resolved = toEngineContent(content);
        // Stays at its defaults when no CSV row was chosen.
        text_engine::MergeRequest merge;
        if (csv)
            merge = {csv->csvPath, csv->row, csv->stripBlanks, true};
        DocumentPreflight result = documentPreflightFrom(engine.preflight(resolved, options, merge));
        // Read back only after the preflight has returned, so it carries whatever the engine
        // changed in the copy.
        result.content = fromEngineContent(resolved);
        return result;
    } catch (const std::exception &e) {
        logFailure("Document preflight failed:", e);
        // The caller gets its document back untouched, never half resolved.
        DocumentPreflight failed;
        failed.content = content;
        failed.error = e.what();
        return failed;
    }
}

namespace {

// The two styled-text types name their paragraph and run fields alike.
template <class ToParagraph, class FromParagraph>
std::vector<ToParagraph> convertParagraphs(const std::vector<FromParagraph> &paragraphs)
{
    // Alignment is copied by name but runs are built by position, so both run types must list
    // text, family, size and underline in this order. Swapping two fields of compatible types in
    // one of them would still compile and mix up the values.
    std::vector<ToParagraph> out;
    out.reserve(paragraphs.size());
    for (const FromParagraph &paragraph : paragraphs) {
        ToParagraph &to = out.emplace_back();
        to.alignment = paragraph.alignment;
        to.runs.reserve(paragraph.runs.size());
        for (const auto &run : paragraph.runs)
            to.runs.push_back({run.text, run.fontFamily, run.fontSize, run.underline});
    }
    return out;
}

}  // namespace

text_engine::TextContent toEngineContent(const TextContent &content)
{
    // Also filled by position: paragraphs, gaps, family, size. The gap list is copied as it is,
    // even when its length doesn't match the paragraphs.
    return {convertParagraphs<text_engine::TextParagraph>(content.paragraphs), content.gaps,
        content.fontFamily, content.fontSize};
}

TextContent fromEngineContent(const text_engine::TextContent &content)
{
    // The engine calls the gap list paragraphGaps, which is why the outer level is written out in
    // each direction and only the paragraphs share a template.
    return {convertParagraphs<TextParagraph>(content.paragraphs), content.paragraphGaps, content.fontFamily,
        content.fontSize};
}

}  // namespace rv::text
