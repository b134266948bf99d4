#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rv::project {

// How the documents of a project are opened again.
enum class RestoreRoute {
    None = 0,
    // A merge batch saved with its merge data: the template page and the CSV rows.
    MergeBatch = 1,
    FlowMerge = 2,
    FileBatch = 3,
    SingleDocument = 4,
};

// Which documents an apply opens, decided before anything changes.
struct ProjectOpenPlan
{
    RestoreRoute route = RestoreRoute::None;
    // Files that will be opened, in order, with the snapshot index of each.
    QStringList paths;
    QList<int> indices;
    // Files that can't be opened and have no saved template to stand in.
    QStringList missing;
    // False for a project that only imports settings.
    bool needsOpen = false;
    // The snapshot the single-document routes place.
    int activeIndex = 0;
};

}  // namespace rv::project
