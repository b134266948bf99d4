/*
 * Builds test data paths and reads or writes whole files, recording trouble as a non-fatal gtest
 * failure so that the calling test runs on.
 */
#include "rvtest/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace rv::test {

QString dataPath(const char *dataDir, const QString &relative)
{
    return QDir(QString::fromUtf8(dataDir)).filePath(relative);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        // The caller gets the same empty array that an empty file gives; only the recorded failure
        // tells them apart.
        return {};
    }
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

}  // namespace rv::test
