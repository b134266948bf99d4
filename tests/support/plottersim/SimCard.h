#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rv::plottersim {

class SerialSim;
class HttpSim;

// How the controller frames an SDCACHE listing: the declared count (the true
// one unless set), the completeness flag (left out when unset), and whether
// the USB acknowledgement "ok" follows.
struct SdCacheFrame
{
    std::optional<int> declaredCount;
    std::optional<bool> complete = true;
    bool usbOk = false;
};

// A virtual SD card: folders and files by card path ("jobs/a/x.gcode"), kept
// in the order they were added. Names are stored raw, "✓" marks included, and
// hidden names (".trash", "System Volume Information") are listed like any
// other: hiding them is the reader's job, as with the real controller.
class SimCard
{
public:
    // Parents are created as needed.
    void addFolder(const QString &path);
    // kind is the SDCACHE kind field ("g" for G-code); size is the JSON size text.
    void addFile(const QString &path, const QString &kind = QStringLiteral("g"),
        const QString &size = QStringLiteral("1.0 KB"));
    // Removes a file, or a folder with everything in it. False when absent.
    bool remove(const QString &path);
    bool contains(const QString &path) const;
    // A file's bytes: stored (replacing a file of that path) and read back;
    // an absent file reads as empty.
    void storeFile(const QString &path, const QByteArray &data);
    QByteArray fileData(const QString &path) const;
    // Every file's card path, in the order they were added.
    QStringList filePaths() const;

    // Entry lines in pre-order: "D|d|<depth>|<name>" and "F|<kind>|<depth>|<name>".
    QList<QByteArray> sdCacheEntryLines() const;
    // The whole reply to "$SD/ListMenu" (with usbOk) or GET "/sdmenu".
    QByteArray sdCacheReply(const SdCacheFrame &frame = {}) const;
    // The reply to GET "/upload?path=%2F": {"files":[…]} with folders as
    // size "-1" and their "children".
    QByteArray jsonListing() const;

private:
    struct Entry
    {
        QString path;
        bool isDirectory = false;
        QString kind;
        QString size;
        QByteArray data;
    };
    QList<const Entry *> childrenOf(const QString &folder) const;
    void appendLines(const QString &folder, int depth, QList<QByteArray> &out) const;

    QList<Entry> m_entries;
};

// Makes the simulator answer card listings with the card as it is now (call
// again after changing the card: the newest rule wins).
// Serial: "$SD/ListMenu" gets the SDCACHE reply, line by line, then "ok".
void serveCard(SerialSim &sim, const SimCard &card, SdCacheFrame frame = {});
// HTTP: GET "/sdmenu" gets the SDCACHE body, GET "/upload?path=/" the JSON one.
void serveCard(HttpSim &sim, const SimCard &card, const SdCacheFrame &frame = {});

}  // namespace rv::plottersim
