/*
 * Turns operation records into the rows, counts and totals that describe which tools a job uses.
 * The rows that describe a tool start from one method, which looks the tool up in the library and
 * formats its values in the user's units; the list methods then add distances, times and
 * installation numbers. Records come from the generator's last run, from a sheet source set
 * beforehand, or from the pages of a batch. Without a tool library no tool row can be made, so the
 * tool lists come back empty.
 */
#include "document/ToolSummary.h"

#include <QSet>
#include <QUuid>

#include <map>
#include <utility>

#include "document/CollectionModelManager.h"
#include "document/GenerationResults.h"
#include "document/JobSummaries.h"
#include "document/PageSnapshot.h"
#include "gcode/GCodeGenerator.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/PlotterVersion.h"
#include "settings/UnitFormatter.h"
#include "text_engine/DurationText.h"
#include "tools/ColorMap.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolZFieldLabels.h"

namespace rv::document {

namespace {

QString fullDuration(double seconds)
{
    return QString::fromStdString(text_engine::formatDuration(0, seconds));
}

}  // namespace

ToolSummary::ToolSummary(const rv::gcode::GCodeGenerator &generator)
    : m_generator(generator)
{ }

void ToolSummary::setSheetSource(
    const std::vector<rv::gcode::OperationRecord> *operations, const QStringList *warnings)
{
    m_sheetOperations = operations;
    m_sheetWarnings = warnings;
}

void ToolSummary::setSheetWarnings(const QStringList &warnings)
{
    m_sheetWarningStore = warnings;
    // The operations pointer is left alone, so a sheet can show its own warnings while still
    // reading the operations set by setSheetSource(). A later setSheetSource() replaces this
    // pointer again.
    m_sheetWarnings = &m_sheetWarningStore;
}

void ToolSummary::clearSheetSource()
{
    m_sheetOperations = nullptr;
    m_sheetWarnings = nullptr;
    m_sheetWarningStore.clear();
}

const std::vector<rv::gcode::OperationRecord> &ToolSummary::effectiveOperations() const
{
    // An empty record falls back to the last run, just like a null one.
    if (m_sheetOperations && !m_sheetOperations->empty())
        return *m_sheetOperations;
    return m_generator.operations;
}

QStringList ToolSummary::effectiveWarnings() const
{
    // Unlike the operations, a warning list that is set counts even when it is empty: a page
    // without warnings shows none, not those of the last run.
    return m_sheetWarnings ? *m_sheetWarnings : GenerationResults::errorLines(m_generator);
}

QVariantMap ToolSummary::toolRow(const QString &toolId, int toolNumber) const
{
    if (!m_toolLibrary)
        return {};
    const rv::tools::RvTool *tool = m_toolLibrary->getToolByID(toolId);
    if (!tool)
        return {};
    // Inches are the choice when there are no settings. The list methods below follow the same
    // rule.
    const bool useInches = !m_settings || !m_settings->unitsInMM();
    // The axis letters and the degree flag come from the saved plotter version, while the palette
    // switch further down comes from the settings held by the generator.
    const rv::settings::PlotterConfig &machine
        = rv::settings::machineFacts(rv::settings::savedPlotterVersion());
    const bool degrees = machine.drawingSpeedsInDegrees;
    const QString axis = QString::fromStdString(machine.setupSheetAxisLetters);

    // The colour's a(), b() and c() are used as red, green and blue. A tool without a colour is
    // shown as black.
    const rv::tools::RvColor *color = tool->color();
    const int r = color ? static_cast<int>(color->a()) : 0;
    const int g = color ? static_cast<int>(color->b()) : 0;
    const int b = color ? static_cast<int>(color->c()) : 0;
    // Each part is padded to two digits, so 255, 128, 0 gives "FF8000" and not "FF800". The colour
    // map is asked with this bare form; only the colorHex entry gets the leading "#".
    const QString hex = QStringLiteral("%1%2%3")
                            .arg(r, 2, 16, QLatin1Char('0'))
                            .arg(g, 2, 16, QLatin1Char('0'))
                            .arg(b, 2, 16, QLatin1Char('0'))
                            .toUpper();

    // The Z labels form the base of the row. The inserts that follow replace an entry of the same
    // key, so their order after this line matters.
    QVariantMap row
        = rv::tools::zFieldLabelMapForTool(*tool, useInches, m_settings ? m_settings->parkHeightSource() : 0);
    row.insert(QStringLiteral("toolNumber"), toolNumber);
    row.insert(QStringLiteral("name"), tool->name());
    row.insert(QStringLiteral("colorR"), r);
    row.insert(QStringLiteral("colorG"), g);
    row.insert(QStringLiteral("colorB"), b);
    row.insert(QStringLiteral("colorHex"), QLatin1Char('#') + hex);
    row.insert(QStringLiteral("colorName"), m_colorMap ? m_colorMap->getColorName(hex) : hex);
    row.insert(QStringLiteral("xyFeedrateLabel"), QStringLiteral("%1 Feedrate").arg(axis));
    // Only the drawing axes follow the machine's degree flag; the Z feedrate and Z acceleration
    // pass false and stay linear.
    row.insert(QStringLiteral("xyFeedrate"),
        rv::settings::UnitFormatter::formatFeedrate(
            static_cast<float>(tool->xyFeedrate()), useInches, degrees));
    row.insert(QStringLiteral("zFeedrate"),
        rv::settings::UnitFormatter::formatFeedrate(static_cast<float>(tool->zFeedrate()), useInches, false));
    row.insert(QStringLiteral("accelerationLabel"), QStringLiteral("%1 Acceleration").arg(axis));
    // The X acceleration stands for all drawing axes in this row.
    row.insert(QStringLiteral("acceleration"),
        rv::settings::UnitFormatter::formatAcceleration(
            static_cast<float>(tool->xAccel()), useInches, degrees));
    row.insert(QStringLiteral("zAcceleration"),
        rv::settings::UnitFormatter::formatAcceleration(
            static_cast<float>(tool->zAccel()), useInches, false));
    row.insert(QStringLiteral("showZAccel"), machine.setupSheetShowsZAcceleration);
    // The key is present even without a refill distance, with an empty string as its value, so
    // readers need not test for it.
    row.insert(QStringLiteral("refillDistance"),
        tool->refillDist() > 0
            ? rv::settings::UnitFormatter::formatRefillDistance(tool->refillDist(), useInches)
            : QString());
    const QUuid palette(m_toolLibrary->selectedPaletteID());
    const auto &machineConfig = m_generator.settings.machineConfig;
    // Without a machine configuration, palettes count as switched off.
    row.insert(QStringLiteral("behaviorNarrative"),
        tool->generateBehaviorNarrative(
            palette, !useInches, machineConfig ? machineConfig->enablePalettes : false));
    return row;
}

int ToolSummary::installationCount() const
{
    int count = 0;
    std::string previous;
    // Only neighbouring records are compared, so a tool that returns counts again: tools A, A, B,
    // A make three installations.
    for (const rv::gcode::OperationRecord &record : effectiveOperations()) {
        if (record.toolId != previous) {
            ++count;
            previous = record.toolId;
        }
    }
    return count;
}

QVariantList ToolSummary::detailedToolList() const
{
    return detailedToolList(effectiveOperations());
}

QVariantList ToolSummary::detailedToolList(const std::vector<rv::gcode::OperationRecord> &operations) const
{
    if (!m_toolLibrary)
        return {};
    struct Sums
    {
        std::string toolId;
        double distance = 0.0;
        double seconds = 0.0;
    };
    // The map sorts by tool number, so the order of first use is kept apart in this vector.
    // Operations with tools 3, 1, 3 give the row of tool 3 first, then that of tool 1.
    std::vector<int> order;
    std::map<int, Sums> sums;
    for (const rv::gcode::OperationRecord &record : operations) {
        auto [it, fresh] = sums.try_emplace(record.toolNumber);
        if (fresh) {
            order.push_back(record.toolNumber);
            // Sums are grouped by tool number, and the first record with a number decides which
            // library tool describes the row. Callers must therefore give different tools
            // different numbers.
            it->second.toolId = record.toolId;
        }
        it->second.distance += record.drawnDistance;
        it->second.seconds += record.estimatedTime;
    }
    const bool useInches = !m_settings || !m_settings->unitsInMM();
    QVariantList rows;
    for (int number : order) {
        const Sums &tool = sums[number];
        QVariantMap row = toolRow(QString::fromStdString(tool.toolId), number);
        // A tool that is not in the library is dropped together with its totals.
        if (row.isEmpty())
            continue;
        row.insert(QStringLiteral("distance"),
            rv::settings::UnitFormatter::formatDistance(static_cast<float>(tool.distance), useInches));
        row.insert(QStringLiteral("estimatedTime"), fullDuration(tool.seconds));
        // The plain number is kept beside the text because batchToolSummary() reads it back to
        // format a shorter duration.
        row.insert(QStringLiteral("estimatedSeconds"), tool.seconds);
        rows.append(row);
    }
    return rows;
}

QVariantList ToolSummary::sortedToolOperations() const
{
    const std::vector<rv::gcode::OperationRecord> &operations = m_generator.operations;
    QSet<QString> distinct;
    std::map<int, double> secondsPerTool;
    // The totals need a pass of their own, since a header is written before its tool's later
    // operations are reached. A tool installed twice shows its full time on both headers.
    for (const rv::gcode::OperationRecord &record : operations) {
        distinct.insert(QString::fromStdString(record.toolId));
        secondsPerTool[record.toolNumber] += record.estimatedTime;
    }
    const int totalInstallations = installationCount();
    const bool inMM = m_settings && m_settings->unitsInMM();

    QVariantList rows;
    std::string previous;
    int installation = 0;
    for (const rv::gcode::OperationRecord &record : operations) {
        if (record.toolId != previous) {
            // The number rises before the library is asked, so an unknown tool leaves a gap in the
            // headers and the later ones keep their place in the sequence. Its operations are
            // still listed.
            ++installation;
            QVariantMap header = toolRow(QString::fromStdString(record.toolId), record.toolNumber);
            if (!header.isEmpty()) {
                header.insert(QStringLiteral("isToolHeader"), true);
                header.insert(QStringLiteral("totalTools"), static_cast<int>(distinct.size()));
                header.insert(QStringLiteral("installationIndex"), installation);
                header.insert(QStringLiteral("totalInstallations"), totalInstallations);
                header.insert(
                    QStringLiteral("estimatedTime"), fullDuration(secondsPerTool[record.toolNumber]));
                header.insert(QStringLiteral("estimatedSeconds"), secondsPerTool[record.toolNumber]);
                rows.append(header);
            }
            previous = record.toolId;
        }
        // Drawn distances are in millimetres: 2540 becomes 2.54 m, shown as "2.540 m" or, times
        // 39.3701, as "100.000 in".
        const double metres = record.drawnDistance / 1000.0;
        rows.append(QVariantMap {
            {QStringLiteral("isToolHeader"), false},
            {QStringLiteral("colorString"), QString::fromStdString(record.groupKey)},
            {QStringLiteral("distance"),
                inMM ? QStringLiteral("%1 m").arg(metres, 0, 'f', 3)
                     : QStringLiteral("%1 in").arg(metres * 39.3701, 0, 'f', 3)},
            {QStringLiteral("estimatedTime"), fullDuration(record.estimatedTime)},
            {QStringLiteral("estimatedSeconds"), record.estimatedTime},
        });
    }
    return rows;
}

int ToolSummary::usedToolCount(
    const CollectionModelManager *model, int group, rv::tools::RvToolAssignmentManager *manager) const
{
    if (!m_toolLibrary || !model || !manager)
        return 0;
    QSet<QString> used;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString key = model->data(model->index(i, 0), Qt::UserRole).toString();
        // An entry such as "Other (12 more)" stands for a group of further entries and is not a
        // key itself, so no assignment is looked up for it.
        if (key.startsWith(QLatin1String("Other (")) && key.endsWith(QLatin1String(" more)")))
            continue;
        QUuid id;
        // The grouping decides how a key is read: as plain text for 1, as a decimal number for 2,
        // and as a hexadecimal colour otherwise.
        if (group == 1) {
            id = manager->getToolAssignment(key);
        } else if (group == 2) {
            bool ok = false;
            const int number = key.toInt(&ok);
            // A key that is not a number is looked up as 0, whereas an unreadable colour below is
            // skipped.
            id = manager->toolIdForKey(group, ok ? number : 0);
        } else {
            bool ok = false;
            const qulonglong colour = key.toULongLong(&ok, 16);
            if (!ok || colour > 0xFFFFFFFFull)
                continue;
            // The check above limits the value to 32 bits, and the cast keeps those bits: "FF0000"
            // stays 16711680, while "FFFF0000" turns into -65536.
            id = manager->toolIdForKey(group, static_cast<std::int32_t>(colour));
        }
        // Keys whose id finds no tool in the library add nothing, and several keys that share a
        // tool count once.
        if (rv::tools::RvTool *tool = m_toolLibrary->getToolByID(id.toString()))
            used.insert(tool->uniqueID());
    }
    return static_cast<int>(used.size());
}

QVariantList ToolSummary::batchToolSummary(const Pages &pages) const
{
    // The records are copied because their tool numbers are rewritten below; the pages keep their
    // own numbering.
    std::vector<rv::gcode::OperationRecord> combined;
    for (const auto &page : pages) {
        if (page)
            combined.insert(combined.end(), page->operations.begin(), page->operations.end());
    }
    if (combined.empty())
        return {};
    std::map<std::string, int> numbers;
    for (rv::gcode::OperationRecord &record : combined) {
        // The size is read before the insertion, so the first tool gets 1 and the next new one 2.
        // Renumbering is needed because detailedToolList() groups by number: if page one has A as
        // 1 and B as 2, and page two has B as 1, B would otherwise be added to A.
        const auto [it, fresh] = numbers.try_emplace(record.toolId, static_cast<int>(numbers.size()) + 1);
        record.toolNumber = it->second;
    }
    QVariantList rows = detailedToolList(combined);
    for (QVariant &row : rows) {
        QVariantMap map = row.toMap();
        map.insert(QStringLiteral("estimatedTimeCompact"),
            JobSummaries::compactDuration(map.value(QStringLiteral("estimatedSeconds")).toDouble()));
        // toMap() returns a copy, so the extended map has to be stored back into the row.
        row = map;
    }
    return rows;
}

}  // namespace rv::document
