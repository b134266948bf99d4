/*
 * Takes an SVG with text and a request, and gives back the rendered SVG with the facts gathered on
 * the way. renderText leads: it hands over the font folder, checks the merge fields or takes over
 * cached facts, reads the CSV rows for the preview, merges one row into the text and then has the
 * shared engine render it. Each helper fills its own part of a single TextRenderResult, and later
 * steps read what earlier ones left there, so their order matters. The preview row must be known
 * before the merge, and whether the preflight ran before the options are built.
 */
#include "text/TextRender.h"

#include "gcodecore/svg/SvgLog.h"
#include "text/EnginePaths.h"
#include "text/FontNames.h"
#include "text/SharedEngine.h"
#include "text/TextMerge.h"
#include "text/WarningCodes.h"
#include "text_engine/MissingGlyphs.h"

#include <algorithm>
#include <utility>

namespace rv::text {

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Only full pages count, because the division drops the remainder. With rowStart 2, rowEnd 11 and
// 3 rows per page there are 10 rows and 3 pages; previewPage 5 is cut to 3, and previewRow becomes
// 2 * 3 + 2 = 8. A rowsPerPage of 0 gives one page that starts at rowStart.
void setPageFigures(TextRenderResult &result, const TextRenderRequest &request, std::int32_t rowsPerPage)
{
    result.rowsPerPage = rowsPerPage;
    const std::int32_t rows = request.rowEnd - request.rowStart + 1;
    result.pageCount = std::max(rowsPerPage > 0 ? rows / rowsPerPage : 1, 1);
    result.previewPage = request.previewPage < 1 ? 1 : std::min(request.previewPage, result.pageCount);
    result.previewRow = (result.previewPage - 1) * rowsPerPage + request.rowStart;
}

// Reads only the columns, the row count and the warnings of the preflight, so runMergePreflight
// must not have moved those away before the call.
void logInvalidCsv(const TextRenderRequest &request, const text_engine::MergePreflight &preflight)
{
    qCWarning(rvsvgcore::logSvg).noquote()
        << "CSV preflight: csv_valid=false for path:" << qs(request.csvPath)
        << "columns:" << preflight.csvColumns.size() << "rows:" << preflight.rowCount
        << "warnings:" << preflight.warnings.size();
    for (const text_engine::RenderWarning &warning : preflight.warnings)
        qCWarning(rvsvgcore::logSvg).noquote() << "  preflight warning:" << qs(warning.message);
}

// The merge preflight's facts; returns whether the document needs rendering.
bool runMergePreflight(text_engine::TextEngine &engine, const std::string &svg,
    const TextRenderRequest &request, TextRenderResult &result)
{
    text_engine::MergePreflight preflight
        = engine.mergePreflight(svg, request.csvPath, makeRenderOptions(request));
    countMergePreflight();
    result.mergePreflightRan = true;
    // These facts hold with or without a CSV; the ones that describe the file are taken over
    // further down, and only when a path is given.
    result.fieldNames = std::move(preflight.fieldNames);
    result.maxRowOffset = preflight.lastRowOffset;
    result.hasSignatureFields = preflight.hasSignatureSlots;
    for (const text_engine::RenderWarning &warning : preflight.warnings) {
        // Only soft messages are gathered here. The others don't stop this step.
        if (isSoftCode(warning.code)) {
            result.hasSoftWarnings = true;
            appendWithBlank(result.softWarnings, warning.message);
        }
    }
    if (!request.csvPath.empty()) {
        // Copied, not moved like its neighbours, because logInvalidCsv still reports the number of
        // columns.
        result.csvColumns = preflight.csvColumns;
        result.missingFields = std::move(preflight.missingFields);
        result.csvRowCount = preflight.rowCount;
        result.csvValid = preflight.csvValid;
        result.csvProblem = std::move(preflight.csvProblem);
        result.csvNote = std::move(preflight.csvNote);
        result.csvContentHash = std::move(preflight.csvDigest);
        if (!result.csvValid)
            logInvalidCsv(request, preflight);
        // Offsets count from 0, so a highest offset of 2 means that a page uses 3 rows.
        setPageFigures(result, request, result.maxRowOffset + 1);
    }
    // False lets renderText hand the input back without a merge or a render.
    return preflight.hasText;
}

// The rows asked for cover the whole range from rowStart to rowEnd plus the margin, not just the
// preview page. Validity and problem text go to fields of their own and leave those of the merge
// preflight alone.
void runCsvPreview(
    text_engine::TextEngine &engine, const TextRenderRequest &request, TextRenderResult &result)
{
    text_engine::CsvPreflight csv
        = engine.csvPreflight(request.csvPath, request.rowStart, request.rowEnd, request.csvPreviewMargin);
    result.csvPreviewValid = csv.valid;
    result.csvPreviewProblem = std::move(csv.problem);
    result.csvPreviewHeader = std::move(csv.header);
    result.csvPreviewRows = std::move(csv.rows);
    result.csvPreviewRowCount = csv.rowCount;
    result.csvPreviewFirstRow = csv.firstRow;
}

// Empties the engine's result into ours, so the rendered record must not be read afterwards.
void copyRender(text_engine::RenderResult &&rendered, TextRenderResult &result)
{
    result.svg = std::move(rendered.svg);
    result.glyphsPlaced = rendered.any_glyph;
    result.scale = rendered.scale_factor;
    result.truncationIndex = rendered.truncation_index;
    result.layoutIndex = rendered.flow_word_total;
    result.serviceCount = rendered.handwriting_count;
    result.fatal = rendered.no_fonts;
    result.blockLayouts = std::move(rendered.placements);
    result.warnings.reserve(rendered.warnings.size());
    for (text_engine::RenderWarning &warning : rendered.warnings)
        result.warnings.push_back({warning.code, std::move(warning.message), std::move(warning.element_id)});
    for (const text_engine::MissingGlyphs &missing : rendered.missing_glyphs)
        result.missingGlyphs.push_back(text_engine::describeMissingGlyphs(missing));
    result.blockFits.reserve(rendered.blocks.size());
    for (const text_engine::BlockReport &block : rendered.blocks) {
        // A status outside 0 to 3 is stored as 0, which keeps to the range that TextBlockFit
        // documents.
        const std::int32_t status = block.status >= 0 && block.status <= 3 ? block.status : 0;
        result.blockFits.push_back({block.id, status, block.scale, block.scaled_down, block.overflowing});
    }
    // Means that the render ran, not that it succeeded: a fatal render has ok true as well, with
    // fatal set.
    result.ok = true;
}

}  // namespace

text_engine::RenderOptions makeRenderOptions(const TextRenderRequest &request)
{
    // A copy, so the settings of one request never leak into the loaded configuration. Options not
    // assigned below keep their configured values.
    text_engine::RenderOptions options = loadedEngineConfig();
    // The request's font wins, then the configured one, then the default face.
    if (!request.fontSelection.empty())
        options.font_face = internalFontName(request.fontSelection);
    else if (options.font_face.empty())
        options.font_face = defaultEngineFontFace();
    options.letter_spacing = request.letterSpacing;
    options.word_spacing = request.wordSpacing;
    options.overflow = request.overflow;
    options.break_policy = request.breakPolicy;
    options.enable_defects = request.defectsEnabled;
    options.baseline_var = request.defectBaseline;
    options.indent_var = request.defectIndent;
    options.kern_var = request.defectKerning;
    options.size_var = request.defectLetterSize;
    options.leading_var = request.defectLeading;
    options.scrunch = request.defectScrunch;
    options.rand_seed = request.seed;
    options.start_word = request.flowStartWord;
    options.user_signature = request.signature;
    options.signature_width = request.signatureAspect;
    options.signature_scale = request.signatureScale;
    // The request can only switch signatures off; when the configuration has them off, they stay
    // off.
    options.sig_enable = options.sig_enable && request.signatureFieldsAllowed;
    options.distort_signature = false;
    return options;
}

text_engine::RenderOptions engineRenderOptions(
    const TextRenderRequest &request, bool mergePreflightRan, bool collectLayouts)
{
    text_engine::RenderOptions options = makeRenderOptions(request);
    // With cached merge facts no preflight has run, so the flag stays off even for a data merge.
    options.force_process = request.dataMergeEnabled && mergePreflightRan;
    options.constrain_to_box = true;
    // Other modes keep the script mode of the loaded configuration.
    if (request.renderMode == 1)
        options.script_mode = 2;
    else if (request.renderMode == 2)
        options.script_mode = 0;
    options.report_metrics = collectLayouts;
    return options;
}

std::string fatalRenderError(const std::vector<TextRenderWarning> &warnings)
{
    std::string error;
    // Warnings without an error code are left out, so the general text appears when none of them
    // carries one.
    for (const TextRenderWarning &warning : warnings) {
        if (isErrorCode(warning.code))
            appendWithBlank(error, warning.message);
    }
    return error.empty() ? "Text-engine render failed" : error;
}

TextRenderResult renderText(const std::string &svg, const TextRenderRequest &request, bool collectLayouts)
{
    TextRenderResult result;
    // With rendering switched off the input goes back as it came, before the fonts or the engine
    // are touched.
    if (!request.enabled) {
        result.svg = svg;
        result.ok = true;
        return result;
    }
    // Set before the engine is fetched, so that the checks and the render both run with this
    // request's folder in place.
    setAdditionalFontPath(request.additionalFontsPath);
    text_engine::TextEngine &engine = sharedEngine();

    bool render = true;
    // Cached facts replace the preflight: only the page figures are worked out, and the result's
    // field names, columns and CSV validity keep their defaults.
    if (request.useCachedMergeFacts) {
        if (!request.csvPath.empty())
            setPageFigures(result, request, request.cachedRowsPerPage);
    } else if (request.dataMergeEnabled
        || (request.signatureFieldsAllowed && svg.find("{{") != std::string::npos)) {
        render = runMergePreflight(engine, svg, request, result);
    }
    // Runs with cached facts too, and before the early return below, so that a document without
    // text still gets its CSV rows.
    if (request.dataMergeEnabled && !request.csvPath.empty())
        runCsvPreview(engine, request, result);
    if (!render) {
        result.svg = svg;
        result.ok = true;
        return result;
    }

    std::string input = svg;
    // When neither the cache nor a preflight supplied facts, the names are empty and the flag is
    // false, so nothing is merged.
    const bool hasFields = request.useCachedMergeFacts
        ? request.cachedHasFields
        : (!result.fieldNames.empty() || result.hasSignatureFields);
    // Merging is for render mode 0 only. A data merge with the preview off leaves the fields as
    // they are, while a document without a data merge still gets the fields that need no CSV.
    if (request.renderMode == 0 && hasFields && !(request.dataMergeEnabled && !request.previewMerge)) {
        // Without a CSV path the merge gets an empty path and row 1 instead of the preview row.
        const bool readsRow = request.dataMergeEnabled && request.previewMerge && !request.csvPath.empty();
        const MergeOutcome merged = request.dataMergeEnabled
            ? mergeCsvRow(svg, readsRow ? request.csvPath : std::string(), readsRow ? result.previewRow : 1,
                request.stripWhitespace, request)
            : mergeWithoutCsv(svg, request);
        // The unmerged input is returned and ok stays false; the facts already gathered remain in
        // the result.
        if (!merged.ok) {
            qCWarning(rvsvgcore::logSvg).noquote() << "Data merge failed:" << qs(merged.error);
            result.error = merged.error;
            result.svg = svg;
            return result;
        }
        input = merged.svg;
    }

    const text_engine::RenderOptions options
        = engineRenderOptions(request, result.mergePreflightRan, collectLayouts);
    // Counted before the call, so a render that throws is counted as well.
    countRender();
    // Fetched again: a merge above rebuilds the engine when a font folder
    // vanished meanwhile.
    copyRender(sharedEngine().render(input, options), result);

    if (result.fatal) {
        qCWarning(rvsvgcore::logSvg) << "Text-engine render was fatal";
        result.error = fatalRenderError(result.warnings);
    }
    return result;
}

}  // namespace rv::text
