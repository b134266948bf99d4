#pragma once

// The walk that turns every text element of an SVG document into one text
// block: point text, flowed text (a flowRoot, or SVG 2 text inside a
// shape-inside rectangle) and the text reached through use elements, which is
// copied into an instance group per use. Each non-blank block goes to the
// block callback; blank ones to the element hook.

#include "text_engine/Document.h"
#include "text_engine/Element.h"
#include "text_engine/Matrix.h"
#include "text_engine/RenderSettings.h"
#include "text_engine/Style.h"
#include "text_engine/TextHandling.h"
#include "text_engine/TextLayoutConfig.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace text_engine {

class FontRegistry;
struct StrokeFont;

using BlockCallback = std::function<void(const TextLayoutConfig &block, TextHandling handling, Element source,
    const Matrix &own_transform, double stroke_scale)>;

// Elements copied by use instancing in one walk; a use whose copy would pass
// it is left alone, so a small file of nested uses can't expand without end.
inline constexpr std::int64_t kUseCopyBudget = 100000;

// The facts of the last blank block, filled only when metrics are reported.
struct PendingBlock
{
    bool flowed = false;
    TextHandling handling = PointText;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    Matrix transform;
    TextLayoutConfig config = defaultConfig();
    const StrokeFont *font = nullptr;
    double font_size = 16.0;
    double line_height = 1.25;
    std::uint8_t anchor = 0;

    static TextLayoutConfig defaultConfig();
};

class DocumentTraverser
{
public:
    DocumentTraverser(const RenderSettings &settings, FontRegistry &registry);
    DocumentTraverser(const DocumentTraverser &) = delete;
    DocumentTraverser &operator=(const DocumentTraverser &) = delete;

    // Exceptions of the callbacks and of a flowRegion rectangle whose size
    // holds no number leave the walk unchanged.
    void traverse(Document &document, const BlockCallback &callback);

    // The registry's index of the family, cached; notes the block's first
    // family without a font.
    std::int32_t fontIndexFor(const std::string &family);

    // Run builders: they append to text and chars (and the source map).
    void parseText(const Element &element, const Style &inherited, std::int32_t depth, double x0, double y0,
        double fontSize);
    void parseFlowRoot(const Element &element, const Style &style, double fontSize);
    void parseSvg2FlowText(const Element &element, const Style &style, double fontSize);
    void noteSourceRun(const std::string &run);
    void noteParagraphBreak();

    // Use instancing: the new instance group at the end of the parent, or an
    // invalid handle.
    Element expandUse(const Element &use, const Element &parent);
    bool useHasText(const Element &use);
    bool containsText(const Element &element);
    std::string newFlowId();
    void dropGeneratedGroups(const Element &element);
    void renumberIds(const Element &element);
    void pruneToText(const Element &element);
    void listTextElements(const Element &element);

    bool skipped_complex_positioning = false;
    bool skipped_text_on_path = false;
    // Some use was left alone because of the copy budget or the walk's depth.
    bool skipped_use_limit = false;
    // A flowed block stopped at its box's bottom with lines still to come.
    bool hid_overflowing_text = false;
    // The text held placeholders of pictures or other embedded objects.
    bool skipped_embedded_objects = false;
    bool any_glyph = false;
    std::int32_t word_total = 0;
    std::int32_t cut_index = -1;
    RenderSettings settings;
    FontRegistry *registry = nullptr;
    std::unordered_map<std::string, std::int32_t> font_ids;
    std::string missing_family;
    std::unordered_map<std::string, std::int64_t> use_block_counts;
    std::unordered_set<std::string> counting_uses;
    std::int64_t use_depth = 0;
    std::unordered_set<std::string> expanding_uses;
    std::unordered_map<std::string, bool> use_has_text;
    std::unordered_set<std::string> checking_uses;
    // Elements expandUse copied in this walk.
    std::int64_t copied_elements = 0;
    std::unordered_set<std::string> generated_ids;
    std::function<void(Element)> element_hook;
    std::unordered_set<std::string> unreportable_ids;
    std::int64_t ordinal = 0;
    bool counting = false;
    std::unordered_map<std::string, std::int64_t> selected_ordinals;
    Document *document = nullptr;
    double unit_scale = 1.0;
    double doc_width_in = 8.0;
    double doc_height_in = 10.0;
    std::string text;
    std::vector<CharStyle> chars;
    std::vector<std::int32_t> source_index;
    std::vector<std::int32_t> source_count;
    std::int32_t source_pos = 0;
    PendingBlock pending;
    std::int32_t line_count = 0;
    double line_offset = 0.0;
    double baseline_shift = 0.0;
    std::int32_t underline_depth = 0;
    std::vector<Element> removals;
    std::int32_t id_counter = 0;
    std::unordered_set<std::string> document_ids;

private:
    struct Box
    {
        double width = 100.0;
        double height = 100.0;
        double x = 0.0;
        double y = 0.0;
    };

    void visit(const Element &element, const Matrix &parentMatrix, const std::string &visibility,
        const Style &parentStyle, double fontSize);
    void visitUse(const Element &use, const Matrix &parentMatrix, const Matrix &useMatrix,
        const std::string &visibility, const Style &parentStyle, double fontSize);
    void visitBlock(const Element &element, const Matrix &matrix, const Style &own, const Style &parentStyle,
        double inheritedSize, double fontSize);
    void walkSelected(const Element &root, const Matrix &rootMatrix, const Style &rootStyle);
    void startBlock();
    // False when start_word consumed the whole block.
    bool skipStartWords(const Element &element);
    void finishBlank(
        const Element &element, const TextLayoutConfig &config, const Style &style, double fontSize);
    void appendRun(const std::string &run, CharStyle style);
    void walkFlowChildren(const Element &element, const Style &style, double fontSize);
    bool svg2Box(const Style &own, double x, double y, Box &box) const;

    const BlockCallback *callback_ = nullptr;
    // visit frames open; a use is left alone this deep.
    std::size_t walk_depth_ = 0;
};

// Inherited 4 stays; else "shrink" 2, "allow" 0, anything else inherited.
std::int32_t overflowFromAttribute(const Element &element, std::int32_t inherited);
// The xlink or plain href without a leading "#".
std::string hrefTarget(const Element &element);
// The attribute "<prefix>:<name>"; prefixes are taken as written.
std::string namespacedAttribute(const Element &element, const std::string &prefix, const std::string &name);
bool hasTag(const Element &element, const std::string &tag);
// "middle"/"center" 1, "end"/"right" 2, anything else 0.
std::uint8_t alignmentCode(const std::string &text);
// The id of a local "url(#id)" reference, quotes allowed; empty otherwise.
std::string shapeInsideTarget(const std::string &value);
// Some ancestor of the use (not the use itself) carries the id.
bool useReferencesAncestor(const Element &use, const std::string &id);
// Words by the layout's word rule; `index` ends where word number `limit`
// (from 0) begins, or at the text's end when there are not that many.
std::int32_t countWordsUpTo(std::u32string_view text, std::int32_t limit, std::size_t &index);

}  // namespace text_engine
