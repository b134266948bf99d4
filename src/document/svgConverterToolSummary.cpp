// Read-only lists of the last generation for the setup sheets: kept by the
// tool summary.
#include "document/ToolSummary.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

int svgConverter::toolInstallationCount() const
{
    return d->toolSummary->installationCount();
}

QVariantList svgConverter::getDetailedToolList() const
{
    return d->toolSummary->detailedToolList();
}

QVariantList svgConverter::getSortedToolOperations() const
{
    return d->toolSummary->sortedToolOperations();
}

int svgConverter::getUsedToolCount() const
{
    // The keys of the shown grouping: colours, layers or groups.
    const CollectionModelManager *const models[] = {camodel(), lamodel(), gamodel()};
    const CollectionModelManager *model = d->group >= 0 && d->group <= 2 ? models[d->group] : nullptr;
    return d->toolSummary->usedToolCount(model, d->group, d->context.assignmentManager());
}

QVariantList svgConverter::getBatchToolSummary()
{
    return d->toolSummary->batchToolSummary(d->pages.list());
}

}  // namespace rv::document
