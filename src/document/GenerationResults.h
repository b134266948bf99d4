#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace rv::gcode {
class GCodeGenerator;
struct OperationRecord;
struct UndrawnNote;
}  // namespace rv::gcode
namespace rvsvgcore {
struct NSVGimage;
}  // namespace rvsvgcore

namespace rv::document {

// What the last generation produced, as the interface and the setup sheet of
// one job show it: the tool count, the start time, the distances per tool and
// in all, and whether the last refused run would have drawn nothing. The
// controller announces each change. GUI thread only.
class GenerationResults
{
public:
    // A run's operations summed up.
    struct Totals
    {
        std::map<std::int32_t, double> perTool;
        double drawnMM = 0.0;
        double estimatedSeconds = 0.0;
    };
    static Totals totalsOf(const std::vector<rv::gcode::OperationRecord> &operations);

    // The figures a setup sheet shows for one job: a per-file sheet puts a
    // page's figures in their place and restores them afterwards.
    struct SheetFigures
    {
        int toolCount = 0;
        double drawDistanceMM = 0.0;
        double penUpDistanceMM = 0.0;
    };
    SheetFigures sheetFigures() const { return {m_toolCount, m_drawDistanceMM, m_penUpDistanceMM}; }
    void setSheetFigures(const SheetFigures &figures);

    int toolCount() const { return m_toolCount; }
    bool drewNothing() const { return m_drewNothing; }
    const QString &startTime() const { return m_startTime; }
    const QString &toolDistances() const { return m_toolDistances; }
    const QString &toolDistancesHtml() const { return m_toolDistancesHtml; }
    double drawDistanceMM() const { return m_drawDistanceMM; }
    double penUpDistanceMM() const { return m_penUpDistanceMM; }
    const QString &drawDistanceText() const { return m_drawDistanceText; }

    void setToolCount(int count) { m_toolCount = count; }
    void setDrewNothing(bool drewNothing) { m_drewNothing = drewNothing; }
    void setStartTime(const QString &startTime) { m_startTime = startTime; }
    // One line per tool, as text and as an HTML list.
    void setToolDistances(const Totals &totals);
    void setDrawDistance(double drawnMM) { m_drawDistanceMM = drawnMM; }
    // Pen-up travel is what the run moved beyond the drawn distance; the text
    // says the drawn distance in the user's units.
    void setTravel(double totalTravelMM, bool inches);

    // The problems of a run, one line each as the summary file writes them.
    static QList<QByteArray> errorTexts(const rv::gcode::GCodeGenerator &generator);
    // The same, as the interface and the sheets list them.
    static QStringList errorLines(const rv::gcode::GCodeGenerator &generator);
    // The document's text and bitmap elements, which no program draws, as the
    // status line and the setup sheet say them; empty for neither.
    static QString unrenderedText(bool text, bool bitmap);
    // The text of one note of what a program leaves out of the drawing.
    static QString undrawnText(const rv::gcode::UndrawnNote &note);
    // What the last program of the image left out when `programmed` says the
    // generator's last run was of it, else what the document itself leaves
    // out: the status line's first words. When the artwork moved since that
    // program, `marginCutNow` is what the margins cut now; before a program,
    // `unlistedNow` is what the key list leaves out.
    static QStringList undrawnTexts(const rv::gcode::GCodeGenerator &generator,
        const rvsvgcore::NSVGimage *image, bool programmed, std::optional<double> marginCutNow = std::nullopt,
        const rv::gcode::UndrawnNote *unlistedNow = nullptr);
    // What the text render noted of the shown page (the letters its fonts
    // lack, the text it left out), as the note of a program says it, until a
    // program of the page (`programmed`) notes that kind itself; empty for none.
    static QStringList textRenderTexts(const rv::gcode::GCodeGenerator &generator, bool programmed,
        const QStringList &missingGlyphs, const QStringList &skippedText);

private:
    int m_toolCount = 0;
    bool m_drewNothing = false;
    QString m_startTime;
    QString m_toolDistances;
    QString m_toolDistancesHtml;
    double m_drawDistanceMM = 0.0;
    double m_penUpDistanceMM = 0.0;
    QString m_drawDistanceText;
};

}  // namespace rv::document
