/*
 * Decides from the file name alone whether a merge file is out of date, and deletes such files
 * from one folder. The sweep lists candidates by pattern, then leaves the decision to the name
 * check, so file times play no part.
 */
#include "app/MergeTempFiles.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace rv::app {

namespace {

Q_LOGGING_CATEGORY(logStartup, "rivvel.startup")

bool hasMergeTempName(const QString &fileName)
{
    return (fileName.startsWith(QLatin1String("rivvel-merge-")) && fileName.endsWith(QLatin1String(".csv")))
        || (fileName.startsWith(QLatin1String("rivvel-template-"))
            && fileName.endsWith(QLatin1String(".svg")));
}

}  // namespace

bool isStaleMergeTempFile(const QString &fileName, const QDateTime &now, qint64 maxAgeMs)
{
    if (!hasMergeTempName(fileName))
        return false;
    const qsizetype dash = fileName.lastIndexOf(QLatin1Char('-'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dash < 0 || dash >= dot)
        return false;
    bool ok = false;
    // In "rivvel-merge-a-5000.csv" this reads 5000. An empty stamp, as in "rivvel-merge-.csv",
    // fails to parse and the file is kept.
    const qint64 stamp = fileName.mid(dash + 1, dot - dash - 1).toLongLong(&ok);
    if (!ok)
        return false;
    return now.toMSecsSinceEpoch() - stamp > maxAgeMs;
}

void sweepStaleMergeTempFiles(const QString &folder)
{
    // An empty path would make QDir use the working directory and sweep there.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // These filters ignore case, but the name check does not, so "RIVVEL-MERGE-1.CSV" is listed
    // and then kept.
    const QStringList names
        = dir.entryList({QStringLiteral("rivvel-merge-*.csv"), QStringLiteral("rivvel-template-*.svg")},
            QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &name : names) {
        if (!isStaleMergeTempFile(name, now, kMergeTempMaxAgeMs))
            continue;
        if (!QFile::remove(dir.filePath(name)))
            qCWarning(logStartup) << "Could not remove stale merge temp file:" << name;
    }
}

}  // namespace rv::app
