#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace rv::document {

// Private copies of the documents' bytes, a folder per document id below a
// root in the session folder: the original as opened ("original/<name>") and
// the replacement SVG a template or the user gave it ("effective.svg"), with
// the SHA-1 of each effective source cached. Keys that could reach outside
// the root are refused.
class InputSourceStore
{
public:
    explicit InputSourceStore(const QString &root);

    QString root() const { return m_root; }

    // Not empty, not "." or "..", no "/" and no backslash.
    static bool isUsableKey(const QString &key);
    QString documentFolder(const QString &key) const;
    QString effectivePath(const QString &key) const;
    QString originalFolder(const QString &key) const;
    QString originalPath(const QString &key, const QString &sourcePath) const;

    // The stored original's path; empty when nothing could be stored (an
    // earlier file of that name then stays as it was).
    QString storeOriginal(const QString &key, const QString &sourcePath, const QByteArray &bytes);
    bool setEffective(const QString &key, const QByteArray &bytes);
    void clearEffective(const QString &key);
    void removeDocument(const QString &key);
    bool hasEffective(const QString &key) const;
    std::optional<QByteArray> readEffective(const QString &key) const;
    // SHA-1 (20 bytes) of the effective source; empty when there is none.
    QByteArray effectiveHash(const QString &key);
    // Empties the store and makes the root again.
    void clearAll();
    // The same, keeping one document's folder and its digest.
    void clearAllExcept(const QString &key);

private:
    // Without a root there is nowhere to store: nothing below "/" is touched.
    bool hasRoot() const { return !m_root.isEmpty(); }

    QString m_root;
    QHash<QString, QByteArray> m_hashCache;
};

}  // namespace rv::document
