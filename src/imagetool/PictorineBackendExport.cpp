/*
 * Writes finished drawings to disk, clears the loaded image and answers queries about grid, paper
 * and expected effort. Both exports work on copies taken from the shared state and report trouble
 * through processingFailed, so a caller learns the outcome from signals and not from a return
 * value. reset() empties the fields first and announces the changes afterwards. The query methods
 * return values or string-keyed maps and change no state.
 */
#include "imagetool/PictorineBackend.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include "imagetool/ComplexityEstimate.h"
#include "imagetool/PaperPresets.h"
#include "imagetool/PictorineExport.h"

namespace rv::imagetool {

void PictorineBackend::exportSVG(const QString &filePath)
{
    QString svg;
    QMap<double, QString> brushes;
    {
        // One lock covers both copies, matching publishResult(), which writes them under the same
        // lock. The file is written after the lock is released, so a slow disk doesn't hold up a
        // worker that wants to publish.
        QMutexLocker lock(&m_textMutex);
        svg = m_svgOutput;
        brushes = m_brushSvgs;
    }
    if (svg.isEmpty()) {
        emit processingFailed(QStringLiteral("No SVG data to export"));
        return;
    }
    const pictorine::SvgExport written = pictorine::writeSvgExport(filePath, svg, brushes);
    if (!written.error.isEmpty()) {
        emit processingFailed(written.error);
        return;
    }
    if (brushes.isEmpty()) {
        logMessage(QStringLiteral("SVG exported successfully"));
        emit svgExported(filePath);
        return;
    }
    // The extra one is the main drawing at filePath: three brush files are reported as 4 SVG
    // files.
    logMessage(
        QStringLiteral("Exported %1 SVG files for multi-brush mode").arg(written.brushFiles.size() + 1));
    emit svgExported(filePath);
    emit multipleSvgsExported(written.brushFiles);
}

// Writes just the main drawing, without the per-brush files. Every failure returns before
// openInVantorRequested, so that signal follows only a file that could be opened again and wasn't
// empty.
void PictorineBackend::exportSVGAndLoadInVantor(const QString &filePath)
{
    const QString svg = svgOutput();
    if (svg.isEmpty()) {
        emit processingFailed(QStringLiteral("No SVG data to export"));
        return;
    }
    const QString error = pictorine::writeSvgFile(filePath, svg);
    if (!error.isEmpty()) {
        emit processingFailed(error);
        return;
    }
    // The main window opens the file next: make sure it reads back whole.
    QFile check(filePath);
    if (!check.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit processingFailed(QStringLiteral("Failed to verify exported file: ") + filePath);
        return;
    }
    if (check.readAll().isEmpty()) {
        emit processingFailed(QStringLiteral("Exported file is empty - please try again: ") + filePath);
        return;
    }
    // Closed before the signals, since a directly connected slot may open the same file straight
    // away.
    check.close();
    logMessage(QStringLiteral("SVG exported successfully"));
    emit svgExported(filePath);
    emit openInVantorRequested(filePath);
}

// Clears the image path but keeps the other settings, so the next image starts with the user's
// choices.
void PictorineBackend::reset()
{
    {
        QMutexLocker lock(&m_textMutex);
        m_settings.imagePath.clear();
        m_imagePreview.clear();
        m_svgOutput.clear();
    }
    m_imageWidth = 0;
    m_imageHeight = 0;
    // With this flag down, processImage(), rotateImage() and the flips turn back early.
    m_imageLoaded = false;
    {
        QMutexLocker lock(&m_imageMutex);
        m_workingImage = QImage();
    }
    // Sent after the fields are cleared and the locks released, so a slot that reads back through
    // the object sees the empty state and finds the mutexes free.
    emit imagePathChanged(QString());
    emit imageWidthChanged(0);
    emit imageHeightChanged(0);
    emit imageLoadedChanged(false);
    emit imagePreviewChanged(QString());
    emit svgOutputChanged(QString());
    logMessage(QStringLiteral("Ready to load an image"));
}

// The string keys are what callers look values up by; renaming one breaks them without a compile
// error.
QVariantMap PictorineBackend::getPixelGridInfo() const
{
    // In totalCells the cast to qint64 comes before the multiplication: a grid of 50000 by 50000
    // has 2,500,000,000 cells, more than a 32-bit int can hold.
    return {
        {QStringLiteral("gridWidth"), m_pixelGridWidth},
        {QStringLiteral("gridHeight"), m_pixelGridHeight},
        {QStringLiteral("cellSizeMM"), m_cellSizeMM},
        {QStringLiteral("strokeWidthMM"), m_settings.strokeWidthMM},
        {QStringLiteral("totalCells"), qint64(m_pixelGridWidth) * m_pixelGridHeight},
        {QStringLiteral("paperWidthMM"), m_settings.paperWidthMM},
        {QStringLiteral("paperHeightMM"), m_settings.paperHeightMM},
    };
}

QString PictorineBackend::getPaperSizePreset(const QString &presetName) const
{
    return pictorine::paperPresetSize(presetName);
}

double PictorineBackend::getPaperPresetWidth(int presetIndex) const
{
    return pictorine::paperPresetWidth(presetIndex);
}

double PictorineBackend::getPaperPresetHeight(int presetIndex) const
{
    return pictorine::paperPresetHeight(presetIndex);
}

// Works from the settings as they are now, without starting or claiming a run, so it can be asked
// before processImage() is called.
QVariantMap PictorineBackend::estimateProcessingComplexity() const
{
    const pictorine::ComplexityEstimate estimate = pictorine::estimateComplexity(m_settings);
    // noquote() keeps Qt from putting quotation marks around string values in the log line.
    qDebug().noquote() << "[Pictorine] Complexity estimate:"
                       << "grid=" << estimate.gridWidth << "x" << estimate.gridHeight
                       << "cells=" << estimate.totalCells << "estimated=" << estimate.estimatedSeconds << "s"
                       << "level=" << estimate.complexityLevel;
    return {
        {QStringLiteral("gridWidth"), estimate.gridWidth},
        {QStringLiteral("gridHeight"), estimate.gridHeight},
        {QStringLiteral("totalCells"), estimate.totalCells},
        {QStringLiteral("estimatedSeconds"), estimate.estimatedSeconds},
        {QStringLiteral("complexityLevel"), estimate.complexityLevel},
    };
}

}  // namespace rv::imagetool
