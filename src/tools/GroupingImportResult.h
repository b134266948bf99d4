#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

namespace rv::tools {

// The toolset that now stands for a project's toolset, and the new ID of
// each project tool that did not keep its own.
struct GroupingImportResult
{
    QString groupingId;
    QHash<QUuid, QUuid> toolIdMap;
};

}  // namespace rv::tools
