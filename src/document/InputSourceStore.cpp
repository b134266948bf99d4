/*
 * Stores documents' bytes in one folder per key and remembers the SHA-1 of each effective source.
 * The methods that touch a document's files first check the key and that a root is set, then
 * derive the path from both. Writes go through a replacing save, and the digest cache is changed
 * alongside the effective file so that the two agree. Failures are reported by the return value,
 * by a log warning or by both; nothing here throws on its own account.
 */
#include "document/InputSourceStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/FileReplacing.h"
#include "document/SessionCache.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// A file that can't be opened gives nullopt, which callers can tell from an empty file's empty
// array.
std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Whole or not at all: the old file stays until the new one is complete.
bool saveAtomically(const QString &path, const QByteArray &bytes)
{
    return rv::base::writeFileReplacing(path, [&bytes] { return bytes; });
}

}  // namespace

// Only remembers the path; folders are made when something is stored or the store is cleared.
InputSourceStore::InputSourceStore(const QString &root)
    : m_root(root)
{ }

// The key becomes a single folder name below the root, so a separator or ".." would lead elsewhere
// and "." would mean the root itself. A name such as "a..b" passes.
bool InputSourceStore::isUsableKey(const QString &key)
{
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..")
        && !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'));
}

QString InputSourceStore::documentFolder(const QString &key) const
{
    return m_root + QLatin1Char('/') + key;
}

QString InputSourceStore::effectivePath(const QString &key) const
{
    return documentFolder(key) + QStringLiteral("/effective.svg");
}

QString InputSourceStore::originalFolder(const QString &key) const
{
    return documentFolder(key) + QStringLiteral("/original");
}

// Only the file name of the source survives: "/x/y/a.svg" ends up as "original/a.svg". Two sources
// with the same name under one key therefore share a path.
QString InputSourceStore::originalPath(const QString &key, const QString &sourcePath) const
{
    return originalFolder(key) + QLatin1Char('/') + QFileInfo(sourcePath).fileName();
}

QString InputSourceStore::storeOriginal(
    const QString &key, const QString &sourcePath, const QByteArray &bytes)
{
    if (!isUsableKey(key) || QFileInfo(sourcePath).fileName().isEmpty() || !hasRoot()) {
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::storeOriginal: unusable key" << key << sourcePath;
        return {};
    }
    const QString target = originalPath(key, sourcePath);
    const QFileInfo existing(target);
    // Comparing sizes first avoids reading a file that can't match. Identical bytes leave the
    // stored file untouched.
    if (existing.isFile() && existing.size() == bytes.size() && readWhole(target) == bytes)
        return target;
    if (!QDir().mkpath(originalFolder(key)) || !saveAtomically(target, bytes)) {
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::storeOriginal: failed to write" << target;
        return {};
    }
    return target;
}

bool InputSourceStore::setEffective(const QString &key, const QByteArray &bytes)
{
    if (!isUsableKey(key) || !hasRoot())
        return false;
    const QString path = effectivePath(key);
    if (!QDir().mkpath(documentFolder(key)) || !saveAtomically(path, bytes)) {
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::setEffective: failed to write" << path;
        return false;
    }
    // Reached only after a successful write. On failure the earlier digest stays, matching the
    // earlier file that is still in place.
    m_hashCache.insert(key, sha1(bytes));
    return true;
}

void InputSourceStore::clearEffective(const QString &key)
{
    if (!isUsableKey(key) || !hasRoot())
        return;
    // Dropped before the removal is tried, so if the file can't be removed the next effectiveHash
    // reads it again.
    m_hashCache.remove(key);
    const QString path = effectivePath(key);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::clearEffective: failed to remove" << path;
}

void InputSourceStore::removeDocument(const QString &key)
{
    if (!isUsableKey(key) || !hasRoot())
        return;
    m_hashCache.remove(key);
    const QString folder = documentFolder(key);
    const QFileInfo info(folder);
    // exists() follows links and is false for a dangling one; the link test makes sure that is
    // removed too.
    if ((info.exists() || info.isSymLink()) && !removeTree(folder))
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::removeDocument: failed to remove" << folder;
}

bool InputSourceStore::hasEffective(const QString &key) const
{
    return isUsableKey(key) && hasRoot() && QFileInfo::exists(effectivePath(key));
}

std::optional<QByteArray> InputSourceStore::readEffective(const QString &key) const
{
    if (!isUsableKey(key) || !hasRoot())
        return std::nullopt;
    return readWhole(effectivePath(key));
}

// The file's presence is checked before the cache, so a file that has vanished gives an empty
// result even with a digest remembered. A cached digest is returned without reading the file, so
// changes must go through setEffective to be noticed.
QByteArray InputSourceStore::effectiveHash(const QString &key)
{
    if (!hasEffective(key))
        return {};
    if (const auto cached = m_hashCache.constFind(key); cached != m_hashCache.constEnd())
        return *cached;
    const std::optional<QByteArray> bytes = readWhole(effectivePath(key));
    if (!bytes)
        return {};
    const QByteArray digest = sha1(*bytes);
    m_hashCache.insert(key, digest);
    return digest;
}

void InputSourceStore::clearAll()
{
    m_hashCache.clear();
    if (!hasRoot())
        return;
    if (QFileInfo::exists(m_root) && !removeTree(m_root))
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::clearAll: failed to clear" << m_root;
    if (!QDir().mkpath(m_root))
        qCWarning(rvsvgcore::logSvg) << "InputSourceStore::clearAll: failed to create" << m_root;
}

void InputSourceStore::clearAllExcept(const QString &key)
{
    if (!isUsableKey(key)) {
        clearAll();
        return;
    }
    // The digest is copied out because clearing the hash invalidates the iterator and the value
    // behind it.
    const auto kept = m_hashCache.constFind(key);
    const std::optional<QByteArray> keptDigest
        = kept != m_hashCache.constEnd() ? std::optional<QByteArray>(*kept) : std::nullopt;
    m_hashCache.clear();
    if (keptDigest)
        m_hashCache.insert(key, *keptDigest);
    if (!hasRoot())
        return;

    const QDir root(m_root);
    if (!root.exists()) {
        if (!QDir().mkpath(m_root))
            qCWarning(rvsvgcore::logSvg) << "InputSourceStore::clearAllExcept: failed to create" << m_root;
        return;
    }
    // Hidden and system entries are included so that dot files and broken links go as well;
    // leaving out "." and ".." keeps the loop from removing the root or its parent.
    const QFileInfoList entries
        = root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Only a real folder of this name is kept; a file or a link called the same is removed.
        if (entry.fileName() == key && entry.isDir() && !entry.isSymLink())
            continue;
        if (!removeTree(entry.absoluteFilePath()))
            qCWarning(rvsvgcore::logSvg)
                << "InputSourceStore::clearAllExcept: failed to remove" << entry.absoluteFilePath();
    }
}

}  // namespace rv::document
