#pragma once

#include <QString>

#include <optional>
#include <string>

namespace rv::base {

// The bytes the file system knows `path` by, for code that opens files
// without Qt. Nothing when the text can't name a file exactly: it holds a NUL
// or a character the file-system encoding can't carry (a lone surrogate), or
// the replacement character that a lossy decoding of a name left in place of
// bytes it couldn't read; the encoded name would lead to another file.
std::optional<std::string> nativePath(const QString &path);

// "Could not write <path>: the name can't be represented in the file system's encoding".
QString unrepresentableNameMessage(const QString &path);

}  // namespace rv::base
