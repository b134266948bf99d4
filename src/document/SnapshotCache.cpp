/*
 * Parks page content in cache files, loads it back, and finds merge results again by the identity
 * spelled in their file names. Each operation derives the folder from the session's current path,
 * so a change of session takes effect at once. write picks a name, encodes the page and only then
 * frees its memory; read decodes the file whose path write left in the page. Lookup and pruning
 * work backwards from a folder listing through parseMergeCacheName, so the name builders, the row
 * filter and the pattern there must change together.
 */
#include "document/SnapshotCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "document/DocumentKinds.h"
#include "document/PageSnapshot.h"
#include "document/PageSnapshotCodec.h"
#include "document/SessionCache.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

// A folder that isn't there counts as removed, so false means that removeTree failed. exists()
// follows links and is false for a dangling one; without the isSymLink test such a link would stay
// while success was reported.
bool removeIfPresent(const QString &folder)
{
    const QFileInfo info(folder);
    return !(info.exists() || info.isSymLink()) || removeTree(folder);
}

// The row must be followed by an underscore, so row 1 never lists row 12.
QStringList rowFilter(int row)
{
    return {QStringLiteral("merge_r%1_*.bin").arg(row)};
}

QStringList storeFiles(const QString &folder, const QStringList &filter)
{
    // QDir takes an empty path as the current directory, so without this exit the listing would
    // show files of the working directory.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(filter, QDir::Files);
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
        qCWarning(rvsvgcore::logSvg) << "SnapshotCache::initStore: failed to clear" << folder;
    // Still tried when clearing failed: mkpath succeeds on an existing folder, so the store stays
    // usable, with old files in it.
    if (!QDir().mkpath(folder))
        qCWarning(rvsvgcore::logSvg) << "SnapshotCache::initStore: failed to create" << folder;
}

void SnapshotCache::clearStore()
{
    const QString folder = storePath();
    if (!folder.isEmpty() && !removeIfPresent(folder))
        qCWarning(rvsvgcore::logSvg) << "SnapshotCache::clearStore: failed to remove" << folder;
}

void SnapshotCache::ensureStore()
{
    const QString folder = storePath();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        qCWarning(rvsvgcore::logSvg) << "SnapshotCache::ensureStore: failed to create" << folder;
}

QString SnapshotCache::snapshotFileName(std::int32_t contextId)
{
    return QStringLiteral("snapshot_%1.bin").arg(contextId);
}

QString SnapshotCache::mergeFileName(
    std::int32_t row, const QByteArray &contentDigest, const QByteArray &csvHash)
{
    // The three-argument form fills all places in one pass, so a percent sign inside a digest is
    // never taken for a place marker. Row 3 with digest "ab" and CSV hash "cd" gives
    // merge_r3_ab_cd.bin.
    return QStringLiteral("merge_r%1_%2_%3.bin")
        .arg(QString::number(row), QString::fromUtf8(contentDigest), QString::fromUtf8(csvHash));
}

QString SnapshotCache::flowMergeFileName(
    std::int32_t row, int page, const QByteArray &contentDigest, const QByteArray &csvHash)
{
    return QStringLiteral("merge_r%1_p%2_%3_%4.bin")
        .arg(QString::number(row), QString::number(page), QString::fromUtf8(contentDigest),
            QString::fromUtf8(csvHash));
}

bool SnapshotCache::write(PageSnapshot &page, int pageIndex, int documentMode, int flowPage)
{
    // Pages are named by identity, not by position; the index stays in the
    // signature for the callers that park by position.
    Q_UNUSED(pageIndex);
    const QString folder = storePath();
    if (folder.isEmpty())
        return false;
    QString name;
    // A flow page takes this name in every document mode. Its row is raised to 0 because the
    // parser accepts digits only: a name with "r-1" could never be found again.
    if (flowPage >= 0)
        name
            = flowMergeFileName(std::max(page.mergeRowNumber, 0), flowPage, page.contentDigest, page.csvHash);
    else if (documentMode != DocumentKinds::MergeBatch || page.mergeRowNumber < 0)
        name = snapshotFileName(page.contextId);
    else
        name = mergeFileName(page.mergeRowNumber, page.contentDigest, page.csvHash);
    const QString path = folder + QLatin1Char('/') + name;
    // Encoding has to come before releaseLoadedContent, which drops the content being written.
    if (!PageSnapshotCodec::write(page, path))
        return false;
    page.cacheFilePath = path;
    page.state = PageSnapshot::Parked;
    page.changed = false;
    page.releaseLoadedContent();
    return true;
}

bool SnapshotCache::read(PageSnapshot &page)
{
    if (page.cacheFilePath.isEmpty() || !QFileInfo(page.cacheFilePath).isFile())
        return false;
    if (!PageSnapshotCodec::read(page, page.cacheFilePath))
        return false;
    page.state = PageSnapshot::Active;
    return true;
}

QString SnapshotCache::findMergeCache(
    int row, const QByteArray &contentDigest, const QByteArray &csvHash) const
{
    // -1 is what the parser leaves for a name without a page part, so this search never returns a
    // flow page's file, even with equal digests.
    return findCache(row, -1, contentDigest, csvHash);
}

QString SnapshotCache::findFlowMergeCache(
    int row, int page, const QByteArray &contentDigest, const QByteArray &csvHash) const
{
    return findCache(row, page, contentDigest, csvHash);
}

QString SnapshotCache::findCache(
    int row, int page, const QByteArray &contentDigest, const QByteArray &csvHash) const
{
    const QString folder = storePath();
    // The filter only narrows the listing: for row 1 it also lets merge_r1_p2_ab_cd.bin through.
    // The parsed fields decide.
    for (const QString &file : storeFiles(folder, rowFilter(row))) {
        const MergeCacheName name = parseMergeCacheName(file);
        if (name.valid && name.row == row && name.page == page && name.digest == contentDigest
            && name.csvHash == csvHash)
            return folder + QLatin1Char('/') + file;
    }
    return {};
}

MergeCacheName SnapshotCache::parseMergeCacheName(const QString &fileName)
{
    // The digest must have at least one character and no underscore; the CSV hash may be empty. So
    // merge_r3_p2_ab_.bin reads as row 3, page 2, digest "ab" and no hash.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^merge_r(\d+)(?:_p(\d+))?_([^_]+)_([^_]*)\.bin$)"));
    MergeCacheName name;
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return name;
    bool ok = false;
    const int row = match.captured(1).toInt(&ok);
    // The pattern allows more digits than an int can hold, so a row such as 99999999999 matches
    // but fails here and the name stays invalid.
    if (!ok) {
        name.row = 0;
        return name;
    }
    name.row = row;
    if (match.hasCaptured(2)) {
        const int page = match.captured(2).toInt(&ok);
        // The row is already filled in while valid is still false, so callers must test valid
        // before they use any field.
        if (!ok)
            return name;
        name.page = page;
    }
    name.digest = match.captured(3).toUtf8();
    name.csvHash = match.captured(4).toUtf8();
    name.valid = true;
    return name;
}

void SnapshotCache::removeMergeCaches()
{
    const QString folder = storePath();
    for (const QString &file : storeFiles(folder, {QStringLiteral("merge_r*.bin")}))
        QFile::remove(folder + QLatin1Char('/') + file);
}

void SnapshotCache::pruneMergeCaches(int row)
{
    const QString folder = storePath();
    for (const QString &file : storeFiles(folder, rowFilter(row))) {
        const MergeCacheName name = parseMergeCacheName(file);
        // A file such as merge_r1_x.bin passes the filter but doesn't parse, so it is kept here;
        // removeMergeCaches would delete it.
        if (name.valid && name.row == row)
            QFile::remove(folder + QLatin1Char('/') + file);
    }
}

}  // namespace rv::document
