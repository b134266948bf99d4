#pragma once

#include <QByteArray>
#include <QString>

namespace rv::test {

// Path of a fixture below the test area's data/ folder.
QString dataPath(const char *dataDir, const QString &relative);

QByteArray readFileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);

}  // namespace rv::test

// Fixture below the calling test area's tests/<area>/data/ folder.
#define RV_TEST_DATA(relative) ::rv::test::dataPath(RV_TEST_DATA_DIR, relative)
