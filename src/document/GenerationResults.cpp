/*
 * Keeps the figures of the last run and turns a generator's result flags and notes into lines of
 * text. The figures arrive through setters: totalsOf sums the operations, setToolDistances formats
 * that sum per tool, and setTravel works from the drawn distance already stored. The text
 * functions are static and read only their arguments, so they can be called without any stored
 * figures. Both the problem list and the status texts word a note through undrawnText, which keeps
 * them the same.
 */
#include "document/GenerationResults.h"

#include <QCoreApplication>

#include <algorithm>

#include "gcode/GCodeGenerator.h"
#include "settings/UnitFormatter.h"

namespace rv::document {

// A tool's entry starts at zero when it is first met, so tools without operations don't appear.
// Drawing 500 with tool 1, 250 with tool 2 and 300 with tool 1 gives 800 and 250 per tool and 1050
// in all.
GenerationResults::Totals GenerationResults::totalsOf(
    const std::vector<rv::gcode::OperationRecord> &operations)
{
    Totals totals;
    for (const rv::gcode::OperationRecord &operation : operations) {
        totals.perTool[operation.toolNumber] += operation.drawnDistance;
        totals.drawnMM += operation.drawnDistance;
        totals.estimatedSeconds += operation.estimatedTime;
    }
    return totals;
}

// Replaces just these three numbers; the formatted distance text and the per-tool lists stay as
// they were, so restoring a saved SheetFigures brings back all that this changed.
void GenerationResults::setSheetFigures(const SheetFigures &figures)
{
    m_toolCount = figures.toolCount;
    m_drawDistanceMM = figures.drawDistanceMM;
    m_penUpDistanceMM = figures.penUpDistanceMM;
}

// Rebuilds both forms from scratch, in ascending tool number because the totals are an ordered
// map. A distance of 12345 mm reads "12.345". With no tools the text is empty, while the HTML is
// still a complete, empty list.
void GenerationResults::setToolDistances(const Totals &totals)
{
    m_toolDistances.clear();
    m_toolDistancesHtml = QStringLiteral("<ul>\n");
    for (const auto &[tool, distance] : totals.perTool) {
        const QString metres = QString::number(distance / 1000.0, 'f', 3);
        m_toolDistances += QStringLiteral("  Tool %1, distance %2 m\n").arg(tool).arg(metres);
        m_toolDistancesHtml += QStringLiteral("   <li>Tool %1: distance %2 m</li>\n").arg(tool).arg(metres);
    }
    m_toolDistancesHtml += QStringLiteral("</ul>\n");
}

// Needs the drawn distance set beforehand. A total of 1500 with 1200 drawn leaves 300 of pen-up
// travel; a total below the drawn distance gives 0, not a negative figure.
void GenerationResults::setTravel(double totalTravelMM, bool inches)
{
    m_penUpDistanceMM = std::max(0.0, totalTravelMM - m_drawDistanceMM);
    m_drawDistanceText
        = rv::settings::UnitFormatter::formatDistance(static_cast<float>(m_drawDistanceMM), inches);
}

// Each line keeps the newline that errorTexts ends it with.
QStringList GenerationResults::errorLines(const rv::gcode::GCodeGenerator &generator)
{
    QStringList lines;
    for (const QByteArray &text : errorTexts(generator))
        lines << QString::fromUtf8(text);
    return lines;
}

// The conditions are tested independently, so one run can yield several lines, in the fixed order
// below: result flags, undrawn notes, then unrendered elements.
QList<QByteArray> GenerationResults::errorTexts(const rv::gcode::GCodeGenerator &generator)
{
    QList<QByteArray> texts;
    if (generator.resultFlags & rv::gcode::MacroOutOfBounds)
        texts << QByteArrayLiteral("Generated macro traverses out of acceptable bounds\n");
    if (generator.resultFlags & rv::gcode::LittleDrawingContent)
        texts << QByteArrayLiteral("Generated output contains very little drawing content (< 10mm)\n");
    if (generator.resultFlags & rv::gcode::TravelLimitExceeded) {
        QByteArray text = QByteArrayLiteral("A move exceeds the machine's travel limits");
        if (!generator.errorText.empty())
            text += " (" + QByteArray::fromStdString(generator.errorText) + ")";
        texts << text + '\n';
    }
    // What the drawing lost; a part no viewer shows either is no problem of the program.
    for (const rv::gcode::UndrawnNote &note : generator.undrawn) {
        if (rv::gcode::undrawnKindInfo(note.kind).flag != 0)
            texts << undrawnText(note).toUtf8() + '\n';
    }
    // The text and bitmaps of the run's drawing, missing from the paper too.
    const std::uint8_t flags = generator.runDocumentFlags;
    const QString unrendered = unrenderedText(
        (flags & rvsvgcore::NSVG_FLAG_HAS_TEXT) != 0, (flags & rvsvgcore::NSVG_FLAG_HAS_IMAGE) != 0);
    if (!unrendered.isEmpty())
        texts << unrendered.toUtf8() + '\n';
    return texts;
}

QString GenerationResults::unrenderedText(bool text, bool bitmap)
{
    // Translated in the controller's context, where the texts have always been.
    if (text && bitmap)
        return QCoreApplication::translate(
            "svgConverter", "Document contains un-rendered text and bitmap elements");
    if (text)
        return QCoreApplication::translate("svgConverter", "This SVG contains un-rendered text elements");
    if (bitmap)
        return QCoreApplication::translate("svgConverter", "This SVG contains un-rendered bitmap elements");
    return {};
}

// The note's kind selects the sentence and its detail fills the place marker; translating before
// filling keeps the lookup key constant.
QString GenerationResults::undrawnText(const rv::gcode::UndrawnNote &note)
{
    // Translated in the controller's context, where the texts have always been.
    return QCoreApplication::translate("svgConverter", rv::gcode::undrawnKindInfo(note.kind).text)
        .arg(QString::fromStdString(note.detail));
}

// Works on its own copy of the notes, so adjusting them for the current placement leaves the
// generator's record of the run alone. A null image gives an empty list.
QStringList GenerationResults::undrawnTexts(const rv::gcode::GCodeGenerator &generator,
    const rvsvgcore::NSVGimage *image, bool programmed, std::optional<double> marginCutNow,
    const rv::gcode::UndrawnNote *unlistedNow)
{
    QStringList texts;
    if (!image)
        return texts;
    // Before a program of the shown page, what the document itself leaves out.
    std::vector<rv::gcode::UndrawnNote> notes
        = programmed ? generator.undrawn : rv::gcode::undrawnInDocument(*image);
    // The run's own margin note goes first, so the list can't show an old and a new cut together.
    // If marginCutNote returns nothing for the present value, no margin note remains.
    if (programmed && marginCutNow) {
        std::erase_if(notes, [](const rv::gcode::UndrawnNote &note) {
            return note.kind == rv::gcode::UndrawnKind::MarginCut;
        });
        // The margin cut is the first kind there is.
        if (std::optional<rv::gcode::UndrawnNote> cut
            = rv::gcode::GCodeGenerator::marginCutNote(*marginCutNow))
            notes.insert(notes.begin(), std::move(*cut));
    }
    // The search stops at the first kind after UnlistedKeys, which relies on the notes being
    // sorted by kind; if there is none, the note is appended.
    if (!programmed && unlistedNow) {
        // In the kinds' order, as a run notes it.
        const auto later = std::find_if(notes.begin(), notes.end(), [](const rv::gcode::UndrawnNote &note) {
            return note.kind > rv::gcode::UndrawnKind::UnlistedKeys;
        });
        notes.insert(later, *unlistedNow);
    }
    for (const rv::gcode::UndrawnNote &note : notes)
        texts << undrawnText(note);
    return texts;
}

QStringList GenerationResults::textRenderTexts(const rv::gcode::GCodeGenerator &generator, bool programmed,
    const QStringList &missingGlyphs, const QStringList &skippedText)
{
    // False whenever the page has no program, so notes left in the generator by a run of something
    // else can't suppress the texts below.
    const auto noted = [&](rv::gcode::UndrawnKind kind) {
        return programmed
            && std::any_of(generator.undrawn.begin(), generator.undrawn.end(),
                [kind](const rv::gcode::UndrawnNote &note) { return note.kind == kind; });
    };
    const auto utf8 = [](const QStringList &texts) {
        std::vector<std::string> items;
        for (const QString &text : texts)
            items.push_back(text.toStdString());
        return items;
    };
    QStringList texts;
    if (!missingGlyphs.isEmpty() && !noted(rv::gcode::UndrawnKind::MissingGlyphs))
        texts << undrawnText(
            {rv::gcode::UndrawnKind::MissingGlyphs, rv::gcode::missingGlyphsDetail(utf8(missingGlyphs))});
    if (!skippedText.isEmpty() && !noted(rv::gcode::UndrawnKind::SkippedText))
        texts << undrawnText(
            {rv::gcode::UndrawnKind::SkippedText, rv::gcode::skippedTextDetail(utf8(skippedText))});
    return texts;
}

}  // namespace rv::document
