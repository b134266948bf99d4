// The two card listing formats of the controller: the SDCACHE text listing
// ("$SD/ListMenu" over USB, "/sdmenu" over HTTP) and the older JSON listing.
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include "plotter/SdFilesModel.h"

namespace rv::plotter {

namespace {

// A single UTF-16 unit, which is why mid(1) removes the whole mark.
const QChar CompletionMark(0x2713);
const QString SdCacheBegin = QStringLiteral("SDCACHE-BEGIN");
const QString SdCacheEnd = QStringLiteral("SDCACHE-END");
// Deeper than a FAT card's 255-character paths allow. Bounds what a garbled
// listing costs: every path repeats all the folder names above it.
constexpr int MaxCardDepth = 128;

// Built on the first call and shared afterwards.
const QStringList &hiddenRootNames()
{
    static const QStringList names {
        QStringLiteral("System Volume Information"), QStringLiteral("$RECYCLE.BIN")};
    return names;
}

// Looser than the parser: "F|x" passes here, though parseSdCacheListing drops it for want of three
// bars. The size test comes first because it guards line[1].
bool isEntryLineStart(const QString &line)
{
    return line.size() >= 2 && (line[0] == u'D' || line[0] == u'F') && line[1] == u'|';
}

// Completion mark on a file name: the display name and whether it was there.
std::pair<QString, bool> withoutCompletionMark(const QString &name)
{
    if (name.startsWith(CompletionMark))
        return {name.mid(1), true};
    return {name, false};
}

// Lines may end in LF, CR LF or a lone CR: a CR never belongs to a name.
QStringList listingLines(const QByteArray &body)
{
    // CR LF matches as one break, so it adds no empty line between rows. A body that ends in a
    // break still yields a final empty string, which both callers pass over.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n?|\\n"));
    return QString::fromUtf8(body).split(lineEnd);
}

}  // namespace

QString sdFilesModel::joinPath(const QString &folder, const QString &name)
{
    // Without the empty test a root entry would become "/a.nc" and no longer equal the "a.nc" that
    // the text parser builds.
    return folder.isEmpty() ? name : folder + u'/' + name;
}

QString sdFilesModel::parentPath(const QString &path)
{
    // "a/b/c.nc" gives "a/b"; "c.nc" has no slash and gives the empty root path.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// Dot names are hidden at every depth, the system folders only at the root: "$recycle.bin" is
// hidden at depth 0 and shown at depth 1.
bool sdFilesModel::isHiddenEntryName(const QString &name, int depth)
{
    if (name.startsWith(u'.'))
        return true;
    if (depth != 0)
        return false;
    for (const QString &hidden : hiddenRootNames()) {
        if (name.compare(hidden, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Reads rows of the form type|field|level|name in one pass. folderStack holds the raw names of the
// folders above the current row, so a folder "art" at level 0, a folder "b" at level 1 and a file
// "c.nc" at level 2 give "art/b/c.nc". This works only while each folder's row comes before its
// contents.
SdFileEntryList sdFilesModel::parseSdCacheListing(const QByteArray &body)
{
    SdFileEntryList entries;
    QStringList folderStack;
    std::optional<int> skipDepth;
    const QStringList lines = listingLines(body);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || (line[0] != u'D' && line[0] != u'F'))
            continue;
        const qsizetype bar1 = line.indexOf(u'|');
        // A missing bar passes -1 on to the next search, so the one test on bar3 covers all three.
        const qsizetype bar2 = bar1 < 0 ? -1 : line.indexOf(u'|', bar1 + 1);
        const qsizetype bar3 = bar2 < 0 ? -1 : line.indexOf(u'|', bar2 + 1);
        if (bar3 < 0)
            continue;
        const bool isDirectory = line[0] == u'D';
        // A file row counts only if its second field begins with a lowercase g; folder rows are
        // exempt.
        if (!isDirectory && !line.mid(bar1 + 1, bar2 - bar1 - 1).startsWith(u'g'))
            continue;
        bool depthOk = false;
        int depth = line.mid(bar2 + 1, bar3 - bar2 - 1).toInt(&depthOk, 10);
        // An unreadable level puts the entry at the root instead of dropping it.
        if (!depthOk)
            depth = 0;
        // A negative level has no place in the tree, nor one no card can hold.
        if (depth < 0 || depth > MaxCardDepth)
            continue;
        // Takes everything after the third bar, so a name may itself contain bars.
        const QString rawName = line.mid(bar3 + 1);
        if (rawName.isEmpty())
            continue;
        // Drops what lies under a hidden entry. After one at level 1, rows at level 2 or deeper
        // are skipped until a row at level 1 or 0 is kept, which resets skipDepth.
        if (skipDepth && depth > *skipDepth)
            continue;
        if (isHiddenEntryName(rawName, depth)) {
            skipDepth = depth;
            continue;
        }
        // Leaves only the folders above this row: with "art" and "b" stacked, a row at level 1
        // removes "b". A level beyond the stack removes nothing, so the entry joins the deepest
        // folder known.
        while (folderStack.size() > depth)
            folderStack.removeLast();

        SdFileEntry entry;
        const auto [displayName, completed]
            = isDirectory ? std::pair {rawName, false} : withoutCompletionMark(rawName);
        entry.name = displayName;
        entry.completed = completed;
        for (const QString &folder : std::as_const(folderStack))
            entry.fullPath += folder + u'/';
        entry.fullPath += rawName;
        entry.isDirectory = isDirectory;
        entry.depth = depth;
        entries.append(entry);
        if (isDirectory)
            folderStack.append(rawName);
        skipDepth.reset();
    }
    return entries;
}

// Checks the frame, not the rows. Whitespace may precede the header, and the terminator may stand
// anywhere, so a reply cut off before it fails. The error text is cleared on success.
bool sdFilesModel::validateSdCacheReply(const QByteArray &body, QString &error)
{
    const QString text = QString::fromUtf8(body);
    if (!text.trimmed().startsWith(SdCacheBegin)) {
        error = QStringLiteral("missing sdcache header");
        return false;
    }
    if (!text.contains(SdCacheEnd)) {
        error = QStringLiteral("missing sdcache terminator");
        return false;
    }
    error = QString();
    return true;
}

// Only "complete=0" gives false; a missing flag or another character after the equals sign means
// complete.
bool sdFilesModel::sdCacheListingComplete(const QByteArray &body)
{
    static const QString key = QStringLiteral("complete=");
    const QString text = QString::fromUtf8(body);
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return true;
    const qsizetype flag = at + key.size();
    // The size test guards the read when the text stops right after the equals sign.
    return flag >= text.size() || text[flag] != u'0';
}

int sdFilesModel::sdCacheDeclaredCount(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const qsizetype end = text.indexOf(SdCacheEnd);
    if (end < 0)
        return -1;
    // Searching from the terminator keeps an "n=" in an earlier file name from being taken for the
    // count.
    const qsizetype key = text.indexOf(QStringLiteral("n="), end);
    if (key < 0)
        return -1;
    qsizetype last = key + 2;
    while (last < text.size() && text[last].isDigit())
        ++last;
    bool ok = false;
    const int count = text.mid(key + 2, last - key - 2).toInt(&ok, 10);
    // "n=12" gives 12. With no digits, or a number too large for int, toInt fails and the result
    // is -1, the same as for no count.
    return ok ? count : -1;
}

// Counts rows before any filtering, so the total can exceed the number of entries parsed when
// hidden or malformed rows are present.
int sdFilesModel::countSdCacheEntryLines(const QByteArray &body)
{
    int count = 0;
    const QStringList lines = listingLines(body);
    for (const QString &line : lines) {
        if (isEntryLineStart(line.trimmed()))
            ++count;
    }
    return count;
}

// Malformed JSON, a top level that is not an object and a missing "files" array all give an empty
// list, just as an empty card does.
SdFileEntryList sdFilesModel::parseJsonFileList(const QByteArray &body)
{
    SdFileEntryList entries;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return entries;
    appendJsonEntries(document.object().value(QStringLiteral("files")).toArray(), QString(), 0, entries);
    return entries;
}

// Appends each folder before recursing into its children, which gives the same parent-first order
// as the text listing.
void sdFilesModel::appendJsonEntries(
    const QJsonArray &array, const QString &parentPath, int depth, SdFileEntryList &out)
{
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        // Skipping a hidden folder here also skips its children, since the recursion is never
        // reached.
        if (name.isEmpty() || isHiddenEntryName(name, depth))
            continue;
        const QString size = object.value(QStringLiteral("size")).toString();
        const bool hasChildren = object.contains(QStringLiteral("children"));
        SdFileEntry entry;
        entry.depth = depth;
        entry.fullPath = joinPath(parentPath, name);
        // Either sign is enough: a folder of size "-1" without children is still listed, as an
        // empty one.
        if (size == QStringLiteral("-1") || hasChildren) {
            entry.name = name;
            entry.isDirectory = true;
            out.append(entry);
            if (hasChildren)
                appendJsonEntries(
                    object.value(QStringLiteral("children")).toArray(), entry.fullPath, depth + 1, out);
            continue;
        }
        const auto [displayName, completed] = withoutCompletionMark(name);
        // The suffix test is case-sensitive and applies to files only; folders were handled above.
        if (!displayName.endsWith(QStringLiteral(".gcode")) && !displayName.endsWith(QStringLiteral(".nc")))
            continue;
        entry.name = displayName;
        entry.completed = completed;
        entry.size = size;
        out.append(entry);
    }
}

}  // namespace rv::plotter
