/*
 * Encodes a path with Qt's file-name encoding and returns the bytes only when decoding them gives
 * back the same text, so a lossy conversion yields nothing instead of a different name.
 */
#include "base/NativePath.h"

#include <QFile>

namespace rv::base {

std::optional<std::string> nativePath(const QString &path)
{
    if (path.contains(QChar(0)) || path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    if (QFile::decodeName(encoded) != path)
        return std::nullopt;
    return encoded.toStdString();
}

QString unrepresentableNameMessage(const QString &path)
{
    return QStringLiteral("Could not write %1: the name can't be represented in the file system's encoding")
        .arg(path);
}

}  // namespace rv::base
