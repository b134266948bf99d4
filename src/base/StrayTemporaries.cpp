#include "base/StrayTemporaries.h"

#include "base/LockedTemporary.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rv::base {

namespace {

// Whether nobody writes the file any more: its lock is free, or, where the
// file system has no locks, it has long been left unchanged.
bool isAbandoned(int fd, const struct stat &info, std::chrono::seconds minimumAge)
{
    // Without a minimum the lock alone decides: a fresh file's time can run
    // ahead of the clock read here, and a file server's clock may be ahead.
    const auto age = std::chrono::seconds(std::time(nullptr) - info.st_mtime);
    if (minimumAge > std::chrono::seconds(0) && age < minimumAge)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    return (errno == ENOLCK || errno == EOPNOTSUPP) && age >= kUnlockedStrayAge;
}

// Removes the file when it is ours, abandoned and still the file the name
// leads to; holding its lock while unlinking keeps a writer from taking it meanwhile.
bool removeIfAbandoned(const fs::path &path, std::chrono::seconds minimumAge)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat info
    {
    };
    struct stat byName
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()
        && isAbandoned(fd, info, minimumAge) && ::lstat(path.c_str(), &byName) == 0
        && byName.st_dev == info.st_dev && byName.st_ino == info.st_ino) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

bool isCandidate(const fs::directory_entry &entry)
{
    std::error_code ec;
    return entry.is_regular_file(ec) && !entry.is_symlink(ec)
        && isTemporaryName(entry.path().filename().native());
}

}  // namespace

int removeStrayTemporaries(const fs::path &folder, bool recursive, std::chrono::seconds minimumAge)
{
    int removed = 0;
    std::error_code ec;
    const auto visit = [&](const fs::directory_entry &entry) {
        if (isCandidate(entry) && removeIfAbandoned(entry.path(), minimumAge))
            ++removed;
    };
    if (recursive) {
        for (auto it
             = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            visit(*it);
    } else {
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            visit(*it);
    }
    return removed;
}

int removeStrayTemporariesBeside(const fs::path &target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    return removeStrayTemporaries(folder, false, kUnlockedStrayAge);
}

}  // namespace rv::base
