#pragma once

// The caret geometry of a text box whose edit text was drawn in stroke
// glyphs: where the caret stands, which rectangles a selection covers, what a
// click hits and where Home, End, Up and Down lead. Built once from one render
// of the box; positions are edit-text indices (UTF-16), geometry is in the
// box's own pixel frame (millimetres from its top-left corner, unturned,
// times the view scale).

#include "templateeditor/EditedElementComposition.h"

#include "text_engine/TextPlacement.h"

#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace rv::templateeditor {

// The engine's layout record of one laid-out text element.
using ElementLayout = text_engine::TextPlacement;

struct StrokeCaretPosition
{
    std::int32_t index = 0;
    // Where an index ends one line and starts the next (a wrap): true means
    // the later line.
    bool downstream = true;

    bool operator==(const StrokeCaretPosition &) const = default;
};

struct CaretStop
{
    std::int32_t index = 0;
    double x = 0.0;
};

struct StrokeEditLine
{
    std::vector<CaretStop> stops;
    double top = 0.0;
    double bottom = 0.0;
    bool wrapped = false;
    // Where End puts the caret on a wrapped line: before the wrapping spaces.
    std::int32_t inkEnd = 0;
};

struct PreeditRange
{
    std::int32_t sourceIndex = 0;
    std::int32_t outStart = 0;
    std::int32_t outEnd = 0;
};

struct PreeditGlyphBox
{
    std::int32_t outIndex = 0;
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

class StrokeEditLayout
{
public:
    StrokeEditLayout(const ElementLayout &element, const TemplateCompositionMap &map, const QString &text,
        int quarterTurns, double pxPerMm, double boxX, double boxY);

    struct Location
    {
        int line = 0;
        int stop = 0;
    };

    bool isValid() const { return m_valid; }
    std::vector<std::int32_t> caretStops() const { return m_caretStops; }
    const std::vector<StrokeEditLine> &lines() const { return m_lines; }
    const std::vector<PreeditRange> &preeditRanges() const { return m_preeditRanges; }
    const std::vector<PreeditGlyphBox> &preeditGlyphs() const { return m_preeditGlyphs; }
    std::int32_t textLength() const { return m_textLength; }
    std::int32_t truncationIndex() const { return m_truncationIndex; }
    std::int32_t truncationOutIndex() const { return m_truncationOutIndex; }
    std::int32_t lastDrawnIndex() const { return m_lastDrawnIndex; }
    bool truncated() const { return m_truncated; }
    double pxPerMm() const { return m_pxPerMm; }
    int quarterTurns() const { return m_quarterTurns; }

    Location locate(StrokeCaretPosition position) const;
    StrokeCaretPosition positionAt(int line, int stop) const;
    StrokeCaretPosition positionInLine(int line, double x) const;
    StrokeCaretPosition hitTest(double x, double y) const;
    QRectF caretRect(StrokeCaretPosition position) const;
    QRectF preeditCaretRect(std::int32_t insertionIndex, int cursor) const;
    std::vector<QRectF> rangeRects(StrokeCaretPosition anchor, StrokeCaretPosition position) const;
    StrokeCaretPosition lineStart(StrokeCaretPosition position) const;
    StrokeCaretPosition lineEnd(StrokeCaretPosition position) const;
    StrokeCaretPosition documentStart() const { return {0, true}; }
    StrokeCaretPosition documentEnd() const { return {m_textLength, true}; }
    // A NaN desired x is set to the start's x, for the caller to keep across moves.
    StrokeCaretPosition verticalMove(
        StrokeCaretPosition position, int lineDelta, double &desiredX, bool stayInside) const;
    bool isWithinDrawnText(std::int32_t index) const { return index <= m_lastDrawnIndex; }
    bool isPreeditDrawn() const;
    // From the box's pixel frame to page millimetres.
    QTransform boxToPageTransform() const;

private:
    std::vector<StrokeEditLine> m_lines;
    std::vector<PreeditRange> m_preeditRanges;
    std::vector<PreeditGlyphBox> m_preeditGlyphs;
    std::vector<std::int32_t> m_caretStops;
    std::int32_t m_textLength = 0;
    std::int32_t m_truncationIndex = 0;
    std::int32_t m_truncationOutIndex = -1;
    std::int32_t m_lastDrawnIndex = 0;
    bool m_truncated = false;
    bool m_valid = false;
    double m_pxPerMm = 1.0;
    int m_quarterTurns = 0;
    double m_boxX = 0.0;
    double m_boxY = 0.0;
    QTransform m_elementTransform;
};

}  // namespace rv::templateeditor
