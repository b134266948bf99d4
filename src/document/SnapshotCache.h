#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace rv::document {

struct PageSnapshot;

// What a merge cache file name says.
struct MergeCacheName
{
    std::int32_t row = -1;
    // -1 when the name has no flow page part.
    std::int32_t page = -1;
    QByteArray digest;
    QByteArray csvHash;
    // The name matched and its numbers fit in int32.
    bool valid = false;
};

// The folder of the page cache files, "snapshots" in the session folder,
// asked for anew in every operation.
class SnapshotCache
{
public:
    // Empty when the session has no folder; nothing is then created or removed.
    static QString storePath();

    // Empties the folder and makes it again.
    void initStore();
    // Removes the folder with its content.
    void clearStore();
    // Makes the folder when it is missing.
    void ensureStore();

    // Writes the page's cache file and parks the page; on failure the page is
    // left as it was. flowPage is the page's index within its flow document,
    // or -1. Merge-batch and flow pages are named by row, page and digests so
    // a rebuilt page can find its file again; every other page by its
    // contextId, which no other page of the process ever has (an index would
    // be taken over by another page once pages are inserted). The folder is
    // not created here.
    bool write(PageSnapshot &page, int pageIndex, int documentMode, int flowPage);
    // Reads the page back from its cache file and makes it Active; false,
    // with the state unchanged, when there is no file or it can't be used.
    bool read(PageSnapshot &page);

    // Full path of the merge-batch file of a row and digests, or empty.
    QString findMergeCache(int row, const QByteArray &contentDigest, const QByteArray &csvHash) const;
    // The same for a flow page; callers pass row 0 for rows below 1.
    QString findFlowMergeCache(
        int row, int page, const QByteArray &contentDigest, const QByteArray &csvHash) const;
    static MergeCacheName parseMergeCacheName(const QString &fileName);
    // Every "merge_r*.bin" file, parsed or not.
    void removeMergeCaches();
    // The merge files of one row, any page, any digests.
    void pruneMergeCaches(int row);

    static QString snapshotFileName(std::int32_t contextId);
    static QString mergeFileName(
        std::int32_t row, const QByteArray &contentDigest, const QByteArray &csvHash);
    static QString flowMergeFileName(
        std::int32_t row, int page, const QByteArray &contentDigest, const QByteArray &csvHash);

private:
    QString findCache(int row, int page, const QByteArray &contentDigest, const QByteArray &csvHash) const;
};

}  // namespace rv::document
