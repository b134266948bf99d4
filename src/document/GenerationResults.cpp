#include "document/GenerationResults.h"

#include <QCoreApplication>

#include <algorithm>

#include "gcode/GCodeGenerator.h"
#include "settings/UnitFormatter.h"

namespace rv::document {

namespace {

// Translated in the controller's context, where the texts have always been.
const char *const kDrawingClipped = QT_TRANSLATE_NOOP(
    "svgConverter", "Parts of the drawing lie in the margins and will not be drawn (%1 mm)");

}  // namespace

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

void GenerationResults::setSheetFigures(const SheetFigures &figures)
{
    m_toolCount = figures.toolCount;
    m_drawDistanceMM = figures.drawDistanceMM;
    m_penUpDistanceMM = figures.penUpDistanceMM;
}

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

void GenerationResults::setTravel(double totalTravelMM, bool inches)
{
    m_penUpDistanceMM = std::max(0.0, totalTravelMM - m_drawDistanceMM);
    m_drawDistanceText
        = rv::settings::UnitFormatter::formatDistance(static_cast<float>(m_drawDistanceMM), inches);
}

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
    if (generator.resultFlags & rv::gcode::DrawingClipped)
        texts << drawingClippedText(generator.clippedLength).toUtf8() + '\n';
    return texts;
}

QString GenerationResults::drawingClippedText(double clippedLength)
{
    return QCoreApplication::translate("svgConverter", kDrawingClipped)
        .arg(QString::number(clippedLength, 'f', 1));
}

}  // namespace rv::document
