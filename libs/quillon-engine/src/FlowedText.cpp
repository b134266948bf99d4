#include "FlowedText.h"

#include "BlockLayoutSupport.h"
#include "GlyphPathOutput.h"
#include "HandwritingVariations.h"
#include "text_engine/GlyphPlacement.h"
#include "text_engine/Utf8Text.h"
#include "text_engine/WordBreaks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace text_engine {

namespace {

using Word = std::vector<PlacedGlyph>;

class FlowLayout
{
public:
    FlowLayout(
        LayoutContext &context, Document &document, const TextLayoutConfig &block, TextHandling handling)
        : context_(context)
        , document_(document)
        , block_(block)
        , handling_(handling)
        , text_(decodeUtf8(block.text))
        , metricsWanted_(
              context.settings->report_metrics && (!context.measure_only || context.collect_metrics))
    { }

    LayoutResult run()
    {
        if (text_.empty())
            return {};
        const RenderSettings &settings = *context_.settings;
        available_ = block_.width * 0.995;
        if (settings.enable_defects && settings.scrunch > 0 && settings.max_scrunch > 0.0)
            available_ *= 1.0 + settings.scrunch * settings.scrunch * settings.max_scrunch / 10000.0;

        const std::vector<std::u32string> paragraphs = splitParagraphs(text_, false);
        const std::vector<std::u32string> withBreaks = splitParagraphs(text_, true);
        for (std::size_t i = 0; i < paragraphs.size() && !stopped_; ++i) {
            const bool hasBreak = i < withBreaks.size() && paragraphs[i].size() < withBreaks[i].size();
            if (paragraphs[i].empty())
                addEmptyParagraph();
            else
                layParagraph(paragraphs[i], hasBreak ? 0 : 2);
            charBase_ += i < withBreaks.size() ? withBreaks[i].size() : paragraphs[i].size();
        }
        if (!stopped_ && metricsWanted_ && handling_ == ShapeInside && detail::isLineBreak(text_.back()))
            addTrailingEmptyMetrics();
        if (block_.overflow == OverflowFlowOn && result_.words_fitting == -1)
            result_.words_fitting = wordsBefore(text_.size());
        applyLeadingVariation(context_.variation, result_.lines);
        result_.height = y_;
        result_.width = widest_;
        return std::move(result_);
    }

private:
    CharStyle styleAt(std::size_t index) const { return detail::styleAt(block_, index); }

    int wordsBefore(std::size_t end) const
    {
        int count = 0;
        forEachWord(std::u32string_view(text_).substr(0, std::min(end, text_.size())), count);
        return count;
    }

    LineMetrics emptyLineMetrics(
        std::size_t index, const CharStyle &style, double height, double bottom) const
    {
        LineMetrics metrics;
        metrics.first_char = metrics.end_char = index;
        metrics.empty = 1;
        metrics.line_index = result_.lines.size();
        metrics.x = detail::anchorFraction(style.anchor) * block_.width;
        metrics.bottom = bottom;
        metrics.height = height;
        metrics.font_size = style.font_size;
        const detail::EmExtents extents = block_.chars.empty()
            ? detail::EmExtents {}
            : detail::fontExtents(context_.registry, style.font_id);
        metrics.ascent = extents.ascent * style.font_size;
        metrics.descent = extents.descent * style.font_size;
        return metrics;
    }

    void addEmptyParagraph()
    {
        const CharStyle style = styleAt(charBase_);
        const double height = style.line_height_size * style.line_height_alt;
        y_ += height;
        if (metricsWanted_)
            result_.metrics.push_back(emptyLineMetrics(charBase_, style, height, y_));
    }

    // The empty line after a final break of text set in a shape.
    void addTrailingEmptyMetrics()
    {
        const CharStyle style = styleAt(text_.size() - 1);
        const double height = style.line_height_size * style.line_height_alt;
        LineMetrics metrics = emptyLineMetrics(text_.size(), style, height, y_ + height);
        metrics.kind = 2;
        result_.metrics.push_back(std::move(metrics));
    }

    // Places the word starting at `position`: up to and including a breaking
    // character, or up to an opening bracket. Returns where the next word
    // starts; `wordEnd` becomes the pen after its last non-blank glyph.
    std::size_t collectWord(
        const std::u32string &paragraph, std::size_t position, double &pen, Word &word, double &wordEnd)
    {
        for (std::size_t k = position; k < paragraph.size(); ++k) {
            const char32_t c = paragraph[k];
            const WordBreak kind = wordBreakClass(c);
            if (kind == WordBreak::Before && k > position)
                return k;
            PlacedGlyph glyph
                = placeGlyph(context_, styleAt(charBase_ + k), c, pen, 0.0, block_.stroke_scale);
            glyph.char_index = charBase_ + k;
            pen = glyph.x_end;
            if (!glyph.is_blank)
                wordEnd = pen;
            word.push_back(std::move(glyph));
            if (kind == WordBreak::Space || kind == WordBreak::After)
                return k + 1;
        }
        return paragraph.size();
    }

    void layParagraph(const std::u32string &paragraph, std::uint8_t endKind)
    {
        const std::size_t n = paragraph.size();
        std::size_t position = 0;
        while (position < n && !stopped_) {
            detail::startLine(context_, styleAt(charBase_ + position).font_size);
            const std::size_t lineStart = position;
            std::vector<Word> words;
            double pen = 0.0;
            double lineWidth = 0.0;
            while (position < n) {
                Word word;
                double wordEnd = lineWidth;
                const std::size_t next = collectWord(paragraph, position, pen, word, wordEnd);
                const bool overflows = context_.line_indent + wordEnd > available_;
                // A word that doesn't fit starts the next line, placed anew
                // with that line's keys; alone it takes the line anyway.
                if (overflows && !words.empty())
                    break;
                words.push_back(std::move(word));
                lineWidth = wordEnd;
                position = next;
                if (overflows)
                    break;
            }
            finishLine(std::move(words), lineStart, position, n, lineWidth, endKind);
        }
    }

    void finishLine(std::vector<Word> words, std::size_t s, std::size_t e, std::size_t n, double lineWidth,
        std::uint8_t endKind)
    {
        context_.line_broken = true;
        const bool alt = handling_ == FlowRegion && styleAt(charBase_ + e - 1).use_alt_line_height;
        double height = 0.0;
        double largestSize = 0.0;
        double largestReference = 0.0;
        for (std::size_t k = s; k < e; ++k) {
            const CharStyle style = styleAt(charBase_ + k);
            height = std::max(height,
                alt ? style.line_height_alt * style.line_height_size : style.line_height * style.font_size);
            largestSize = std::max(largestSize, style.font_size);
            largestReference = std::max(largestReference, style.line_height_size);
        }
        double baselineOffset = 0.0;
        if (alt) {
            height += std::abs(largestReference - largestSize) / 3.5;
            baselineOffset = height * 0.5 - largestSize * 0.125 - largestReference / 7.0;
        } else {
            baselineOffset = height * 0.5 - largestSize / 6.0;
        }
        const double extra = context_.has_underline ? underlineExtra(context_, words, block_, s != 0,
                                 firstLine_ ? baselineOffset : result_.first_baseline)
                                                    : 0.0;
        widest_ = std::max(widest_, lineWidth);
        y_ += height;
        const double bottomWithExtra = y_ + extra;

        if (block_.height > 0.0 && bottomWithExtra > block_.height * 0.995
            && (block_.overflow == OverflowHide || (block_.overflow == OverflowFlowOn && !firstLine_))) {
            y_ = bottomWithExtra;
            stopped_ = true;
            if (block_.overflow == OverflowHide)
                result_.truncated = true;
            else
                cutFlowOn(s);
            return;
        }

        const std::uint8_t anchor = styleAt(charBase_ + s).anchor;
        if (firstLine_) {
            if (anchor == 1)
                context_.line_indent = context_.indent_centre;
            result_.first_baseline = baselineOffset;
        }
        const double indentSwing = std::abs(context_.line_indent - context_.indent_centre);
        const double usable
            = anchor == 1 ? block_.width - 2.0 * indentSwing : block_.width - context_.line_indent;
        if (!words.empty() && lineWidth > usable) {
            Word joined;
            for (Word &word : words)
                std::move(word.begin(), word.end(), std::back_inserter(joined));
            context_.squeezer.squeezeLine(joined, lineWidth, usable);
            lineWidth = joined.back().x_end;
            words.assign(1, std::move(joined));
        }

        LayoutLine line;
        if (anchor == 1)
            line.x = context_.line_indent - context_.indent_centre + (block_.width - lineWidth) * 0.5;
        else if (anchor == 2)
            line.x = block_.width - lineWidth - context_.line_indent;
        else
            line.x = context_.line_indent;
        line.bottom = y_;
        line.first_char = charBase_ + s;
        line.height = height + extra;
        line.underline_extra = extra;
        if (!context_.measure_only) {
            emitLine(line, words);
            if (context_.has_underline)
                collectLineUnderlines(context_, line, words, block_, s != 0, result_.lines.size());
        }
        if (metricsWanted_)
            result_.metrics.push_back(lineMetrics(words, s, e, e < n ? 1 : endKind));
        result_.lines.push_back(std::move(line));
        y_ = bottomWithExtra;
        firstLine_ = false;
    }

    void emitLine(LayoutLine &line, const std::vector<Word> &words)
    {
        line.element = appendRootGroup(document_);
        if (!line.element.is_valid())
            return;
        const bool collectStrips = context_.settings->constrain_to_box;
        for (const Word &word : words) {
            Element group = line.element.append_child("g");
            context_.paths_emitted += static_cast<std::int64_t>(
                emitPlacedStrips(*context_.target, group, word, collectStrips ? &line.strips : nullptr));
        }
    }

    LineMetrics lineMetrics(
        const std::vector<Word> &words, std::size_t s, std::size_t e, std::uint8_t kind) const
    {
        LineMetrics metrics;
        metrics.first_char = charBase_ + s;
        metrics.end_char = charBase_ + e;
        metrics.kind = kind;
        metrics.line_index = result_.lines.size();
        std::vector<const PlacedGlyph *> glyphs;
        for (const Word &word : words)
            for (const PlacedGlyph &glyph : word)
                glyphs.push_back(&glyph);

        const bool styled = !block_.chars.empty();
        CharStyle largest;
        bool anyStyle = false;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const PlacedGlyph &glyph = *glyphs[i];
            GlyphMetrics entry;
            entry.char_index = glyph.char_index;
            entry.x = glyph.x_end - glyph.advance;
            entry.advance = i + 1 < glyphs.size() ? glyphs[i + 1]->x_end - glyphs[i + 1]->advance - entry.x
                                                  : glyph.advance * glyph.squeeze;
            entry.y = glyph.y;
            entry.squeeze = glyph.squeeze;
            entry.drawn = !glyph.is_blank && !glyph.path_data.empty();
            if (styled) {
                const CharStyle style = styleAt(glyph.char_index);
                entry.font_size = style.font_size;
                if (!anyStyle || style.font_size > largest.font_size)
                    largest = style;
                anyStyle = true;
            }
            metrics.glyphs.push_back(entry);
        }
        const detail::EmExtents extents
            = anyStyle ? detail::fontExtents(context_.registry, largest.font_id) : detail::EmExtents {};
        metrics.ascent = extents.ascent * largest.font_size;
        metrics.descent = extents.descent * largest.font_size;
        return metrics;
    }

    // Flow-on stops before the overflowing line: the words before it are
    // what fits, pulled back to its paragraph's start or its previous line
    // when the break policy asks and that leaves some words.
    void cutFlowOn(std::size_t s)
    {
        std::size_t cut = charBase_ + s;
        int fitting = wordsBefore(cut);
        const std::int32_t policy = context_.settings->break_policy;
        if (policy == 1 || policy == 2) {
            const int beforeParagraph = wordsBefore(charBase_);
            if (beforeParagraph > 0 && beforeParagraph < fitting) {
                cut = charBase_;
                fitting = beforeParagraph;
            } else if (policy == 2 && s != 0 && !result_.lines.empty()) {
                const std::size_t lastStart = result_.lines.back().first_char;
                const int beforeLastLine = wordsBefore(lastStart);
                if (beforeLastLine > 0 && beforeLastLine < fitting) {
                    cut = lastStart;
                    fitting = beforeLastLine;
                }
            }
        }
        result_.words_fitting = fitting;
        while (!result_.lines.empty() && result_.lines.back().first_char >= cut) {
            if (result_.lines.back().element.is_valid())
                result_.lines.back().element.remove();
            result_.lines.pop_back();
        }
        std::erase_if(
            result_.metrics, [cut](const LineMetrics &metrics) { return metrics.first_char >= cut; });
    }

    LayoutContext &context_;
    Document &document_;
    const TextLayoutConfig &block_;
    const TextHandling handling_;
    const std::u32string text_;
    const bool metricsWanted_;
    LayoutResult result_;
    double available_ = 0.0;
    double y_ = 0.0;
    double widest_ = 0.0;
    bool firstLine_ = true;
    bool stopped_ = false;
    std::size_t charBase_ = 0;
};

}  // namespace

std::vector<std::u32string> splitParagraphs(const std::u32string &text, bool keepBreaks)
{
    std::vector<std::u32string> paragraphs;
    std::u32string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (!detail::isLineBreak(c)) {
            current += c;
            continue;
        }
        if (keepBreaks)
            current += c;
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
            ++i;
            if (keepBreaks)
                current += U'\n';
        }
        paragraphs.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty() || (paragraphs.empty() && text.empty()))
        paragraphs.push_back(std::move(current));
    return paragraphs;
}

LayoutResult layoutFlow(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, TextHandling handling)
{
    return FlowLayout(context, document, block, handling).run();
}

}  // namespace text_engine
