#include "document/SnapshotCache.h"

#include <QDir>
#include <QFileInfo>

#include "document/SessionCache.h"
#include "gcodecore/svg/SvgLog.h"

namespace {

bool removeIfPresent(const QString &folder)
{
    const QFileInfo info(folder);
    return !(info.exists() || info.isSymLink()) || removeTree(folder);
}

}  // namespace

QString SnapshotCache::storePath()
{
    const QString session = SessionCache::currentPath();
    return session.isEmpty() ? QString() : session + QStringLiteral("/snapshots");
}

void SnapshotCache::initStore()
{
    const QString folder = storePath();
    if (folder.isEmpty())
        return;
    if (!removeIfPresent(folder))
        qCWarning(logSvg) << "SnapshotCache::initStore: failed to clear" << folder;
    if (!QDir().mkpath(folder))
        qCWarning(logSvg) << "SnapshotCache::initStore: failed to create" << folder;
}

void SnapshotCache::clearStore()
{
    const QString folder = storePath();
    if (!folder.isEmpty() && !removeIfPresent(folder))
        qCWarning(logSvg) << "SnapshotCache::clearStore: failed to remove" << folder;
}

void SnapshotCache::ensureStore()
{
    const QString folder = storePath();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        qCWarning(logSvg) << "SnapshotCache::ensureStore: failed to create" << folder;
}
