#pragma once

// The text engine's entry: renders the text of an SVG document as stroked
// single-stroke glyph paths, over the fonts of its font folders.
//
// Also the one include for a caller of the engine: the records of its
// calls, its settings file, and the small text rules callers share with the
// layout (durations, UTF-8, word breaks, keyed random draws), all light. The
// document tree and the layout stages are not part of it; the few callers
// that work on them include their headers one by one.

#include "text_engine/CsvTable.h"
#include "text_engine/DurationText.h"
#include "text_engine/EngineConfigFile.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/KeyedRandom.h"
#include "text_engine/MergeOperations.h"
#include "text_engine/RenderOptions.h"
#include "text_engine/SignatureCoverage.h"
#include "text_engine/TextContent.h"
#include "text_engine/TextPlacement.h"
#include "text_engine/Utf8Text.h"
#include "text_engine/WordBreaks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace text_engine {

class TextEngine
{
public:
    // Scans the folders at once; registry errors propagate.
    explicit TextEngine(const std::string &fontDirectory);
    explicit TextEngine(const std::vector<std::string> &fontDirectories);
    ~TextEngine();
    TextEngine(TextEngine &&other) noexcept;
    TextEngine &operator=(TextEngine &&other) noexcept;
    TextEngine(const TextEngine &) = delete;
    TextEngine &operator=(const TextEngine &) = delete;

    // Input parse errors, specimen and handwriting-client construction
    // errors propagate; a runtime error in the walk returns the input with
    // warning 1.
    RenderResult render(const std::string &svg, const RenderOptions &options);
    // The same on a document the caller hands over: one without text to set
    // comes back as it was given, without a copy.
    RenderResult render(std::string &&svg, const RenderOptions &options);
    std::string renderSvg(const std::string &svg, const RenderOptions &options);

    // The font list after refreshing the registry with the extra location.
    std::vector<FontEntry> fontNames(const std::string &extraLocation);
    bool hasFont(const std::string &family) const;
    // See FontRegistry::fontIdStandingFor.
    std::string fontIdStandingFor(const std::string &name) const;
    std::vector<std::string> fontDirectories() const;

    // Refreshes the registry for the options' face and makes the effective
    // face the default font.
    void prepareFonts(const RenderOptions &options);

    // The table of the CSV file at `path`, reloaded only when the path or the
    // file's last-write time changed; null (and the cache dropped) for an
    // empty path. Valid until the next call that reloads or drops it.
    const CsvTable *csvTable(const std::string &path);

    // Merges and checks. Data problems come back as warnings with the input
    // unchanged; SVG parse errors propagate.
    MergeResult mergeWithoutFonts(const std::string &svg);
    MergeResult mergeWithoutCsv(const std::string &svg, const RenderOptions &options);
    MergeResult mergeCsvRow(const std::string &svg, const std::string &csvPath, std::int32_t row,
        bool trimValues, const RenderOptions &options);
    // Without font preparation or signature check, signatures enabled.
    MergeResult mergeCsvRow(
        const std::string &svg, const std::string &csvPath, std::int32_t row, bool trimValues);
    MergePreflight mergePreflight(
        const std::string &svg, const std::string &csvPath, const RenderOptions &options);
    MergePreflight mergePreflight(const std::string &svg, const std::string &csvPath,
        const std::string &fontFace, const std::string &userSignature);
    MergePreflight mergePreflight(
        const TextContent &content, const std::string &csvPath, const RenderOptions &options);
    MergePreflight mergePreflight(const TextContent &content, const std::string &csvPath,
        const std::string &fontFace, const std::string &userSignature);
    MergeTokens mergeTokens(const std::string &svg, const std::string &csvPath);
    MergeTokens mergeTokensWith(
        const std::string &svg, const std::string &csvPath, const RenderOptions &options);
    // Rows first - context to last + context, within the table.
    CsvPreflight csvPreflight(
        const std::string &csvPath, std::int32_t firstRow, std::int32_t lastRow, std::int32_t contextRows);
    // Merges (or only signs) the content in place, then runs the handwriting
    // pass over it.
    DocumentPreflight preflight(
        TextContent &content, const RenderOptions &options, const MergeRequest &request);

    // Whether some run is set in a font marked for the handwriting service.
    bool usesServiceFont(const TextContent &content);
    // Checks slots against this engine's fonts; valid while the engine lives.
    SignatureCheckFunction signatureCheckFor(const std::string &fontFace, const std::string &userSignature);

private:
    // The render of a document that has text to set.
    RenderResult renderText(const std::string &svg, const RenderOptions &options);
    MergeResult mergeRow(const std::string &svg, const std::string &csvPath, std::int32_t row,
        bool trimValues, SignatureCheckFunction check, bool signaturesEnabled);
    void addCsvFacts(MergePreflight &result, const std::string &csvPath);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace text_engine
