#pragma once

#include "base/LockedTemporary.h"

#include <optional>
#include <string>

namespace rv::base {

// The file a replacing write of `path` replaces: a link is followed, so the
// file it leads to is replaced and the link stays; a dangling link is itself
// replaced.
std::string fileThePathLeadsTo(const std::string &path);

// The replacing write itself, below Qt: a LockedTemporary beside the file
// `path` leads to (a link is followed, so the file it leads to is replaced
// and the link stays), which commit() syncs and renames over it. The
// application writes through FileReplacer (base/FileReplacing.h), which adds
// a QIODevice and the user's error texts on top; Qt-free libraries write
// to fd() themselves. Unless committed, the temporary goes with the object.
class ReplacingFile
{
public:
    // What the file is to the user. A user's file reaches the disk before it
    // replaces the target, and its folder is first swept of the temporaries
    // killed saves left. A file private to this run (a page parked in the
    // session cache, a project's entry unpacked into a temporary folder) is
    // worthless after a crash and its folder goes with the run: it skips both,
    // which a folder of thousands of them would pay for on every write.
    enum class Kind { UserFile, PrivateToThisRun };

    // `path` in the bytes the file system knows it by.
    explicit ReplacingFile(const std::string &path, Kind kind = Kind::UserFile);

    // False when the temporary couldn't be made; error() holds errno.
    bool isOpen() const { return m_temporary.isOpen(); }
    int fd() const { return m_temporary.fd(); }
    int error() const { return m_temporary.error(); }
    const std::string &temporaryPath() const { return m_temporary.path(); }

    // Puts the written temporary in place; false with error() set when that
    // failed, the target then as it was.
    bool commit();
    void discard() { m_temporary.discard(); }

private:
    Kind m_kind;
    LockedTemporary m_temporary;
};

}  // namespace rv::base
