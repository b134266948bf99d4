/*
 * Holds one process-wide callback; installing another replaces it, and marking does nothing for a
 * null object or an empty callback.
 */
#include "tools/CppOwnership.h"

#include <utility>

namespace rv::tools {

namespace {
std::function<void(QObject *)> &marker()
{
    static std::function<void(QObject *)> installed;
    return installed;
}
}  // namespace

void setCppOwnershipMarker(std::function<void(QObject *)> mark)
{
    marker() = std::move(mark);
}

void markCppOwned(QObject *object)
{
    if (object && marker())
        marker()(object);
}

}  // namespace rv::tools
