// Project bundles over arbitrary entries. The input is the archive's
// content, not its ZIP bytes (the ZIP reader has a target of its own): the
// text up to the first line "=== <entry name>" is "meta.json", and each such
// line starts a further entry. The archive is written, loaded, and the
// entries' bare names are extracted as snapshot files.
#include "document/ZipArchiveWriter.h"
#include "project/ProjectBundleLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>

#include <cstddef>
#include <cstdint>

namespace {

struct Entry
{
    QString name;
    QByteArray bytes;
};

QList<Entry> entriesOf(const QByteArray &input)
{
    static const QByteArray marker("=== ");
    static const QByteArray markerLine = "\n" + marker;
    QList<Entry> entries {{QStringLiteral("meta.json"), {}}};
    qsizetype at = 0;
    while (at <= input.size()) {
        if (input.mid(at, marker.size()) == marker) {
            const qsizetype lineEnd = input.indexOf('\n', at);
            const qsizetype nameEnd = lineEnd < 0 ? input.size() : lineEnd;
            const qsizetype nameStart = at + marker.size();
            entries.append({QString::fromUtf8(input.mid(nameStart, nameEnd - nameStart)), {}});
            at = nameEnd + 1;
            continue;
        }
        const qsizetype next = input.indexOf(markerLine, at);
        entries.last().bytes = input.mid(at, (next < 0 ? input.size() : next) - at);
        if (next < 0)
            break;
        at = next + 1;
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The loader's extraction folder is a QTemporaryDir.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<Entry> entries = entriesOf(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));

    QBuffer archive;
    archive.open(QIODevice::WriteOnly);
    {
        rv::document::ZipArchiveWriter writer(&archive);
        if (!writer.open())
            return 0;
        for (const Entry &entry : entries) {
            const bool added = entry.name.endsWith(u'/') ? writer.addDirectory(entry.name)
                                                         : writer.addFile(entry.name, entry.bytes);
            if (!added)
                return -1;  // a name libzip refuses: not worth keeping in the corpus
        }
        if (!writer.finalize())
            return -1;
    }
    archive.close();

    rv::project::ProjectBundleLoader loader(&archive);
    if (!loader.load())
        return 0;
    QJsonArray names;
    for (const Entry &entry : entries)
        names.append(entry.name.startsWith(QLatin1String("files/")) ? entry.name.mid(6) : entry.name);
    loader.extractSnapshotFiles(names);
    return 0;
}
