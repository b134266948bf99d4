/*
 * Writes a byte buffer to a file in one visible step: the bytes go to a temporary file, are synced
 * and closed, and only then renamed to the final name. Failures end in fail, which throws, so
 * callers need no return code.
 */
#include "image/infill/DebugImageFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/core.hpp>

namespace tracewright::image::detail {

namespace {

// Takes the error number as an argument because clean-up calls made before the throw can overwrite
// errno.
[[noreturn]] void fail(const std::string &what, const std::string &path, int error)
{
    CV_Error(cv::Error::StsError, what + " " + path + ": " + std::strerror(error));
}

// The caller's own folder under the system's temporary folder, refused when
// someone else made it or it is not a plain folder.
std::filesystem::path privateTemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    if (base.empty())
        base = "/tmp";
    const std::filesystem::path folder = base / ("tracewright-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        fail("Could not create the folder", folder.string(), errno);
    struct stat info
    {
    };
    // An existing folder is accepted by mkdir's EEXIST, so it is checked here. lstat does not
    // follow a symlink, which then fails the directory test; mode 0755 fails too, as 0755 & 0077
    // is 0055.
    if (::lstat(folder.c_str(), &info) != 0)
        fail("Could not inspect the folder", folder.string(), errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
        fail("Refusing a temporary folder not private to this user:", folder.string(), EPERM);
    return folder;
}

bool writeAll(int fd, const std::vector<unsigned char> &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take only part of the bytes, so each turn continues after those already
        // written.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

}  // namespace

std::string write_file_replacing(
    const std::string &folder, const std::string &name, const std::vector<unsigned char> &bytes)
{
    const std::filesystem::path directory
        = folder.empty() ? privateTemporaryFolder() : std::filesystem::path(folder);
    const std::string target = (directory / name).string();
    std::string temporary = (directory / ("." + name + ".XXXXXX")).string();
    // mkstemp fills in the X's in place, so temporary holds the real name afterwards. A folder
    // named by the caller must already exist.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail("Could not write", target, errno);
    const bool written = writeAll(fd, bytes);
    // Saved before close, which may change errno.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        fail("Could not write", target, written ? errno : writeError);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        fail("Could not write", target, renameError);
    }
    return target;
}

}  // namespace tracewright::image::detail
