/*
 * Builds the HTML of two sheets, one for a single job and one for a batch, and prints such HTML
 * into a PDF. Small helpers supply escaping, row lookup and repeated markup, and the builders
 * append fragments to one string. Both sheets close with a shared settings paragraph, which reads
 * its sources through pointers that may be null and falls back to defaults. The job sheet takes
 * names and distances from its Job but tools, warnings and times from the tool summary, so both
 * must describe the same run. Printing is static and needs nothing but a path and finished HTML.
 */
#include "document/SetupSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <utility>

#include "base/FileReplacing.h"
#include "document/JobSummaries.h"
#include "document/ToolSummary.h"
#include "gcode/GCodeGenerator.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"
#include "settings/UnitFormatter.h"
#include "text_engine/DurationText.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

// Data has to pass through here before it joins the markup, so that a file or tool name holding an
// ampersand or angle bracket prints as typed instead of being parsed as HTML. Apply it once per
// value: a second pass would make the escapes themselves visible.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The text goes in as markup, because callers also pass a swatch through here. Escaping the data
// inside it is therefore the caller's job.
QString divLine(const QString &text)
{
    return QStringLiteral("<div style=\"margin-bottom: 3px;\">%1</div>").arg(text);
}

// A key the row lacks gives an empty string, which the job sheet uses as its sign to leave out
// optional lines such as the refill distance. The result is not escaped yet.
QString text(const QVariantMap &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// A template whose %1 is filled by arg(), which returns a new string and leaves this one unchanged
// for the next heading. What is put in is not escaped, so pass fixed text or numbers.
const QString kBoldHeading = QStringLiteral("<p style=\"font-size: 14pt;\"><b>%1</b></p>");

// The orange block of warnings, one bullet each; nothing for none.
QString warningsBlockHtml(const QStringList &warnings)
{
    // Returning an empty string lets both sheets append the result without testing for warnings
    // first. The lines are escaped below, so callers hand them over as plain text.
    if (warnings.isEmpty())
        return {};
    QString html = QStringLiteral("<div style=\"margin-bottom: 15px;\">");
    html += QStringLiteral(
        "<p style=\"color: #ED8D23; font-weight: bold; margin-bottom: 5px;\">WARNINGS:</p>");
    for (const QString &warning : warnings)
        html += QStringLiteral("<p style=\"color: #ED8D23; margin-left: 10px;\">• %1</p>").arg(esc(warning));
    return html + QStringLiteral("</div>");
}

}  // namespace

// The generator and the tool summary are kept as references and must outlive this object. Both
// callbacks in ties must be set, since the sheets call them without testing. The settings, tool
// library and plotter configuration arrive later through setters and may stay unset.
SetupSheet::SetupSheet(const rv::gcode::GCodeGenerator &generator, const ToolSummary &tools, Ties ties)
    : m_generator(generator)
    , m_tools(tools)
    , m_ties(std::move(ties))
{ }

QString SetupSheet::swatch(const QVariantMap &row, bool large)
{
    // Both variants keep the placeholders %1 to %3 for red, green and blue, so the code that fills
    // them serves either one. A new variant needs the same three in the same order.
    const QString style = large
        ? QStringLiteral(
            "display: inline-block; width: 28px; min-width: 28px; height: 20px; line-height: 20px; "
            "border: 2px solid black; background-color: rgb(%1,%2,%3); vertical-align: middle; "
            "margin: 0 6px;")
        : QStringLiteral("display: inline-block; width: 28px; height: 20px; border: 2px solid black; "
                         "background-color: rgb(%1,%2,%3); vertical-align: middle; margin: 0 6px;");
    // The style is completed first and then placed into the span. A colour key missing from the
    // row reads as 0, so a row without any colour shows black. The non-breaking spaces give the
    // span a width to colour, as Qt's rich text does not apply width and height to inline spans.
    return QStringLiteral("<span style=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>")
        .arg(style.arg(row.value(QStringLiteral("colorR")).toInt())
                 .arg(row.value(QStringLiteral("colorG")).toInt())
                 .arg(row.value(QStringLiteral("colorB")).toInt()));
}

void SetupSheet::toolRowLine(const QVariantMap &row, QString &html, const QString &labelKey,
    const QString &valueKey, const QString &visibleKey)
{
    // Both values are filled by one arg() call, which does not search inserted text for
    // placeholders. With chained calls, a label containing "%2" would swallow the value. An absent
    // visible key reads as false and adds nothing to html.
    if (row.value(visibleKey).toBool())
        html += divLine(QStringLiteral("%1: %2").arg(
            esc(row.value(labelKey).toString()), esc(row.value(valueKey).toString())));
}

bool SetupSheet::machineSupportsCurves() const
{
    // The plotter configuration manager has the first word, and the generator's own machine
    // configuration counts only when no manager is set. With neither, curves are taken as
    // supported, so the sheet then shows the user's curve setting unchanged.
    if (m_plotterConfigManager)
        return m_plotterConfigManager->supportsCurves();
    if (m_generator.settings.machineConfig)
        return m_generator.settings.machineConfig->supportsCurves;
    return true;
}

// Works without settings too: it then writes inches, a scale of 100.00%, zero offsets and margins,
// and false for the switches. Each read of s therefore carries its own null test, and a new line
// here needs one as well.
QString SetupSheet::settingsParagraphHtml(bool withMediaSize) const
{
    const rv::settings::JSettings *s = m_settings;
    // Missing settings mean inches. jobHtml() and batchHtml() repeat this rule for their
    // distances, so the three have to change together or one sheet would mix units.
    const bool useInches = !s || !s->unitsInMM();
    const QString unit = useInches ? QStringLiteral(" in") : QStringLiteral(" mm");
    // Takes millimetres and leaves both the conversion and the number of decimals to the
    // formatter, which picks them by value type and unit. The unit itself is not part of the
    // result and is added by the line that uses it.
    const auto display = [&](float mm, int type) {
        return QString::number(rv::settings::UnitFormatter::toDisplayUnits(mm, useInches), 'f',
            rv::settings::UnitFormatter::getDecimalPrecision(type, useInches));
    };
    // Offsets are written with two decimals in either unit, unlike the values that go through
    // display. An offset of 12.7 mm gives "0.50" in inches and "12.70" in millimetres.
    const auto offset = [&](float mm) { return QString::number(useInches ? mm / 25.4 : mm, 'f', 2); };
    QString toolset;
    if (m_toolLibrary) {
        if (const rv::tools::RvToolGrouping *grouping = m_toolLibrary->getSelectedGrouping())
            toolset = grouping->name();
    }
    // Covers three cases at once: no library, no selected grouping, and a grouping whose name is
    // empty.
    if (toolset.isEmpty())
        toolset = QStringLiteral("Ungrouped Tools");
    const int reorder = s ? s->pathReorderMode() : 0;
    const bool hidden = s && s->hiddenLineRemoval();

    QString html = QStringLiteral("<p>");
    html += QStringLiteral("Machine type: %1<br><br>")
                .arg(esc(rv::settings::plotterVersionDisplayName(rv::settings::savedPlotterVersion())));
    html += QStringLiteral("<b>Document Setup:</b><br>");
    // The scale is stored as a factor, so 0.5 is written as 50.00%. The last percent sign in the
    // template is followed by no digit, so arg() leaves it in place as text.
    html += QStringLiteral("&nbsp;&nbsp;Artwork scale: %1%<br>")
                .arg(QString::number(static_cast<float>((s ? s->svgScale() : 1.0f) * 100.0f), 'f', 2));
    html += QStringLiteral("&nbsp;&nbsp;Artwork offsets: X %1%3, Y %2%3<br>")
                .arg(offset(s ? s->svgXoffset() : 0.0f), offset(s ? s->svgYoffset() : 0.0f), unit);
    html += QStringLiteral("&nbsp;&nbsp;Artwork rotation: %1<br>")
                .arg(esc(m_ties.rotationText(s ? s->svgRotation() : 0)));
    const int length = static_cast<int>(rv::settings::UnitFormatter::ValueType::Length);
    // %5 stands in the template four times and arg() replaces each occurrence, so the unit is
    // passed once. The display text for the margins comes in the order left, right, top, bottom,
    // which the arguments must keep.
    html += QStringLiteral("&nbsp;&nbsp;Margins: Left %1%5, Right %2%5, Top %3%5, Bottom %4%5<br>")
                .arg(display(s ? s->xMargin() : 0.0f, length), display(s ? s->xMarginRight() : 0.0f, length),
                    display(s ? s->yMargin() : 0.0f, length), display(s ? s->yMarginBottom() : 0.0f, length),
                    unit);
    // The batch sheet asks for this line. The job sheet passes false because it has already
    // written the media size among its totals.
    if (withMediaSize)
        html += QStringLiteral("&nbsp;&nbsp;Media Size: %1<br>").arg(esc(m_ties.mediaSize()));
    html += QStringLiteral("&nbsp;&nbsp;Toolset: %1<br><br>").arg(esc(toolset));
    html += QStringLiteral(
        "<table style=\"width: 100%; border-collapse: collapse;\"><tr style=\"vertical-align: top;\">");
    html += QStringLiteral("<td style=\"width: 50%; padding-right: 30px;\">");
    html += QStringLiteral("<b>Path Processing Options:</b><br>");
    html += QStringLiteral("&nbsp;&nbsp;Hidden line removal: %1<br>").arg(flag(hidden));
    html += QStringLiteral("&nbsp;&nbsp;Connect nearby ends: %1<br>").arg(flag(s && s->connectNearbyEnds()));
    html += QStringLiteral("&nbsp;&nbsp;Randomize closed paths: %1<br>")
                .arg(flag(s && s->randomizeClosedStarts()));
    // Mode 0 is off and mode 1 is speed and quality. Every other value falls through to "Speed
    // Only", so a new mode needs its own branch to be named correctly.
    html += QStringLiteral("&nbsp;&nbsp;Reordering: %1<br>")
                .arg(reorder == 0      ? QStringLiteral("Off")
                        : reorder == 1 ? QStringLiteral("Speed &amp; Quality")
                                       : QStringLiteral("Speed Only"));
    // Hidden line removal is tested first and overrides the orientation setting: with it on, the
    // sheet shows "N/A" even when keeping the orientation is switched on.
    html += QStringLiteral("&nbsp;&nbsp;Path orientation: %1<br>")
                .arg(hidden                           ? QStringLiteral("N/A")
                        : (s && s->keepOrientation()) ? QStringLiteral("Preserve")
                                                      : QStringLiteral("Flexible"));
    html += QStringLiteral("</td><td style=\"width: 50%;\">");
    // Curves are listed as used only when the setting is on and the machine supports them, so a
    // user who enabled curves can still read false here. The machine is not asked when the setting
    // is off.
    html += generationOptionsHtml(
        s && s->groupByColor(), s && s->useCurves() && machineSupportsCurves(), s && s->splitColorFiles());
    html += QStringLiteral("&nbsp;&nbsp;Split long moves: %1<br>").arg(flag(s && s->splitCommands()));
    html += QStringLiteral("&nbsp;&nbsp;Disable rapids (all): %1<br>").arg(flag(s && s->noRapids()));
    html += QStringLiteral("&nbsp;&nbsp;Disable rapids (Z): %1<br>").arg(flag(s && s->noRapidsZ()));
    // The 0.05 used without settings is in millimetres like the stored precision, and is converted
    // for display in the same way.
    html += QStringLiteral("&nbsp;&nbsp;Precision: %1%2<br>")
                .arg(display(s ? s->precision() : 0.05f,
                         static_cast<int>(rv::settings::UnitFormatter::ValueType::Precision)),
                    unit);
    html += QStringLiteral("</td></tr></table></p>");
    return html;
}

// Assembles the sheet from top to bottom: heading and picture, warnings, totals, one block per
// tool, the order of tool installations, then the settings. It changes no state, but it asks the
// tool summary several times, so that summary must not change during the call.
QString SetupSheet::jobHtml(const Job &job) const
{
    const bool useInches = !m_settings || !m_settings->unitsInMM();
    QString html;
    html += QStringLiteral("<h3><span style=\"font-weight: normal;\">Setup Sheet:</span> %1</h3>")
                .arg(esc(job.outputFileName));
    // The picture is embedded as a data URL, so the HTML needs no file beside it. Base64 text has
    // no characters that HTML treats specially, which is why it is not escaped.
    if (!job.previewBase64.isEmpty()) {
        html += QStringLiteral(
            "<p align=\"center\"><img src=\"data:image/png;base64,%1\" height=\"120\"></p><p></p>")
                    .arg(job.previewBase64);
    }
    html += warningsBlockHtml(m_tools.effectiveWarnings());
    html += QStringLiteral("<p>File path: %1</p>").arg(esc(job.outputFile));
    html += QStringLiteral("<p>Date: %1<br></p>").arg(esc(job.startTime));
    html += QStringLiteral("<p></p>");
    html += QStringLiteral("<p>Number of tools used: %1</p>").arg(job.toolCount);
    const int installations = m_tools.installationCount();
    // Shown only when it tells more than the line before it. With 2 tools and 3 installations a
    // tool has to be mounted again and the line appears; with 2 and 2 it is left out.
    if (installations > job.toolCount)
        html += QStringLiteral("<p>Number of tool installations: %1</p>").arg(installations);
    html += QStringLiteral("<p>Total pen-down distance: %1</p>")
                .arg(esc(rv::settings::UnitFormatter::formatDistance(
                    static_cast<float>(job.drawDistanceMM), useInches)));
    html += QStringLiteral("<p>Total pen-up travel distance: %1</p>")
                .arg(esc(rv::settings::UnitFormatter::formatDistance(
                    static_cast<float>(job.penUpDistanceMM), useInches)));
    // The total is added up from the operation records, as Job carries no time of its own. It is
    // formatted once at the end, so no rounding of single operations adds up.
    double seconds = 0.0;
    for (const rv::gcode::OperationRecord &record : m_tools.effectiveOperations())
        seconds += record.estimatedTime;
    html += QStringLiteral("<p>Total estimated time: %1</p>")
                .arg(esc(QString::fromStdString(text_engine::formatDuration(0, seconds))));
    html += QStringLiteral("<p>Media Size: %1<br></p>").arg(esc(m_ties.mediaSize()));

    const QVariantList tools = m_tools.detailedToolList();
    // Exactly one tool gets the plain heading. An empty list takes the counted form with 0 and is
    // followed by the "No tools used" line.
    html += kBoldHeading.arg(tools.size() == 1
            ? QStringLiteral("Tool List:")
            : QStringLiteral("Tool List (%1 tools total):").arg(tools.size()));
    if (tools.isEmpty())
        html += QStringLiteral("<p>No tools used</p>");
    for (qsizetype i = 0; i < tools.size(); ++i) {
        const QVariantMap row = tools.at(i).toMap();
        html += QStringLiteral("<p style=\"margin: 10px 0 6px 10px;\"><b>%1</b></p>")
                    .arg(esc(text(row, "name")));
        html += QStringLiteral(
            "<table style=\"width: calc(100% - 20px); margin-left: 20px; border-collapse: collapse;\"><tr>");
        html += QStringLiteral("<td style=\"width: 50%; vertical-align: top; padding-right: 30px;\">");
        html += divLine(QStringLiteral("Color name: %1").arg(esc(text(row, "colorName"))));
        html += divLine(QStringLiteral("Color: ") + swatch(row, true)
            + QStringLiteral("&nbsp;(%1)").arg(esc(text(row, "colorHex"))));
        html += divLine(QStringLiteral("Distance: %1").arg(esc(text(row, "distance"))));
        // Time and refill are optional: an empty text drops the whole line, so that no label
        // stands without a value.
        if (!text(row, "estimatedTime").isEmpty())
            html += divLine(QStringLiteral("Estimated time: %1").arg(esc(text(row, "estimatedTime"))));
        if (!text(row, "refillDistance").isEmpty())
            html += divLine(QStringLiteral("Refill: %1").arg(esc(text(row, "refillDistance"))));
        html += divLine(
            QStringLiteral("%1: %2").arg(esc(text(row, "xyFeedrateLabel")), esc(text(row, "xyFeedrate"))));
        html += divLine(QStringLiteral("%1: %2").arg(
            esc(text(row, "accelerationLabel")), esc(text(row, "acceleration"))));
        html += QStringLiteral("</td><td style=\"width: 50%; vertical-align: top;\">");
        // Each name is the stem of three row keys: "penUp" reads penUpLabel, penUpValue and
        // penUpVisible. The list also sets the order of the lines. A stem whose keys are missing
        // from the row is skipped silently, because its visible flag then reads as false.
        for (const char *field : {"penUp", "water", "paint", "setupBlock", "drawDepth", "zOffset"}) {
            const QString base = QLatin1String(field);
            toolRowLine(row, html, base + QStringLiteral("Label"), base + QStringLiteral("Value"),
                base + QStringLiteral("Visible"));
        }
        html += divLine(QStringLiteral("Z Feedrate: %1").arg(esc(text(row, "zFeedrate"))));
        if (row.value(QStringLiteral("showZAccel")).toBool())
            html += divLine(QStringLiteral("Z Acceleration: %1").arg(esc(text(row, "zAcceleration"))));
        html += QStringLiteral("</td></tr></table>");
        const QString narrative = text(row, "behaviorNarrative");
        if (!narrative.isEmpty()) {
            html += QStringLiteral(
                "<p style=\"margin-top:8px; font-size:10pt; color:#444;\"><b>Behavior:</b><br/>");
            // The narrative is plain text with one statement per line, so it is split before
            // escaping and each line gets its own break. Blank lines and those starting with "Hold
            // position" are dropped; that test is case-sensitive and depends on the exact wording
            // of the narrative.
            for (const QString &line : narrative.split(QLatin1Char('\n'))) {
                if (!line.isEmpty() && !line.startsWith(QLatin1String("Hold position")))
                    html += esc(line) + QStringLiteral("<br/>");
            }
            html += QStringLiteral("</p>");
        }
        // The rule separates neighbours, so none follows the last tool.
        if (i + 1 < tools.size())
            html += QStringLiteral(
                "<hr style=\"width: 30%; margin: 3px auto; border: 0; border-top: 1px solid #888;\">");
    }

    html += kBoldHeading.arg(QStringLiteral("Operations List:"));
    html += QStringLiteral("<div>");
    // Remembers the tool of the preceding record, so that a run of operations with one tool counts
    // as a single installation. Records for tools A, A, B, A give three entries: A, B and A again.
    std::string previous;
    int installation = 0;
    for (const rv::gcode::OperationRecord &record : m_tools.effectiveOperations()) {
        if (record.toolId == previous)
            continue;
        // The row is looked up by id and number together. If none is found, the installation is
        // still counted but prints nothing, so later entries keep their true position in the
        // sequence.
        const QVariantMap row = m_tools.toolRow(QString::fromStdString(record.toolId), record.toolNumber);
        ++installation;
        if (!row.isEmpty()) {
            html += QStringLiteral("<div style=\"margin-top: 8px; margin-bottom: 2px;\"><b>Installation %1 "
                                   "of %2 (Tool: %3)</b></div>")
                        .arg(QString::number(installation), QString::number(installations),
                            esc(text(row, "name")));
            html += QStringLiteral(
                "<div style=\"margin-left: 15px; margin-bottom: 2px;\">Color name: %1</div>")
                        .arg(esc(text(row, "colorName")));
            html += QStringLiteral("<div style=\"margin-left: 15px; margin-bottom: 2px;\">Color: ")
                + swatch(row, false) + QStringLiteral("&nbsp;(%1)</div>").arg(esc(text(row, "colorHex")));
        }
        // Set even when no row was found; otherwise the next record of the same tool would count
        // as another installation.
        previous = record.toolId;
    }
    html += QStringLiteral("</div>");
    html += QStringLiteral("<p></p>") + kBoldHeading.arg(QStringLiteral("Rivvel Vantor Settings:"));
    html += settingsParagraphHtml(false);
    html += QStringLiteral("<p>Generated by %1</p>").arg(esc(programVersionText()));
    return html;
}

// Uses the summaries and tool rows it is given and not the tool summary member, which the job
// sheet relies on. An empty batch still yields a complete page, with a total of 0 files and a
// table holding just its header.
QString SetupSheet::batchHtml(
    const QVariantList &summaries, const QVariantList &tools, const QString &startTime) const
{
    const bool useInches = !m_settings || !m_settings->unitsInMM();
    double distance = 0.0;
    double seconds = 0.0;
    // Adds the raw millimetres and seconds, not the formatted texts, so the totals carry no
    // display rounding. Files of 1200 mm and 800 mm give 2000 mm, which is converted to the chosen
    // unit once. A summary without one of these keys adds 0.
    for (const QVariant &summary : summaries) {
        const QVariantMap map = summary.toMap();
        distance += map.value(QStringLiteral("drawDistanceMM")).toDouble();
        seconds += map.value(QStringLiteral("estimatedSeconds")).toDouble();
    }

    QString html = QStringLiteral("<h3>Batch Setup Sheet</h3>");
    html += QStringLiteral("<p>Date: %1</p>").arg(esc(startTime));
    html += QStringLiteral("<p>Total files: %1</p>").arg(summaries.size());
    html += QStringLiteral("<p>Total pen-down distance: %1</p>")
                .arg(esc(
                    rv::settings::UnitFormatter::formatDistance(static_cast<float>(distance), useInches)));
    // A sum of zero leaves the line out, so a batch without estimates does not claim to take no
    // time.
    if (seconds > 0)
        html += QStringLiteral("<p>Total estimated time: %1</p>")
                    .arg(esc(QString::fromStdString(text_engine::formatDuration(0, seconds))));

    if (!tools.isEmpty()) {
        html += QStringLiteral(
            "<p style=\"margin-top: 15px; font-weight: bold;\">Tools used across this batch (%1 tools):</p>")
                    .arg(tools.size());
        for (const QVariant &tool : tools) {
            const QVariantMap row = tool.toMap();
            // Looks up and escapes in one step, so the texts in the line below cannot miss the
            // escaping. It refers to row and must not outlive this pass of the loop.
            const auto value
                = [&row](const char *key) { return esc(row.value(QLatin1String(key)).toString()); };
            html += QStringLiteral("<div style=\"margin-bottom: 3px;\">") + swatch(row, true)
                + QStringLiteral("&nbsp;%1. %2 &mdash; %3 (%4) &mdash; %5 &mdash; %6")
                      .arg(QString::number(row.value(QStringLiteral("toolNumber")).toInt()), value("name"),
                          value("colorName"), value("colorHex"), value("distance"),
                          value("estimatedTimeCompact"))
                + QStringLiteral("</div>");
        }
    }

    const QString left = QStringLiteral("padding: 6px; text-align: left; border-bottom: 2px solid #333;");
    const QString centre = QStringLiteral("padding: 6px; text-align: center; border-bottom: 2px solid #333;");
    const QString right = QStringLiteral("padding: 6px; text-align: right; border-bottom: 2px solid #333;");
    html += QStringLiteral("<table style=\"width: 100%; border-collapse: collapse; margin-top: 15px;\">");
    html += QStringLiteral("<tr style=\"background-color: #f0f0f0;\">");
    // Pairs each caption with a pointer to one of the three styles above, which live until the
    // function returns. The order must match the cells written per row below, as nothing else ties
    // a caption to its column.
    const std::pair<QString, const QString *> headers[]
        = {{QStringLiteral("#"), &left}, {QStringLiteral("Output File"), &left},
            {QStringLiteral("Tools"), &centre}, {QStringLiteral("Draw Distance"), &right},
            {QStringLiteral("Est. Time"), &right}, {QStringLiteral("Warnings"), &centre}};
    for (const auto &[label, style] : headers)
        html += QStringLiteral("<th style=\"%1\">%2</th>").arg(*style, label);
    html += QStringLiteral("</tr>");
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        const QVariantMap map = summaries.at(i).toMap();
        const int warnings = map.value(QStringLiteral("warningCount")).toInt();
        // Shades every second row: index 0 stays plain, index 1 is grey. The index starts at 0
        // while the number in the first cell starts at 1.
        html += QStringLiteral("<tr style=\"%1\">")
                    .arg(i % 2 ? QStringLiteral(" background-color: #f9f9f9;") : QString());
        html += QStringLiteral("<td style=\"padding: 4px 6px;\">%1</td>").arg(i + 1);
        html += QStringLiteral("<td style=\"padding: 4px 6px;\">%1</td>")
                    .arg(esc(map.value(QStringLiteral("fileName")).toString()));
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center;\">%1</td>")
                    .arg(map.value(QStringLiteral("toolCount")).toInt());
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: right;\">%1</td>")
                    .arg(esc(rv::settings::UnitFormatter::formatDistance(
                        static_cast<float>(map.value(QStringLiteral("drawDistanceMM")).toDouble()),
                        useInches)));
        html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: right;\">%1</td>")
                    .arg(esc(map.value(QStringLiteral("estimatedTime")).toString()));
        // A count of 0, or a summary without the key, shows a dash in place of a number, so the
        // files with warnings stand out in the column.
        if (warnings >= 1)
            html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center; color: #ED8D23; "
                                   "font-weight: bold;\">%1</td>")
                        .arg(warnings);
        else
            html += QStringLiteral("<td style=\"padding: 4px 6px; text-align: center; \">—</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // Which rows or files lost something, since the table only counts it.
    html += warningsBlockHtml(JobSummaries::warningLines(summaries));
    html += QStringLiteral("<p></p><p style=\"font-size: 14pt;\"><b>Rivvel Vantor Settings:</b></p>");
    html += settingsParagraphHtml(true);
    html += QStringLiteral("<p>Generated by %1</p>").arg(esc(programVersionText()));
    return html;
}

// Formats three switches that the caller has already worked out. In particular, useCurves must
// include what the machine supports, since this static function cannot ask.
QString SetupSheet::generationOptionsHtml(bool minimizeToolChanges, bool useCurves, bool splitByToolset)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("<b>G-Code Generation Options:</b><br>\n")
        + QStringLiteral("&nbsp;&nbsp;Minimize toolchanges: %1<br>\n").arg(flag(minimizeToolChanges))
        + QStringLiteral("&nbsp;&nbsp;Use curves: %1<br>\n").arg(flag(useCurves))
        + QStringLiteral("&nbsp;&nbsp;Split by toolset: %1<br>\n").arg(flag(splitByToolset));
}

QString SetupSheet::programVersionText() const
{
    return QStringLiteral("Rivvel Vantor Software - ") + QString::fromStdString(m_generator.versionText);
}

bool SetupSheet::print(const QString &path, const QString &html)
{
    // An empty path is refused without a log entry, unlike the failures further down, which each
    // write a warning.
    if (path.isEmpty())
        return false;
    // Printed into the saver's temporary beside the target, which replaces
    // the target only when printing worked: a failed print leaves an
    // existing sheet as it was. The printer opens the file by its name.
    rv::base::FileReplacer sheet(path);
    const QString temporary = sheet.temporaryPath();
    if (temporary.isEmpty()) {
        qCWarning(rvsvgcore::logSvg) << "Setup sheet: cannot write into" << QFileInfo(path).absolutePath();
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The page size has to be set before the document reads it back from the printer below, so
    // that both work with the same A4 page.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(temporary);

    QTextDocument document;
    // Applies wherever the HTML sets no font of its own; inline sizes such as the 14pt headings
    // override it. Qt substitutes another family if this one is not installed.
    document.setDefaultFont(QFont(QStringLiteral("Open Sans"), 12));
    document.setHtml(html);
    // An explicit page size makes the document break its pages itself, and print() then scales
    // those pages to the printer. The size is in points, about 595 by 842 for A4. Without it,
    // print() would make its own layout with its own margins.
    document.setPageSize(printer.pageLayout().pageSize().sizePoints());
    {
        // QTextDocument::print() returns nothing, so a painter is started first to learn whether
        // the printer can open its output at all. It must end before the real print, because a
        // paint device takes one active painter at a time.
        QPainter probe;
        if (!probe.begin(&printer)) {
            qCWarning(rvsvgcore::logSvg) << "Setup sheet: cannot print to" << path;
            return false;
        }
        probe.end();
    }
    document.print(&printer);
    // The second check on a print that reports no result. QFileInfo::size() also gives 0 for a
    // file that does not exist, so a missing output is caught along with an empty one.
    if (QFileInfo(temporary).size() == 0) {
        qCWarning(rvsvgcore::logSvg) << "Setup sheet: nothing was printed for" << path;
        return false;
    }
    // This is the step that puts the new sheet in place, so it has to come last, after the checks
    // on the printed file.
    if (!sheet.finalize()) {
        qCWarning(rvsvgcore::logSvg) << "Setup sheet: cannot replace" << path;
        return false;
    }
    return true;
}

}  // namespace rv::document
