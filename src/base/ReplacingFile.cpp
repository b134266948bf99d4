#include "base/ReplacingFile.h"

#include "base/StrayTemporaries.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace rv::base {

std::string fileThePathLeadsTo(const std::string &path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    // A dangling link resolves to nothing: the link itself is replaced.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

namespace {

// The file to replace, its folder swept of strays first (before this write's
// own temporary exists) when it is a user's.
std::string replacedTarget(const std::string &path, ReplacingFile::Kind kind)
{
    std::string target = fileThePathLeadsTo(path);
    if (kind == ReplacingFile::Kind::UserFile)
        removeStrayTemporariesBeside(target);
    return target;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string &path, Kind kind)
    : m_kind(kind)
    , m_temporary(replacedTarget(path, kind))
{ }

bool ReplacingFile::commit()
{
    return m_temporary.commit(
        m_kind == Kind::UserFile ? LockedTemporary::Sync::Data : LockedTemporary::Sync::None);
}

}  // namespace rv::base
