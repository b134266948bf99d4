#include "app/RvOpenRouter.h"

#include <QCoreApplication>

#include <algorithm>

namespace rv::app {

RouteResult RvOpenRouter::route(const QStringList &paths)
{
    QStringList kept;
    QList<rv::document::OpenableType> types;
    int projects = 0;
    for (const QString &path : paths) {
        const rv::document::OpenableType type = rv::document::openableTypeForPath(path);
        if (type == rv::document::OpenableType::Unknown)
            continue;
        kept.append(path);
        if (!types.contains(type))
            types.append(type);
        if (type == rv::document::OpenableType::Project)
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
    const rv::document::OpenBucket first = rv::document::openBucketOf(result.types.first());
    return std::all_of(result.types.cbegin(), result.types.cend(),
        [first](rv::document::OpenableType type) { return rv::document::openBucketOf(type) == first; });
}

bool RvOpenRouter::isCrossCategory(const RouteResult &result)
{
    if (result.types.size() < 2)
        return false;
    const rv::document::OpenCategory first = rv::document::openCategoryOf(result.types.first());
    return std::any_of(result.types.cbegin(), result.types.cend(),
        [first](rv::document::OpenableType type) { return rv::document::openCategoryOf(type) != first; });
}

}  // namespace rv::app
