/*
 * Keeps a card's contents as one flat list of entries with full paths and renders it as an SDCACHE
 * text listing or as JSON. The tree is not stored: childrenOf() finds a folder's children by
 * comparing parent paths, and both listings recurse through it from the empty path, which is the
 * root. The serveCard() functions render a card once and install the result as script rules on a
 * simulator.
 */
#include "plottersim/SimCard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

#include "plottersim/HttpSim.h"
#include "plottersim/SerialSim.h"

namespace rv::plottersim {

namespace {

QString parentOf(const QString &path)
{
    // "jobs/a/x.gcode" gives "jobs/a", and "jobs" gives the empty root path.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString nameOf(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

void SimCard::addFolder(const QString &path)
{
    // Ends the recursion, at the root or at the first ancestor that already exists. Missing
    // ancestors are added from the top down, so a folder's entry follows its parent's.
    if (path.isEmpty() || contains(path))
        return;
    addFolder(parentOf(path));
    m_entries.append(Entry {path, true, {}, {}, {}});
}

void SimCard::addFile(const QString &path, const QString &kind, const QString &size)
{
    addFolder(parentOf(path));
    m_entries.append(Entry {path, false, kind, size, {}});
}

void SimCard::storeFile(const QString &path, const QByteArray &data)
{
    // A new file gets a size text made from its data, such as "2048 B" for 2048 bytes.
    if (!contains(path))
        addFile(path, QStringLiteral("g"), QStringLiteral("%1 B").arg(data.size()));
    for (Entry &entry : m_entries) {
        if (entry.path == path)
            entry.data = data;
    }
}

QStringList SimCard::filePaths() const
{
    QStringList paths;
    for (const Entry &entry : m_entries) {
        if (!entry.isDirectory)
            paths.append(entry.path);
    }
    return paths;
}

QByteArray SimCard::fileData(const QString &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.path == path)
            return entry.data;
    }
    return {};
}

bool SimCard::remove(const QString &path)
{
    // The added slash keeps the match to whole path parts: removing "jobs/a" takes
    // "jobs/a/x.gcode" but leaves "jobs/ab".
    const QString inside = path + u'/';
    const qsizetype removed = m_entries.removeIf(
        [&](const Entry &entry) { return entry.path == path || entry.path.startsWith(inside); });
    return removed > 0;
}

bool SimCard::contains(const QString &path) const
{
    return std::any_of(
        m_entries.cbegin(), m_entries.cend(), [&](const Entry &entry) { return entry.path == path; });
}

QList<const SimCard::Entry *> SimCard::childrenOf(const QString &folder) const
{
    // The pointers lead into m_entries, so they hold only until an entry is added or removed.
    QList<const Entry *> children;
    for (const Entry &entry : m_entries) {
        if (parentOf(entry.path) == folder)
            children.append(&entry);
    }
    return children;
}

void SimCard::appendLines(const QString &folder, int depth, QList<QByteArray> &out) const
{
    // Recursing right after a folder's own line gives the pre-order. A card with just
    // "jobs/a/x.gcode" yields "D|d|0|jobs", "D|d|1|a" and "F|g|2|x.gcode".
    for (const Entry *entry : childrenOf(folder)) {
        const QString type = entry->isDirectory ? QStringLiteral("D|d") : QStringLiteral("F|") + entry->kind;
        out.append((type + u'|' + QString::number(depth) + u'|' + nameOf(entry->path)).toUtf8());
        if (entry->isDirectory)
            appendLines(entry->path, depth + 1, out);
    }
}

QList<QByteArray> SimCard::sdCacheEntryLines() const
{
    QList<QByteArray> lines;
    appendLines(QString(), 0, lines);
    return lines;
}

QByteArray SimCard::sdCacheReply(const SdCacheFrame &frame) const
{
    const QList<QByteArray> entries = sdCacheEntryLines();
    QByteArray reply = "SDCACHE-BEGIN\n";
    for (const QByteArray &line : entries)
        reply += line + '\n';
    // A declared count replaces the number of entry lines without changing the lines, so a test
    // can announce a count that doesn't match.
    reply += "SDCACHE-END n=" + QByteArray::number(frame.declaredCount.value_or(int(entries.size())));
    // The outer test asks whether the flag is present, the inner one what it says; an unset flag
    // leaves the field out.
    if (frame.complete)
        reply += *frame.complete ? " complete=1" : " complete=0";
    reply += '\n';
    if (frame.usbOk)
        reply += "ok\n";
    return reply;
}

QByteArray SimCard::jsonListing() const
{
    // A std::function, so that the lambda can call itself by name for nested folders.
    const std::function<QJsonArray(const QString &)> level = [&](const QString &folder) {
        QJsonArray array;
        for (const Entry *entry : childrenOf(folder)) {
            QJsonObject object {{"name", nameOf(entry->path)}};
            if (entry->isDirectory) {
                object.insert("size", "-1");
                object.insert("children", level(entry->path));
            } else {
                object.insert("size", entry->size);
            }
            array.append(object);
        }
        return array;
    };
    return QJsonDocument(QJsonObject {{"files", level(QString())}}).toJson(QJsonDocument::Compact);
}

void serveCard(SerialSim &sim, const SimCard &card, SdCacheFrame frame)
{
    frame.usbOk = true;
    // Trimming drops the final newline, which would otherwise split into an empty last line.
    // lines() then ends each line with the simulator's ending as it is now, so setLineEnding() has
    // to come before this call.
    sim.script().when(QStringLiteral("^\\$SD/ListMenu$"),
        lines(card.sdCacheReply(frame).trimmed().split('\n'), sim.lineEnding()));
}

void serveCard(HttpSim &sim, const SimCard &card, const SdCacheFrame &frame)
{
    SdCacheFrame http = frame;
    http.usbOk = false;
    sim.script().when(QStringLiteral("^GET /sdmenu"), HttpReply {200, card.sdCacheReply(http)});
    sim.script().when(QStringLiteral("^GET /upload\\?path=/$"), HttpReply {200, card.jsonListing()});
}

}  // namespace rv::plottersim
