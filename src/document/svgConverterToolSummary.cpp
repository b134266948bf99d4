// Read-only lists of the last generation for the setup sheets: kept by the
// tool summary.
#include "document/ToolSummary.h"
#include "document/svgConverter.h"

ToolSummary &svgConverter::toolSummary()
{
    return *m_toolSummary;
}

int svgConverter::toolInstallationCount() const
{
    return m_toolSummary->installationCount();
}

QVariantList svgConverter::getDetailedToolList() const
{
    return m_toolSummary->detailedToolList();
}

QVariantList svgConverter::getSortedToolOperations() const
{
    return m_toolSummary->sortedToolOperations();
}

int svgConverter::getUsedToolCount() const
{
    // The keys of the shown grouping: colours, layers or groups.
    const CollectionModelManager *const models[] = {camodel(), lamodel(), gamodel()};
    const CollectionModelManager *model = m_group >= 0 && m_group <= 2 ? models[m_group] : nullptr;
    return m_toolSummary->usedToolCount(model, m_group, assignmentManager());
}

QVariantList svgConverter::getBatchToolSummary()
{
    return m_toolSummary->batchToolSummary(m_pages);
}
