/*
 * Writes a text box's SVG element with the live edit text and preedit in place of its stored text,
 * and maps the written characters back to the edit text. The text is cut into paragraphs at
 * separators, distribute spreads each over the stored spans as pieces, and textBoxSvg then reports
 * what it writes to a callback that walks the same pieces and fills the map. Output positions
 * count code points, while source positions count UTF-16 units. Entries must be appended in rising
 * output order, because lookups use a binary search.
 */
#include "templateeditor/EditedElementComposition.h"

#include "template/TextBoxWriter.h"

#include <QList>

#include <algorithm>

namespace rv::templateeditor {

namespace {

bool isParagraphSeparator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// What the composition never writes: object characters and controls other than tab.
bool isSkipped(char16_t c)
{
    return c == 0xFFFC || (c < 32 && c != u'\t');
}

QString cleanedPreedit(const QString &preedit)
{
    QString cleaned;
    for (qsizetype i = 0; i < preedit.size(); ++i) {
        const QChar c = preedit[i];
        if (c.isHighSurrogate()) {
            // Only whole surrogate pairs are kept, since half a pair has no UTF-8 form. Separators
            // are dropped below so that a preedit cannot split a paragraph.
            if (i + 1 < preedit.size() && preedit[i + 1].isLowSurrogate()) {
                cleaned += c;
                cleaned += preedit[++i];
            }
            continue;
        }
        if (c.isLowSurrogate() || isParagraphSeparator(c.unicode()) || isSkipped(c.unicode()))
            continue;
        cleaned += c;
    }
    return cleaned;
}

struct Piece
{
    bool preedit = false;
    // UTF-16 index in the edit text of the piece's first unit; for a preedit piece, the place
    // where it is inserted.
    int sourceStart = 0;
    QString text;
};

struct ComposedSpan
{
    std::vector<Piece> pieces;
};

struct ComposedParagraph
{
    // Index of the separator just before the paragraph; -1 for the first paragraph, which has
    // none.
    int separatorIndex = -1;
    std::vector<ComposedSpan> spans;
};

std::int32_t codePoints(const std::string &utf8)
{
    // Counts the bytes that are not UTF-8 continuation bytes: "é" is C3 A9 and counts 1.
    return static_cast<std::int32_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Distributes the paragraph [from, to) of the text over the paragraph's spans
// by the lengths they had, the last span taking what is left.
void distribute(tmpl::Paragraph &paragraph, ComposedParagraph &composed, const QString &text, int from,
    int to, int insertion, const QString &preedit)
{
    std::vector<int> budgets;
    for (tmpl::Span &span : paragraph.spans) {
        // The length must be read before the text is cleared on the next line.
        budgets.push_back(static_cast<int>(QString::fromStdString(span.text).size()));
        span.text.clear();
    }
    composed.spans.assign(paragraph.spans.size(), {});
    std::size_t current = 0;
    int taken = 0;
    // Needs at least one span, or the subtraction wraps around; composeEditedElement adds one when
    // a paragraph has none.
    const std::size_t lastSpan = paragraph.spans.size() - 1;
    // The end is included so that a preedit at the end of the paragraph is placed too. In "ab", a
    // newline and "cd", position 2 falls to the first paragraph (0 to 2) and position 3 to the
    // second (3 to 5), so no position is served twice.
    for (int u = from; u <= to;) {
        // Placed before any move to the next span, so a preedit on a style boundary takes the
        // style of the text before it. It uses up none of the span's budget.
        if (u == insertion)
            composed.spans[current].pieces.push_back({true, insertion, preedit});
        if (u == to)
            break;
        const QChar c = text[u];
        int units = 1;
        if (c.isHighSurrogate() && u + 1 < to && text[u + 1].isLowSurrogate())
            units = 2;
        else if (c.isSurrogate() || isSkipped(c.unicode())) {
            ++u;
            continue;
        }
        // With budgets 3, 0 and 2, the text "abcdefg" gives "abc" to the first span, skips the
        // empty one and gives "defg" to the last, which has no limit.
        if (taken >= budgets[current] && current < lastSpan) {
            std::size_t next = current + 1;
            while (next < lastSpan && budgets[next] <= 0)
                ++next;
            current = next;
            taken = 0;
        }
        std::vector<Piece> &pieces = composed.spans[current].pieces;
        // A piece grows only while its source is contiguous. After a skipped character or a
        // preedit a new piece starts, so an offset within a piece is also an offset in the edit
        // text.
        if (!pieces.empty() && !pieces.back().preedit
            && pieces.back().sourceStart + pieces.back().text.size() == u)
            pieces.back().text += text.mid(u, units);
        else
            pieces.push_back({false, u, text.mid(u, units)});
        taken += units;
        u += units;
    }
    for (std::size_t s = 0; s < paragraph.spans.size(); ++s) {
        QString joined;
        for (const Piece &piece : composed.spans[s].pieces)
            joined += piece.text;
        paragraph.spans[s].text = joined.toStdString();
    }
}

// One entry per surrogate pair, one per run of other units.
void appendTextPiece(TemplateCompositionMap &map, const Piece &piece, std::int32_t &counter)
{
    const QString &text = piece.text;
    qsizetype i = 0;
    while (i < text.size()) {
        const std::int32_t source = piece.sourceStart + static_cast<std::int32_t>(i);
        // A pair is one output character but two source units, so it gets its own entry. For "a",
        // a pair and "b" from source 5 with the counter at 0, the entries are 0-1 for 5-6, 1-2 for
        // 6-8 and 2-3 for 8-9.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            map.append({counter, counter + 1, source, source + 2, CompositionEntry::Text});
            counter += 1;
            i += 2;
            continue;
        }
        qsizetype run = i;
        // distribute lets no lone surrogate into a piece; one would leave this run empty and the
        // outer loop without progress.
        while (run < text.size() && !text[run].isSurrogate())
            ++run;
        const auto length = static_cast<std::int32_t>(run - i);
        map.append({counter, counter + length, source, source + length, CompositionEntry::Text});
        counter += length;
        i = run;
    }
}

}  // namespace

std::int32_t TemplateCompositionMap::entryIndexAt(std::int32_t outputIndex) const
{
    // As an unsigned number a negative index is larger than any entry's end, so it ends as -1
    // without a test of its own.
    const auto x = static_cast<std::uint32_t>(outputIndex);
    const auto it = std::upper_bound(
        m_entries.begin(), m_entries.end(), x, [](std::uint32_t value, const CompositionEntry &entry) {
            return value < static_cast<std::uint32_t>(entry.outEnd);
        });
    if (it == m_entries.end() || x < static_cast<std::uint32_t>(it->outStart))
        return -1;
    return static_cast<std::int32_t>(it - m_entries.begin());
}

std::int32_t TemplateCompositionMap::sourceIndexAt(std::int32_t outputIndex) const
{
    const std::int32_t index = entryIndexAt(outputIndex);
    // Positions outside the map, such as the one after the last character, count as the end of the
    // edit text.
    if (index < 0)
        return m_textLength;
    const CompositionEntry &entry = m_entries[static_cast<std::size_t>(index)];
    if (entry.kind != CompositionEntry::Text)
        return entry.sourceStart;
    // Only entries with equal lengths on both sides can be offset into. A surrogate pair gives its
    // first unit, so the result never falls between its halves.
    if (entry.outEnd - entry.outStart == entry.sourceEnd - entry.sourceStart)
        return entry.sourceStart + (outputIndex - entry.outStart);
    return entry.sourceStart;
}

std::int32_t TemplateCompositionMap::outputIndexOf(std::int32_t sourceIndex) const
{
    for (const CompositionEntry &entry : m_entries) {
        // A preedit covers no source, so it matches only its insertion point. Its entry comes
        // before the text that follows it, so that position maps to the start of the preedit.
        const bool matches = entry.kind == CompositionEntry::Preedit
            ? sourceIndex == entry.sourceStart
            : entry.sourceStart <= sourceIndex && sourceIndex < entry.sourceEnd;
        if (!matches)
            continue;
        if (entry.kind == CompositionEntry::Text
            && entry.outEnd - entry.outStart == entry.sourceEnd - entry.sourceStart)
            return entry.outStart + (sourceIndex - entry.sourceStart);
        return entry.outStart;
    }
    // Reached for characters that were not written and for the end of the text: the position moves
    // on to the next written entry or, when there is none, to the end of the output.
    for (const CompositionEntry &entry : m_entries) {
        if (entry.sourceStart > sourceIndex)
            return entry.outStart;
    }
    return m_entries.empty() ? 0 : m_entries.back().outEnd;
}

bool TemplateCompositionMap::isBreakAt(std::int32_t outputIndex) const
{
    const std::int32_t index = entryIndexAt(outputIndex);
    return index >= 0 && m_entries[static_cast<std::size_t>(index)].kind == CompositionEntry::Break;
}

std::int32_t TemplateCompositionMap::outputLength() const
{
    return m_entries.empty() ? 0 : m_entries.back().outEnd;
}

void TemplateCompositionMap::clear()
{
    m_entries.clear();
    m_textLength = 0;
}

void TemplateCompositionMap::append(const CompositionEntry &entry)
{
    // Entries without output are dropped, so stored ends keep rising, as the binary search needs.
    if (entry.outEnd <= entry.outStart)
        return;
    const auto evenText = [](const CompositionEntry &e) {
        return e.kind == CompositionEntry::Text && e.outEnd - e.outStart == e.sourceEnd - e.sourceStart;
    };
    // Text 0-3 for source 0-3 followed by 3-5 for 3-5 becomes one entry 0-5. Both sides must
    // adjoin and both entries be of even length, or the offset calculation in the lookups would be
    // wrong.
    if (!m_entries.empty() && evenText(entry) && evenText(m_entries.back())
        && m_entries.back().outEnd == entry.outStart && m_entries.back().sourceEnd == entry.sourceStart) {
        m_entries.back().outEnd = entry.outEnd;
        m_entries.back().sourceEnd = entry.sourceEnd;
        return;
    }
    m_entries.push_back(entry);
}

QString composeEditedElement(const tmpl::TextBox &box, const QString &text, int preeditPosition,
    const QString &preeditText, TemplateCompositionMap *map)
{
    const QString preedit = cleanedPreedit(preeditText);
    int insertion = -1;
    if (preeditPosition >= 0 && !preedit.isEmpty()) {
        insertion = std::min(preeditPosition, static_cast<int>(text.size()));
        // Steps back in front of a pair. distribute moves over a pair in one step and would
        // otherwise never meet this position, losing the preedit.
        if (insertion > 0 && insertion < text.size() && text[insertion].isLowSurrogate()
            && text[insertion - 1].isHighSurrogate())
            --insertion;
    }

    tmpl::TextBox copy = box;
    copy.paragraphs.clear();
    std::vector<ComposedParagraph> composed;
    // A box without paragraphs stays that way while there is nothing to write. In other cases even
    // an empty text gives one range, 0 to 0, and so one paragraph.
    if (!(box.paragraphs.empty() && text.isEmpty() && insertion < 0)) {
        std::vector<std::pair<int, int>> ranges;
        int paragraphStart = 0;
        for (int u = 0; u < text.size(); ++u) {
            if (isParagraphSeparator(text[u].unicode())) {
                ranges.emplace_back(paragraphStart, u);
                paragraphStart = u + 1;
            }
        }
        // The rest after the last separator is a range too, possibly an empty one: "ab", two
        // newlines and "c" give 0-2, 3-3 and 4-5.
        ranges.emplace_back(paragraphStart, static_cast<int>(text.size()));
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            tmpl::Paragraph paragraph;
            if (i < box.paragraphs.size()) {
                paragraph = box.paragraphs[i];
            } else if (!box.paragraphs.empty()) {
                // Paragraphs beyond the stored ones take the alignment and the last span of the
                // last stored one. The span's old text does not matter: as the only span it takes
                // the whole paragraph.
                const tmpl::Paragraph &last = box.paragraphs.back();
                paragraph.align = last.align;
                if (!last.spans.empty())
                    paragraph.spans.push_back(last.spans.back());
            }
            if (paragraph.spans.empty())
                paragraph.spans.push_back({std::string(), std::string(), 12.0});
            ComposedParagraph pieces;
            pieces.separatorIndex = ranges[i].first - 1;
            distribute(paragraph, pieces, text, ranges[i].first, ranges[i].second, insertion, preedit);
            copy.paragraphs.push_back(std::move(paragraph));
            composed.push_back(std::move(pieces));
        }
    }

    tmpl::BoxCharCallback callback;
    std::int32_t counter = 0;
    if (map) {
        map->clear();
        callback = [&](const tmpl::BoxCharData &data) {
            const std::int32_t n = codePoints(data.text);
            // Nothing is counted for a paragraph that was not composed here.
            if (data.paragraph >= composed.size())
                return;
            const ComposedParagraph &paragraph = composed[data.paragraph];
            if (data.kind == 0) {
                // The first paragraph has no separator, so its break gets the empty source range
                // 0-0; a later one gets the single unit of the separator before it.
                const std::int32_t separator = data.paragraph > 0 ? paragraph.separatorIndex : 0;
                const std::int32_t separatorEnd = data.paragraph > 0 ? separator + 1 : 0;
                map->append({counter, counter + n, separator, separatorEnd, CompositionEntry::Break});
                counter += n;
                return;
            }
            const std::int32_t before = counter;
            if (data.span < paragraph.spans.size()) {
                for (const Piece &piece : paragraph.spans[data.span].pieces) {
                    if (!piece.preedit) {
                        appendTextPiece(*map, piece, counter);
                        continue;
                    }
                    // Counts code points to match the output, while both source ends stay at the
                    // insertion point.
                    const auto length = static_cast<std::int32_t>(piece.text.toUcs4().size());
                    map->append({counter, counter + length, piece.sourceStart, piece.sourceStart,
                        CompositionEntry::Preedit});
                    counter += length;
                }
            }
            // The writer's own count decides where the next entry starts, so later entries stay
            // aligned with the text actually written.
            if (counter != before + n)
                counter = before + n;
        };
    }
    // The map is filled during this call; without a map the callback is empty and only the element
    // is made.
    const std::string element = textBoxSvg(copy, callback);
    if (map)
        map->setTextLength(static_cast<std::int32_t>(text.size()));
    return QString::fromStdString(element);
}

}  // namespace rv::templateeditor
