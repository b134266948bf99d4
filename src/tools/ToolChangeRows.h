#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace rv::tools {

class RvTool;
class RvToolGrouping;
class ToolCatalog;

// How change rows are worded: units, the machine's axis names and its
// park-height source for the Z-field labels.
struct ToolChangeWording
{
    bool unitsInMM = true;
    bool isOvoline = false;
    bool isBottle = false;
    int parkHeightSource = 0;
};

// What the tool and toolset editors show before a save: every setting of a
// tool as the text the user sees, and the rows whose text differs between a
// baseline and a tool (in undefined order). variousFields marks settings a
// toolset's tools differ in; its key "_toolsetMode" selects toolset mode.
class ToolChangeRows
{
public:
    // Palette names come from the catalog.
    explicit ToolChangeRows(const ToolCatalog &catalog);

    QVariantMap baseline(const RvTool *tool, bool unitsInMM, const QVariantMap &variousFields = {}) const;
    QVariantList changes(const QVariantMap &originalBaseline, const RvTool *modifiedTool,
        const ToolChangeWording &wording, const QVariantMap &variousFields = {}) const;
    QVariantList changes(
        const RvTool *originalTool, const RvTool *modifiedTool, const ToolChangeWording &wording) const;
    // Against the toolset's first tool, in toolset mode.
    QVariantList toolsetChanges(const RvToolGrouping *grouping, const RvTool *modifiedTool,
        const QVariantMap &variousFields, const ToolChangeWording &wording) const;

private:
    // Palette UUID text to palette name for the location rows of a tool.
    QHash<QString, QString> locationPaletteNames(const RvTool *tool) const;

    const ToolCatalog &m_catalog;
};

}  // namespace rv::tools
