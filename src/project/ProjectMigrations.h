#pragma once

#include <QJsonObject>

namespace rv::project {

// Bring the root object of an older bundle's "meta.json" up to a later
// format; each takes the bundle's own version and returns a new root,
// leaving roots of that format or newer as they are. Formats 3 to 8 are
// subsets of 9, so their steps only raise the version; 1 and 2 (and any
// version below 3) are rewritten into the layout of 3.
QJsonObject migrateProjectToV3(const QJsonObject &root, int version);
QJsonObject migrateProjectToV4(const QJsonObject &root, int version);
QJsonObject migrateProjectToV5(const QJsonObject &root, int version);
QJsonObject migrateProjectToV6(const QJsonObject &root, int version);
QJsonObject migrateProjectToV7(const QJsonObject &root, int version);
QJsonObject migrateProjectToV8(const QJsonObject &root, int version);
QJsonObject migrateProjectToV9(const QJsonObject &root, int version);

}  // namespace rv::project
