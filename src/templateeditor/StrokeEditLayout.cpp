/*
 * Turns the engine's placement record of one text box into lines of caret stops in box pixels, and
 * answers hit tests, caret and selection rectangles and line moves from them. The constructor does
 * the conversion, mapping the glyphs' output indices back to source indices through the
 * composition map and keeping preedit glyphs apart. Queries turn a position into a line and stop
 * with locate(), and hits become positions again through positionAt(), which records the side of a
 * wrap. After construction there is at least one line, and each line has at least one stop, so the
 * queries index without checking.
 */
#include "templateeditor/StrokeEditLayout.h"

#include <QDebug>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace rv::templateeditor {

namespace {

// The engine's placement record read in the terms the caret geometry needs.
struct ElementView
{
    explicit ElementView(const ElementLayout &element)
        : e(element)
    {
        const std::size_t n = element.text.size();
        // Both lists run parallel to the text. If a length differs they aren't indexed, and
        // status() reports 3, which makes the layout invalid.
        consistent = element.source_index.size() == n && element.source_count.size() == n;
    }

    // 0 normal, 2 truncated, 3 the per-character lists do not match the text.
    int status() const
    {
        if (!consistent)
            return 3;
        return e.truncated || e.status == text_engine::BlockTruncated ? 2 : 0;
    }
    std::int32_t truncationOutIndex() const { return e.truncated ? e.end_index : -1; }
    // Number of output characters that one laid-out character stands for. A bad index or a count
    // of 0 gives 1, so a glyph's end index lies past its start.
    std::int32_t outputLength(std::int32_t laidOutChar) const
    {
        if (!consistent || laidOutChar < 0 || laidOutChar >= static_cast<std::int32_t>(e.source_count.size()))
            return 1;
        const std::int32_t count = e.source_count[static_cast<std::size_t>(laidOutChar)];
        return count > 0 ? count : 1;
    }
    char32_t character(std::int32_t laidOutChar) const
    {
        return laidOutChar >= 0 && laidOutChar < static_cast<std::int32_t>(e.text.size())
            ? e.text[static_cast<std::size_t>(laidOutChar)]
            : U'\0';
    }
    static QTransform transform(const text_engine::Matrix &m)
    {
        // QTransform takes its six values in the same order, with the shift in the last two.
        return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
    }

    const ElementLayout &e;
    bool consistent = true;
};

bool isWhiteSpace(char32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || QChar::isSpace(c);
}

// 0 inside the band, else the gap to its nearer edge: for a band from 10 to 20, y = 26 gives 6.
double distanceToBand(const StrokeEditLine &line, double y)
{
    if (y < line.top)
        return line.top - y;
    if (y > line.bottom)
        return y - line.bottom;
    return 0.0;
}

}  // namespace

// Reads the element, map and text during construction and keeps no reference to them, so they may
// go away afterwards.
StrokeEditLayout::StrokeEditLayout(const ElementLayout &element, const TemplateCompositionMap &map,
    const QString &text, int quarterTurns, double pxPerMm, double boxX, double boxY)
{
    const ElementView view(element);
    m_pxPerMm = pxPerMm > 0.0 ? pxPerMm : 1.0;
    // Wraps into 0 to 3: 5 becomes 1 and -1 becomes 3.
    m_quarterTurns = quarterTurns & 3;
    m_boxX = boxX;
    m_boxY = boxY;
    m_elementTransform = ElementView::transform(element.block_transform);

    m_textLength = map.textLength();
    // An invalid layout is still built to the end, so that its queries can be called without
    // reading out of range.
    m_valid = text.size() == m_textLength && view.status() <= 2;
    m_truncationOutIndex = view.truncationOutIndex();
    m_truncationIndex = map.sourceIndexAt(m_truncationOutIndex);
    m_truncated = view.status() == 2 || element.truncated;

    // Exact values from a table; std::cos of a quarter turn gives a tiny non-zero number.
    static constexpr std::array<double, 4> kCos {1.0, 0.0, -1.0, 0.0};
    static constexpr std::array<double, 4> kSin {0.0, 1.0, 0.0, -1.0};
    const double c = kCos[static_cast<std::size_t>(m_quarterTurns)];
    const double s = kSin[static_cast<std::size_t>(m_quarterTurns)];
    const QTransform &t = m_elementTransform;
    // A turn by the angle has the rows (c, s) and (-s, c), so one quarter turn needs m12 = 1 and
    // m21 = -1. A mismatch is logged and the layout carries on.
    if (std::abs(t.m11() - c) > 1e-9 || std::abs(t.m12() - s) > 1e-9 || std::abs(t.m21() + s) > 1e-9
        || std::abs(t.m22() - c) > 1e-9)
        qWarning() << "StrokeEditLayout: element transform" << t << "is not a turn of" << m_quarterTurns * 90
                   << "degrees";

    // Output flags: 1 break text, 2 preedit.
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(std::max(map.outputLength(), 0)), 0);
    for (const CompositionEntry &entry : map.entries()) {
        if (entry.kind == CompositionEntry::Text)
            continue;
        // Clamped so that an entry reaching past the output can't write outside flags.
        const auto from
            = static_cast<std::size_t>(std::clamp(entry.outStart, 0, static_cast<int>(flags.size())));
        const auto to = static_cast<std::size_t>(std::clamp(entry.outEnd, 0, static_cast<int>(flags.size())));
        std::fill(flags.begin() + static_cast<std::ptrdiff_t>(from),
            flags.begin() + static_cast<std::ptrdiff_t>(to), entry.kind == CompositionEntry::Break ? 1 : 2);
        if (entry.kind == CompositionEntry::Preedit)
            m_preeditRanges.push_back({entry.sourceStart, entry.outStart, entry.outEnd});
    }

    // Caret boundaries: grapheme boundaries, never inside what the engine drew as one character.
    std::vector<bool> boundary(static_cast<std::size_t>(m_textLength) + 1, false);
    boundary.front() = true;
    boundary.back() = true;
    // If the text doesn't match the map, its graphemes say nothing about these indices. A run of
    // plain letters makes each index a boundary instead.
    const QString scanned = text.size() == m_textLength ? text : QString(m_textLength, QLatin1Char('a'));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, scanned);
    // The finder returns -1 when it has no further boundary, which ends the loop.
    for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary()) {
        if (b <= m_textLength)
            boundary[static_cast<std::size_t>(b)] = true;
    }
    for (std::size_t i = 0; i < element.text.size(); ++i) {
        const std::int32_t count = view.consistent ? element.source_count[i] : 1;
        if (count < 2)
            continue;
        const std::int32_t first = element.source_index[i];
        const std::int32_t from = map.sourceIndexAt(first);
        const std::int32_t to = std::min(map.sourceIndexAt(first + count), m_textLength);
        // Clears the inside and keeps both ends. With source and output indices equal, a count of
        // 3 at index 4 clears 5 and 6 and leaves 4 and 7.
        for (std::int32_t k = std::max(from + 1, 1); k < to; ++k)
            boundary[static_cast<std::size_t>(k)] = false;
    }
    for (std::int32_t k = 0; k <= m_textLength; ++k) {
        if (boundary[static_cast<std::size_t>(k)])
            m_caretStops.push_back(k);
    }
    const auto isBoundary = [&](std::int32_t index) {
        return index >= 0 && index <= m_textLength && boundary[static_cast<std::size_t>(index)];
    };

    // Leads from strip coordinates to box pixels. Without a turn the box's page position is taken
    // off first: with an identity strips transform, x = 30 mm in a box at 20 mm becomes 40 px at 4
    // px per mm. Turned boxes get no shift, and boxToPageTransform() makes the same distinction.
    QTransform p = ElementView::transform(element.strips_transform);
    if (m_quarterTurns == 0)
        p = p * QTransform::fromTranslate(-boxX, -boxY);
    p = p * QTransform::fromScale(m_pxPerMm, m_pxPerMm);
    const auto band = [&](StrokeEditLine &line, double x, double baseline, double ascent, double descent) {
        const double a = p.map(QPointF(x, baseline - ascent)).y();
        const double b = p.map(QPointF(x, baseline + descent)).y();
        // Ordered afterwards, as the transform may flip the y axis.
        line.top = std::min(a, b);
        line.bottom = std::max(a, b);
    };

    for (const text_engine::PlacementLine &strip : element.lines) {
        StrokeEditLine line;
        line.wrapped = strip.kind == 1;
        // An empty line still needs one stop for the caret to stand on. Its own ascent and descent
        // may be 0, and the element's are used then.
        if (strip.glyphs.empty()) {
            const double ascent = strip.ascent > 0.0 ? strip.ascent : element.ascent;
            const double descent = strip.descent > 0.0 ? strip.descent : element.descent;
            const std::int32_t index = map.sourceIndexAt(strip.source_first);
            line.stops.push_back({index, p.map(QPointF(strip.x, strip.baseline_y)).x()});
            line.inkEnd = index;
            band(line, strip.x, strip.baseline_y, ascent, descent);
            m_lines.push_back(std::move(line));
            continue;
        }
        double lineX = strip.x;
        std::int32_t lastInk = -1;
        const auto addStop = [&line](std::int32_t index, double x) {
            // One stop per index and line, and the first x wins. If one glyph ends at 10 and the
            // next starts at 11, the index between them stays at 10.
            const bool present = std::any_of(line.stops.begin(), line.stops.end(),
                [index](const CaretStop &stop) { return stop.index == index; });
            if (!present)
                line.stops.push_back({index, x});
        };
        for (std::size_t k = 0; k < strip.glyphs.size(); ++k) {
            const text_engine::PlacementGlyph &glyph = strip.glyphs[k];
            const std::int32_t g = glyph.source_index;
            const std::uint8_t flag = g >= 0 && static_cast<std::size_t>(g) < flags.size()
                ? flags[static_cast<std::size_t>(g)]
                : 0;
            // Preedit characters aren't part of the document, so they give no caret stops, just
            // boxes for preeditCaretRect().
            if (flag == 2) {
                const double top = p.map(QPointF(glyph.x, strip.baseline_y - strip.ascent)).y();
                const double bottom = p.map(QPointF(glyph.x, strip.baseline_y + strip.descent)).y();
                m_preeditGlyphs.push_back({g, p.map(QPointF(glyph.x, glyph.y)).x(),
                    p.map(QPointF(glyph.x + glyph.advance, glyph.y)).x(), std::min(top, bottom),
                    std::max(top, bottom)});
                continue;
            }
            if (flag == 1)
                continue;
            // k counts the skipped break and preedit glyphs too, so it stays in step with the
            // laid-out characters.
            const auto laidOut = static_cast<std::int32_t>(strip.first_char + static_cast<std::int32_t>(k));
            const std::int32_t a = map.sourceIndexAt(g);
            const std::int32_t b = map.sourceIndexAt(g + view.outputLength(laidOut));
            if (isBoundary(a))
                addStop(a, p.map(QPointF(glyph.x, glyph.y)).x());
            if (isBoundary(b))
                addStop(b, p.map(QPointF(glyph.x + glyph.advance, glyph.y)).x());
            // Remembers the end of the last visible character: for "ab " that is 2, although the
            // line also has a stop at 3.
            if (!isWhiteSpace(view.character(laidOut)))
                lastInk = b;
            lineX = glyph.x;
        }
        // Left out because the queries use the first stop of a line without checking.
        if (line.stops.empty())
            continue;
        // A line of white space alone has no ink, so its end falls back to its first stop.
        line.inkEnd = isBoundary(lastInk) ? lastInk : line.stops.front().index;
        band(line, lineX, strip.baseline_y, strip.ascent, strip.descent);
        m_lines.push_back(std::move(line));
    }

    // Nothing was drawn: the element's own caret position supplies the single stop.
    if (m_lines.empty()) {
        StrokeEditLine line;
        line.stops.push_back({0, p.map(QPointF(element.caret_x, element.caret_y)).x()});
        band(line, element.caret_x, element.caret_y, element.ascent, element.descent);
        m_lines.push_back(std::move(line));
    }

    m_lastDrawnIndex = m_truncationIndex;
    // The cut may lie beyond the last stop that was drawn. With a truncation index of 40 and a
    // greatest stop of 37, the last drawn index is 37.
    if (m_truncated) {
        std::int32_t greatest = 0;
        for (const StrokeEditLine &line : m_lines) {
            for (const CaretStop &stop : line.stops)
                greatest = std::max(greatest, stop.index);
        }
        m_lastDrawnIndex = std::min(m_lastDrawnIndex, greatest);
    }
}

// An index at a wrap can occur at the end of one line and the start of the next. With stops 0 to 6
// and 6 to 11, index 6 is found on the first line when upstream and on the second when downstream.
StrokeEditLayout::Location StrokeEditLayout::locate(StrokeCaretPosition position) const
{
    std::optional<Location> found;
    for (int l = 0; l < static_cast<int>(m_lines.size()); ++l) {
        const std::vector<CaretStop> &stops = m_lines[static_cast<std::size_t>(l)].stops;
        const auto it = std::find_if(
            stops.begin(), stops.end(), [&](const CaretStop &stop) { return stop.index == position.index; });
        if (it == stops.end())
            continue;
        found = Location {l, static_cast<int>(it - stops.begin())};
        if (!position.downstream)
            return *found;
    }
    if (found)
        return *found;
    Location best;
    // Without an exact stop, such as inside a cluster or past the cut, the nearest lower index is
    // taken. On a tie the later line wins.
    std::int32_t bestIndex = std::numeric_limits<std::int32_t>::min();
    for (int l = 0; l < static_cast<int>(m_lines.size()); ++l) {
        const std::vector<CaretStop> &stops = m_lines[static_cast<std::size_t>(l)].stops;
        for (int s = 0; s < static_cast<int>(stops.size()); ++s) {
            const std::int32_t index = stops[static_cast<std::size_t>(s)].index;
            if (index < position.index && index >= bestIndex) {
                bestIndex = index;
                best = {l, s};
            }
        }
    }
    return best;
}

// The last stop of a wrapped line is marked upstream; otherwise locate() would place the caret at
// the start of the next line after a click at this line's end.
StrokeCaretPosition StrokeEditLayout::positionAt(int line, int stop) const
{
    const StrokeEditLine &l = m_lines[static_cast<std::size_t>(line)];
    const bool lastOfWrapped = l.wrapped && stop == static_cast<int>(l.stops.size()) - 1;
    return {l.stops[static_cast<std::size_t>(stop)].index, !lastOfWrapped};
}

StrokeCaretPosition StrokeEditLayout::positionInLine(int line, double x) const
{
    const std::vector<CaretStop> &stops = m_lines[static_cast<std::size_t>(line)].stops;
    int best = 0;
    for (int s = 1; s < static_cast<int>(stops.size()); ++s) {
        // The strict comparison lets the earlier stop win when x lies halfway.
        if (std::abs(stops[static_cast<std::size_t>(s)].x - x)
            < std::abs(stops[static_cast<std::size_t>(best)].x - x))
            best = s;
    }
    return positionAt(line, best);
}

// Succeeds for points outside the text too: the line nearest in y is taken, then the stop nearest
// in x.
StrokeCaretPosition StrokeEditLayout::hitTest(double x, double y) const
{
    int best = 0;
    for (int l = 1; l < static_cast<int>(m_lines.size()); ++l) {
        if (distanceToBand(m_lines[static_cast<std::size_t>(l)], y)
            < distanceToBand(m_lines[static_cast<std::size_t>(best)], y))
            best = l;
    }
    return positionInLine(best, x);
}

QRectF StrokeEditLayout::caretRect(StrokeCaretPosition position) const
{
    const Location at = locate(position);
    const StrokeEditLine &line = m_lines[static_cast<std::size_t>(at.line)];
    return {line.stops[static_cast<std::size_t>(at.stop)].x, line.top, 1.0, line.bottom - line.top};
}

// cursor counts characters within the preedit. For the output range 10 to 14, cursor 2 gives the
// left edge of the glyph at 12, and cursor 4 the right edge of the one at 13. If that glyph wasn't
// drawn, the plain caret rectangle at the insertion point is returned.
QRectF StrokeEditLayout::preeditCaretRect(std::int32_t insertionIndex, int cursor) const
{
    QRectF rect = caretRect({insertionIndex, true});
    const auto range = std::find_if(m_preeditRanges.begin(), m_preeditRanges.end(),
        [&](const PreeditRange &r) { return r.sourceIndex == insertionIndex; });
    if (range == m_preeditRanges.end() || range->outEnd <= range->outStart)
        return rect;
    const int length = range->outEnd - range->outStart;
    cursor = std::clamp(cursor, 0, length);
    if (cursor < length) {
        const std::int32_t out = range->outStart + cursor;
        for (const PreeditGlyphBox &box : m_preeditGlyphs) {
            if (box.outIndex == out)
                return {box.left, box.top, 1.0, box.bottom - box.top};
        }
        return rect;
    }
    for (auto box = m_preeditGlyphs.rbegin(); box != m_preeditGlyphs.rend(); ++box) {
        if (box->outIndex + 1 == range->outEnd)
            return {box->right, box->top, 1.0, box->bottom - box->top};
    }
    return rect;
}

// Accepts the two ends in either order and gives at most one rectangle per line; lines in between
// run from their first to their last stop.
std::vector<QRectF> StrokeEditLayout::rangeRects(
    StrokeCaretPosition anchor, StrokeCaretPosition position) const
{
    std::vector<QRectF> rects;
    if (anchor.index == position.index)
        return rects;
    const StrokeCaretPosition low = anchor.index < position.index ? anchor : position;
    const StrokeCaretPosition high = anchor.index < position.index ? position : anchor;
    const Location from = locate(low);
    const Location to = locate(high);
    if (to.line < from.line)
        return rects;
    for (int l = from.line; l <= to.line; ++l) {
        const StrokeEditLine &line = m_lines[static_cast<std::size_t>(l)];
        const double left
            = l == from.line ? line.stops[static_cast<std::size_t>(from.stop)].x : line.stops.front().x;
        const double right
            = l == to.line ? line.stops[static_cast<std::size_t>(to.stop)].x : line.stops.back().x;
        // Drops pieces without width, such as an empty line or a selection that begins at the very
        // end of a line.
        if (left < right)
            rects.emplace_back(QPointF(left, line.top), QPointF(right, line.bottom));
    }
    return rects;
}

StrokeCaretPosition StrokeEditLayout::lineStart(StrokeCaretPosition position) const
{
    const StrokeEditLine &line = m_lines[static_cast<std::size_t>(locate(position).line)];
    // Downstream, because at a wrap the same index also ends the line before.
    return {line.stops.front().index, true};
}

StrokeCaretPosition StrokeEditLayout::lineEnd(StrokeCaretPosition position) const
{
    const StrokeEditLine &line = m_lines[static_cast<std::size_t>(locate(position).line)];
    // A wrapped line ends after its last visible character, before the spaces at the wrap.
    // Upstream keeps the caret on this line if the index also starts the next one.
    return {line.wrapped ? line.inkEnd : line.stops.back().index, false};
}

StrokeCaretPosition StrokeEditLayout::verticalMove(
    StrokeCaretPosition position, int lineDelta, double &desiredX, bool stayInside) const
{
    const Location at = locate(position);
    if (std::isnan(desiredX))
        desiredX = m_lines[static_cast<std::size_t>(at.line)].stops[static_cast<std::size_t>(at.stop)].x;
    if (lineDelta == 0)
        return position;
    const long target = static_cast<long>(at.line) + lineDelta;
    if (target < 0) {
        if (!stayInside)
            return documentStart();
        if (at.line == 0)
            return position;
        return positionInLine(0, desiredX);
    }
    const long lastLine = static_cast<long>(m_lines.size()) - 1;
    if (target > lastLine) {
        if (!stayInside)
            return documentEnd();
        if (at.line == lastLine)
            return position;
        return positionInLine(static_cast<int>(lastLine), desiredX);
    }
    return positionInLine(static_cast<int>(target), desiredX);
}

// outEnd is exclusive, so a preedit from 8 to 12 counts as drawn with a cut at 12 but not with one
// at 10. Empty ranges are ignored.
bool StrokeEditLayout::isPreeditDrawn() const
{
    if (!m_truncated)
        return true;
    return std::none_of(m_preeditRanges.begin(), m_preeditRanges.end(), [this](const PreeditRange &range) {
        return range.outEnd > range.outStart && range.outEnd > m_truncationOutIndex;
    });
}

// Undoes the scale and shift of the constructor, then applies the element's transform. With an
// identity element transform, 40 px at 4 px per mm in a box at 20 mm gives 30 mm.
QTransform StrokeEditLayout::boxToPageTransform() const
{
    QTransform transform = QTransform::fromScale(1.0 / m_pxPerMm, 1.0 / m_pxPerMm);
    if (m_quarterTurns == 0)
        transform = transform * QTransform::fromTranslate(m_boxX, m_boxY);
    return transform * m_elementTransform;
}

}  // namespace rv::templateeditor
