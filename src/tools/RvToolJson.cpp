#include "tools/RvTool.h"

// The tool file format (writer, reader and its migrations) is not built yet:
// until it is, a tool has no JSON form and rejects every object.
QJsonObject RvTool::toJson() const
{
    return {};
}

bool RvTool::fromJson(const QJsonObject &)
{
    return false;
}
