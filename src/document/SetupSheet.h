#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace rv::tools {
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::settings {
class JSettings;
class PlotterConfigManager;
}  // namespace rv::settings

namespace rv::gcode {
class GCodeGenerator;
}  // namespace rv::gcode

namespace rv::document {

class ToolSummary;

// The setup sheets: the sheet of one job and the summary sheet of a batch,
// written as HTML with inline styles and printed into A4 PDFs. Every value
// from data is escaped; the literal markup is not. The tools and operations
// come from the tool summary. GUI thread only.
class SetupSheet
{
public:
    // The results of one job as its sheet shows them: the last generation's,
    // or those a page recorded.
    struct Job
    {
        QString outputFile;
        QString outputFileName;
        QString startTime;
        int toolCount = 0;
        double drawDistanceMM = 0.0;
        double penUpDistanceMM = 0.0;
        // The page's picture as base64 PNG; empty: none is shown.
        QString previewBase64;
    };
    // What the sheets ask of the document controller that holds them.
    struct Ties
    {
        // The paper as the interface names it.
        std::function<QString()> mediaSize;
        // A placement's quarter turns as the interface writes them.
        std::function<QString(int quarterTurns)> rotationText;
    };
    SetupSheet(const rv::gcode::GCodeGenerator &generator, const ToolSummary &tools, Ties ties);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }
    void setToolLibrary(const rv::tools::RvToolLibrary *library) { m_toolLibrary = library; }
    void setPlotterConfigManager(const rv::settings::PlotterConfigManager *manager)
    {
        m_plotterConfigManager = manager;
    }

    QString jobHtml(const Job &job) const;
    // summaries: one job summary per file; tools: the batch's tool rows.
    QString batchHtml(
        const QVariantList &summaries, const QVariantList &tools, const QString &startTime) const;

    // Prints the HTML into an A4 PDF at path, through a file beside it that
    // replaces the target only when printing worked.
    static bool print(const QString &path, const QString &html);
    // The generation options of the settings paragraph.
    static QString generationOptionsHtml(bool minimizeToolChanges, bool useCurves, bool splitByToolset);
    // One "label: value" line of a tool row when its visible key is true.
    static void toolRowLine(const QVariantMap &row, QString &html, const QString &labelKey,
        const QString &valueKey, const QString &visibleKey);
    // The colour swatch of a tool row; large: with min-width and line-height.
    static QString swatch(const QVariantMap &row, bool large);

private:
    QString settingsParagraphHtml(bool withMediaSize) const;
    bool machineSupportsCurves() const;
    // "Rivvel Vantor Software - " and the version the application set.
    QString programVersionText() const;

    const rv::gcode::GCodeGenerator &m_generator;
    const ToolSummary &m_tools;
    const Ties m_ties;
    const rv::settings::JSettings *m_settings = nullptr;
    const rv::tools::RvToolLibrary *m_toolLibrary = nullptr;
    const rv::settings::PlotterConfigManager *m_plotterConfigManager = nullptr;
};

}  // namespace rv::document
