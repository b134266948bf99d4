#include "base/LockedTemporary.h"

#include "base/Utf8Boundary.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rv::base {

namespace {

constexpr std::string_view kInfix = ".tmp-";
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kRandomAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateAttempts = 100;
// The longest file name the usual file systems (ext4, btrfs, xfs) take, in bytes.
constexpr std::size_t kLongestFileName = 255;

bool isRandomCharacter(char c)
{
    return kRandomAlphabet.find(c) != std::string_view::npos;
}

// Drawn from the system's entropy source, so another user can't guess the
// name and plant a file or link there first.
std::string randomSuffix()
{
    static thread_local std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, kRandomAlphabet.size() - 1);
    std::string suffix(kRandomLength, 'x');
    for (char &c : suffix)
        c = kRandomAlphabet[pick(entropy)];
    return suffix;
}

// The name still leads to the locked file: a sweep may have removed it
// between its creation and the lock.
bool nameLeadsTo(const std::string &path, int fd)
{
    struct stat byName
    {
    };
    struct stat byDescriptor
    {
    };
    return ::stat(path.c_str(), &byName) == 0 && ::fstat(fd, &byDescriptor) == 0
        && byName.st_dev == byDescriptor.st_dev && byName.st_ino == byDescriptor.st_ino;
}

// A file system without advisory locks can't take one; the file is then
// written unlocked, and the sweep, unable to lock it either, leaves it alone.
bool lockOrGoUnlocked(int fd)
{
    return ::flock(fd, LOCK_EX) == 0 || errno == ENOLCK || errno == EOPNOTSUPP;
}

// A replaced file keeps its permissions; a new one gets what the umask
// leaves of rw-rw-rw-, as the file was created with.
void takeTargetPermissions(const std::string &target, int fd)
{
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::fchmod(fd, info.st_mode & 07777);
}

// "<target>.tmp-": a target whose name leaves no room for the tail keeps
// as much of its name as fits, cut on a UTF-8 character boundary.
std::string temporaryStem(const std::string &target)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t room = kLongestFileName - kInfix.size() - kRandomLength;
    const std::size_t nameLength = utf8Boundary(std::string_view(target).substr(nameStart), room);
    return target.substr(0, nameStart + nameLength) + std::string(kInfix);
}

}  // namespace

LockedTemporary::LockedTemporary(const std::string &target)
    : m_target(target)
{
    const std::string stem = temporaryStem(target);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string path = stem + randomSuffix();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_error = errno;
            if (m_error == EEXIST)
                continue;
            return;
        }
        if (lockOrGoUnlocked(fd) && nameLeadsTo(path, fd)) {
            takeTargetPermissions(target, fd);
            m_path = path;
            m_fd = fd;
            m_error = 0;
            return;
        }
        m_error = errno;
        ::close(fd);
    }
}

LockedTemporary::~LockedTemporary()
{
    discard();
}

bool LockedTemporary::syncData()
{
    if (m_fd < 0)
        return false;
    if (::fdatasync(m_fd) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

bool LockedTemporary::commit(Sync sync)
{
    if (m_fd < 0)
        return false;
    if (sync == Sync::Data && !syncData()) {
        discard();
        return false;
    }
    if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        discard();
        return false;
    }
    // Renamed: the lock is released only now, so no sweep saw it unheld.
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    return true;
}

void LockedTemporary::discard()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool isTemporaryName(std::string_view fileName)
{
    const std::size_t tail = kInfix.size() + kRandomLength;
    if (fileName.size() <= tail)
        return false;
    const std::string_view suffix = fileName.substr(fileName.size() - tail);
    if (suffix.substr(0, kInfix.size()) != kInfix)
        return false;
    for (const char c : suffix.substr(kInfix.size())) {
        if (!isRandomCharacter(c))
            return false;
    }
    return true;
}

}  // namespace rv::base
