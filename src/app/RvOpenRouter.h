#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "document/OpenableType.h"

namespace rv::app {

struct RouteResult
{
    bool accepted = false;
    QStringList paths;  // the openable paths, in input order
    QList<rv::document::OpenableType> types;  // distinct types of `paths`, in order of first appearance
    QString refusalReason;
};

// Decides whether a set of dropped or opened paths may be opened as one
// request: unknown paths are left out, and a project bundle goes alone.
class RvOpenRouter
{
public:
    static RouteResult route(const QStringList &paths);
    // True when every type opens through the same bucket (e.g. text, RTF and HTML together).
    static bool sameOpenBucket(const RouteResult &result);
    // True when the types span categories (a document with an image, say).
    static bool isCrossCategory(const RouteResult &result);
};

}  // namespace rv::app
