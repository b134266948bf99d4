/*
 * Runs the engine's merges and turns warnings or exceptions into a MergeOutcome. Each public merge
 * fetches the shared engine, calls it and hands the result to its own rule, which decides by
 * warning codes whether the merged SVG is accepted.
 */
#include "text/TextMerge.h"

#include "text/SharedEngine.h"
#include "text/TextRender.h"
#include "text/WarningCodes.h"

#include <exception>
#include <vector>

namespace rv::text {

namespace {

MergeOutcome failed(const std::string &input, std::string error)
{
    return {false, input, std::move(error)};
}

}  // namespace

MergeOutcome csvRowMergeOutcome(const std::string &input, const text_engine::MergeResult &merged)
{
    std::string error;
    std::string soft;
    bool refused = false;
    for (const text_engine::RenderWarning &warning : merged.warnings) {
        // Plain warnings and the codes tolerated for rows neither refuse the merge nor add to its
        // text.
        if (!isErrorCode(warning.code) || isToleratedRowCode(warning.code))
            continue;
        // Kept apart from the text, so that an error with an empty message still refuses the row.
        refused = true;
        if (isSoftCode(warning.code))
            appendWithBlank(soft, warning.message);
        else if (error.empty())
            error = warning.message;
    }
    // Soft messages win over a hard one: with soft A and B and hard C, the outcome reports A and
    // B. Without soft ones it reports the first hard message.
    if (!soft.empty())
        error = soft;
    if (refused)
        return failed(input, error);
    return {true, merged.svg, error};
}

MergeOutcome fieldMergeOutcome(const std::string &input, const text_engine::MergeResult &merged)
{
    std::string error;
    for (const text_engine::RenderWarning &warning : merged.warnings) {
        if (isErrorCode(warning.code))
            appendWithBlank(error, warning.message);
    }
    if (!error.empty())
        return failed(input, error);
    return {true, merged.svg, {}};
}

MergeOutcome mergeCsvRow(const std::string &svg, const std::string &csvPath, std::int32_t row, bool strip,
    const TextRenderRequest &request)
{
    try {
        // Fetched inside the try block because sharedEngine throws when there is no font folder.
        text_engine::TextEngine &engine = sharedEngine();
        return csvRowMergeOutcome(
            svg, engine.mergeCsvRow(svg, csvPath, row, strip, makeRenderOptions(request)));
    } catch (const std::exception &e) {
        return failed(svg, e.what());
    }
}

MergeOutcome mergeWithoutCsv(const std::string &svg, const TextRenderRequest &request)
{
    try {
        text_engine::TextEngine &engine = sharedEngine();
        return fieldMergeOutcome(svg, engine.mergeWithoutCsv(svg, makeRenderOptions(request)));
    } catch (const std::exception &e) {
        return failed(svg, e.what());
    }
}

}  // namespace rv::text
