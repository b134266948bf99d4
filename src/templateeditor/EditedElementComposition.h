#pragma once

// The SVG text element of a box being edited, made from the live edit text
// and the input method's uncommitted text, with a map from each character
// of the written element (code points) back to the edit text (UTF-16).

#include "template/TemplateModel.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace rv::templateeditor {

struct CompositionEntry
{
    enum Kind : std::int32_t { Text = 0, Break = 1, Preedit = 2 };

    std::int32_t outStart = 0;
    std::int32_t outEnd = 0;
    std::int32_t sourceStart = 0;
    std::int32_t sourceEnd = 0;
    std::int32_t kind = Text;
};

class TemplateCompositionMap
{
public:
    // The edit text position a written character came from; the text length
    // for anything no entry covers.
    std::int32_t sourceIndexAt(std::int32_t outputIndex) const;
    std::int32_t outputIndexOf(std::int32_t sourceIndex) const;
    // -1 when no entry covers the index.
    std::int32_t entryIndexAt(std::int32_t outputIndex) const;
    bool isBreakAt(std::int32_t outputIndex) const;
    std::int32_t outputLength() const;
    std::int32_t textLength() const { return m_textLength; }
    const std::vector<CompositionEntry> &entries() const { return m_entries; }

    void setTextLength(std::int32_t length) { m_textLength = length; }
    void clear();
    // Joins a run of plain text to the last entry when the two meet.
    void append(const CompositionEntry &entry);

private:
    std::vector<CompositionEntry> m_entries;
    std::int32_t m_textLength = 0;
};

// The box's element as the template writer writes it, its paragraphs rebuilt
// from the edit text and the preedit inserted at preeditPosition (negative
// for none). The map, when given, is replaced.
QString composeEditedElement(const tmpl::TextBox &box, const QString &text, int preeditPosition,
    const QString &preeditText, TemplateCompositionMap *map);

}  // namespace rv::templateeditor
