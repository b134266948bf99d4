#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace rv::tools {
class ColorMap;
class RvToolAssignmentManager;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::gcode {
class GCodeGenerator;
}  // namespace rv::gcode
namespace rv::gcode {
struct OperationRecord;
}  // namespace rv::gcode

namespace rv::document {

class CollectionModelManager;
struct PageSnapshot;

// The tools of the last generation as the setup sheets and the interface
// list them: a row per tool, a row per operation, installation counts and the
// tools of a whole batch. What they are read from is the generator's last run,
// or the page a per-file sheet is being written for. GUI thread only.
class ToolSummary
{
public:
    using Pages = std::vector<std::unique_ptr<PageSnapshot>>;

    // The summary reads the generator's last run and its warnings.
    explicit ToolSummary(const rv::gcode::GCodeGenerator &generator);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }
    void setToolLibrary(rv::tools::RvToolLibrary *library) { m_toolLibrary = library; }
    void setColorMap(rv::tools::ColorMap *colorMap) { m_colorMap = colorMap; }

    // ---- The sheet's source: a page's record in place of the last run ----
    // Operations that are empty count as none; the pointers must outlive the sheet.
    void setSheetSource(
        const std::vector<rv::gcode::OperationRecord> *operations, const QStringList *warnings);
    // Warnings held here, in place of the source's.
    void setSheetWarnings(const QStringList &warnings);
    // Back to the last run.
    void clearSheetSource();
    const std::vector<rv::gcode::OperationRecord> &effectiveOperations() const;
    QStringList effectiveWarnings() const;

    // ---- Rows ----
    // Empty when the tool is not in the library.
    QVariantMap toolRow(const QString &toolId, int toolNumber) const;
    // Each change to another tool is one installation.
    int installationCount() const;
    // A row per tool in the order of its first operation, with its totals.
    QVariantList detailedToolList() const;
    // The last run's operations, each installation led by its tool's row.
    QVariantList sortedToolOperations() const;
    // The tools of every page, numbered anew in order of appearance.
    QVariantList batchToolSummary(const Pages &pages) const;
    // The distinct tools the keys of the shown grouping are assigned to.
    int usedToolCount(
        const CollectionModelManager *model, int group, rv::tools::RvToolAssignmentManager *manager) const;

private:
    QVariantList detailedToolList(const std::vector<rv::gcode::OperationRecord> &operations) const;

    const rv::gcode::GCodeGenerator &m_generator;
    const rv::settings::JSettings *m_settings = nullptr;
    rv::tools::RvToolLibrary *m_toolLibrary = nullptr;
    rv::tools::ColorMap *m_colorMap = nullptr;
    const std::vector<rv::gcode::OperationRecord> *m_sheetOperations = nullptr;
    const QStringList *m_sheetWarnings = nullptr;
    QStringList m_sheetWarningStore;
};

}  // namespace rv::document
