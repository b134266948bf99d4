#include "app/RvOpenRouter.h"

#include <QCoreApplication>

#include <algorithm>

namespace rv::app {

RouteResult RvOpenRouter::route(const QStringList &paths)
{
    QStringList kept;
    QList<OpenableType> types;
    int projects = 0;
    for (const QString &path : paths) {
        const OpenableType type = openableTypeForPath(path);
        if (type == OpenableType::Unknown)
            continue;
        kept.append(path);
        if (!types.contains(type))
            types.append(type);
        if (type == OpenableType::Project)
            ++projects;
    }

    RouteResult result;
    if (kept.isEmpty())
        return result;
    if (projects > 0 && kept.size() >= 2) {
        result.refusalReason
            = QCoreApplication::translate("RvOpenRouter", "Project files must be opened on their own.");
        return result;
    }
    result.accepted = true;
    result.paths = kept;
    result.types = types;
    return result;
}

bool RvOpenRouter::sameOpenBucket(const RouteResult &result)
{
    if (result.types.size() < 2)
        return true;
    const OpenBucket first = openBucketOf(result.types.first());
    return std::all_of(result.types.cbegin(), result.types.cend(),
        [first](OpenableType type) { return openBucketOf(type) == first; });
}

bool RvOpenRouter::isCrossCategory(const RouteResult &result)
{
    if (result.types.size() < 2)
        return false;
    const OpenCategory first = openCategoryOf(result.types.first());
    return std::any_of(result.types.cbegin(), result.types.cend(),
        [first](OpenableType type) { return openCategoryOf(type) != first; });
}

}  // namespace rv::app
