#include "text_engine/TextEngine.h"

#include "TextEngineImpl.h"

#include "BlockPlacement.h"
#include "FontSpecimen.h"
#include "text_engine/Document.h"
#include "text_engine/DocumentTraverser.h"
#include "text_engine/RenderSettings.h"
#include "text_engine/Scriptalizer.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace text_engine {
namespace {

constexpr std::int32_t kNoFontsCode = 1;

bool isSpecimenMode(const std::string &mode)
{
    return mode == "font_table" || mode == "glyph_table";
}

std::string serviceCodeText(std::int32_t code)
{
    switch (code) {
    case 100:
        return "Connection failed or timed out";
    case 102:
        return "Server returned an error";
    case 103:
        return "Invalid response from server";
    default:
        return "Unknown error";
    }
}

RenderSettings settingsFrom(const RenderOptions &options)
{
    RenderSettings settings;
    settings.preserve_text = options.preserve_text;
    settings.enable_defects = options.enable_defects;
    settings.baseline_var = options.baseline_var;
    settings.indent_var = options.indent_var;
    settings.kern_var = options.kern_var;
    settings.size_var = options.size_var;
    settings.scrunch = options.scrunch;
    settings.max_scrunch = options.max_scrunch;
    settings.leading_var = options.leading_var;
    settings.distort_signature = options.distort_signature;
    settings.overflow = options.overflow;
    settings.break_policy = options.break_policy;
    settings.start_word = options.start_word;
    settings.max_scale_to_fit = options.max_scale_to_fit;
    settings.letter_spacing = options.letter_spacing;
    settings.word_spacing = options.word_spacing;
    settings.rand_seed = options.rand_seed;
    settings.random_alt = options.random_alt;
    settings.reflow_svg2 = options.reflow_svg2;
    settings.font_face = options.font_face;
    settings.default_face = options.font_face;
    settings.no_matching = options.no_matching;
    settings.script_enable = options.script_enable;
    settings.script_mode = options.script_mode;
    settings.script_timeout = options.script_timeout;
    settings.script_mistakes = options.script_mistakes;
    settings.script_quiet = options.script_quiet;
    settings.script_url = options.script_url;
    settings.target_ids = options.target_ids;
    settings.sig_enable = options.sig_enable;
    settings.signature = options.sig_enable ? options.user_signature : std::string();
    settings.signature_width = options.signature_width;
    settings.signature_scale = options.signature_scale;
    settings.constrain_to_box = options.constrain_to_box;
    settings.report_metrics = options.report_metrics;
    return settings;
}

// Removes each distinct listed element once. An element listed twice, or
// inside another listed element (use copies, nested selections), would
// otherwise be freed twice: everything is marked before anything goes.
void removeListed(Document &document, const std::vector<Element> &listed)
{
    const std::string mark = document.generate_id();
    constexpr char kMarkName[] = "data-rv-removing";
    std::vector<Element> distinct;
    for (Element element : listed) {
        if (!element.is_valid() || element.get(kMarkName) == mark)
            continue;
        element.set(kMarkName, mark);
        distinct.push_back(element);
    }
    std::vector<Element> outermost;
    for (const Element &element : distinct) {
        bool inside = false;
        for (Element up = element.parent(); up.is_valid() && !inside; up = up.parent())
            inside = up.get(kMarkName) == mark;
        if (!inside)
            outermost.push_back(element);
    }
    for (Element &element : outermost)
        element.remove();
}

}  // namespace

bool mayHoldText(const std::string &svg)
{
    for (const char *marker : {"<text", "<flowRoot", ":text", ":flowRoot"})
        if (svg.find(marker) != std::string::npos)
            return true;
    return false;
}

RenderOptions makeRenderOptions(const std::string &face, const std::string &userSignature)
{
    RenderOptions options;
    options.font_face = face;
    options.user_signature = userSignature;
    return options;
}

TextEngine::TextEngine(const std::string &fontDirectory)
    : TextEngine(std::vector<std::string> {fontDirectory})
{ }

TextEngine::TextEngine(const std::vector<std::string> &fontDirectories)
    : impl_(std::make_unique<Impl>(fontDirectories))
{ }

TextEngine::~TextEngine() = default;
TextEngine::TextEngine(TextEngine &&other) noexcept = default;
TextEngine &TextEngine::operator=(TextEngine &&other) noexcept = default;

void TextEngine::prepareFonts(const RenderOptions &options)
{
    FontRegistry &registry = impl_->registry;
    registry.refresh(options.font_face);
    std::string face = options.font_face;
    if (!face.empty()) {
        const std::filesystem::path path(expandUserPath(face));
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            face = path.stem().string();
    }
    const std::string effective
        = options.font_option.empty() || options.font_option == "other" ? face : options.font_option;
    registry.defaultKey = normalizeFontKey(effective);
    registry.noMatching = options.no_matching;
    registry.altMatching = options.alt_matching;
    registry.useFont(effective);
}

namespace {

// A document without text to set goes through the render as it is.
bool leftAsItIs(const std::string &svg, const RenderOptions &options)
{
    return !options.force_process && !isSpecimenMode(options.mode) && !mayHoldText(svg)
        && svg.find("<svg") != std::string::npos;
}

}  // namespace

RenderResult TextEngine::render(const std::string &svg, const RenderOptions &options)
{
    if (leftAsItIs(svg, options)) {
        RenderResult result;
        result.svg = svg;
        return result;
    }
    return renderText(svg, options);
}

RenderResult TextEngine::render(std::string &&svg, const RenderOptions &options)
{
    if (leftAsItIs(svg, options)) {
        RenderResult result;
        result.svg = std::move(svg);
        return result;
    }
    return renderText(svg, options);
}

RenderResult TextEngine::renderText(const std::string &svg, const RenderOptions &options)
{
    RenderResult result;
    const bool specimen = isSpecimenMode(options.mode);
    prepareFonts(options);
    Document document = Document::parse(svg);
    FontRegistry &registry = impl_->registry;

    RenderOptions effective = options;
    if (specimen) {
        const SpecimenContext context {document, registry, options};
        const std::vector<std::string> ids
            = options.mode == "font_table" ? renderFontTable(context) : renderGlyphTable(context);
        if (ids.empty()) {
            result.svg = document.to_string();
            return result;
        }
        effective.target_ids = ids;
        effective.preserve_text = false;
        effective.enable_defects = false;
        effective.script_enable = false;
    }

    const RenderSettings settings = settingsFrom(effective);
    {
        Scriptalizer client(settings, registry);
        const ScriptalizeResult outcome = client.process(document);
        if (!outcome.ok && !effective.script_quiet) {
            std::string message = "Scriptalizer failed: " + serviceCodeText(outcome.code);
            if (!outcome.message.empty())
                message += " (" + outcome.message + ")";
            result.warnings.push_back({outcome.code, message, {}});
        }
        result.handwriting_count = outcome.requests;
    }

    DocumentTraverser traverser(settings, registry);
    std::vector<RenderWarning> warnings;
    BlockPlacer placer(document, registry, traverser, effective, result, warnings);
    traverser.element_hook = [&placer](Element element) { placer.placeBlank(element); };
    const BlockCallback callback = [&placer](const TextLayoutConfig &block, TextHandling handling,
                                       Element source, const Matrix &own, double strokeScale) {
        placer.placeBlock(block, handling, std::move(source), own, strokeScale);
    };
    try {
        traverser.traverse(document, callback);
    } catch (const std::runtime_error &error) {
        result.warnings.push_back(
            {kNoFontsCode, std::string(error.what()) + " No fonts were available. Document unchanged.", {}});
        result.svg = svg;
        result.blocks.clear();
        result.placements.clear();
        result.missing_glyphs.clear();
        result.no_fonts = true;
        if (placer.pending.recording) {
            TextPlacement placement;
            placement.id = placer.pending.id;
            placement.block_transform = placer.pending.transform;
            placement.status = BlockOverflowing;
            result.placements.push_back(std::move(placement));
        }
        return result;
    }

    for (RenderWarning &warning : warnings)
        result.warnings.push_back(std::move(warning));
    if (traverser.skipped_text_on_path)
        result.warnings.push_back(
            {kTextOnPathCode, "Text on path is not supported. Text-on-path elements were skipped.", {}});
    if (traverser.skipped_complex_positioning)
        result.warnings.push_back({kComplexPositioningCode,
            "Unable to process text with complex positioning. Some text elements were skipped.", {}});
    if (traverser.skipped_use_limit)
        result.warnings.push_back({kUseLimitCode,
            "Some use elements were nested too deeply or copied too often. They were skipped.", {}});
    if (traverser.hid_overflowing_text)
        result.warnings.push_back(
            {kHiddenOverflowCode, "Text that doesn't fit its area is hidden and is not drawn.", {}});
    if (traverser.skipped_embedded_objects)
        result.warnings.push_back(
            {kEmbeddedObjectCode, "Pictures and other objects embedded in the text are not drawn.", {}});
    result.any_glyph = traverser.any_glyph;
    result.flow_word_total = traverser.word_total;
    if (traverser.cut_index >= 0)
        result.truncation_index = traverser.cut_index;

    removeListed(document, traverser.removals);
    result.svg = document.to_string();
    return result;
}

std::string TextEngine::renderSvg(const std::string &svg, const RenderOptions &options)
{
    return render(svg, options).svg;
}

std::vector<FontEntry> TextEngine::fontNames(const std::string &extraLocation)
{
    impl_->registry.refresh(extraLocation);
    return impl_->registry.fontList();
}

bool TextEngine::hasFont(const std::string &family) const
{
    return impl_->registry.hasFont(family);
}

std::string TextEngine::fontIdStandingFor(const std::string &name) const
{
    return impl_->registry.fontIdStandingFor(name);
}

std::vector<std::string> TextEngine::fontDirectories() const
{
    return impl_->font_dirs;
}

}  // namespace text_engine
