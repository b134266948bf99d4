// The job summary of one generated page.
#include <QFileInfo>

#include <algorithm>

#include "document/svgConverter.h"
#include "text_engine/NumberText.h"

QString svgConverter::compactDuration(double seconds)
{
    const QString text = QString::fromStdString(text_engine::formatDuration(0, seconds));
    const qsizetype legend = text.indexOf(QStringLiteral(" ("));
    return legend < 0 ? text : text.left(legend);
}

QVariantMap svgConverter::buildJobSummary(const PageSnapshot &record, const QString &outputFile)
{
    QString fileName;
    if (QFileInfo::exists(outputFile))
        fileName = QFileInfo(outputFile).fileName();
    else if (!record.inputFile.isEmpty() && record.inputFile != QLatin1String("Unassigned"))
        fileName = QFileInfo(record.inputFile).fileName();

    return {
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("toolCount"), record.toolCount},
        {QStringLiteral("drawDistanceMM"), record.drawDistanceMM},
        {QStringLiteral("penUpDistanceMM"), std::max(0.0, record.penUpDistanceMM)},
        {QStringLiteral("warningCount"), static_cast<int>(record.warnings.size())},
        {QStringLiteral("warnings"), record.warnings},
        {QStringLiteral("estimatedTime"), compactDuration(record.estimatedSeconds)},
        {QStringLiteral("estimatedSeconds"), record.estimatedSeconds},
        {QStringLiteral("mergeRowNumber"), record.mergeRowNumber},
        {QStringLiteral("flowStartWord"), record.flowStartWord},
        {QStringLiteral("outputFile"), outputFile},
    };
}
