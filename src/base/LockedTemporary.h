#pragma once

#include <string>
#include <string_view>

namespace rv::base {

// A file made exclusively beside its target as "<target>.tmp-XXXXXX" (six
// unpredictable letters and digits; a target's name too long for that is cut
// so the temporary's name keeps to 255 bytes), to be written and then renamed
// over the target. Its descriptor holds an advisory lock while it is open, which tells
// a sweep of stray temporaries (another instance's too) that a live process
// still writes it; a killed writer's lock goes with it. Paths are the bytes
// the file system knows them by.
class LockedTemporary
{
public:
    // Creates the file; on failure isOpen() is false and error() holds errno.
    explicit LockedTemporary(const std::string &target);
    // Removes the file unless it was committed.
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary &) = delete;
    LockedTemporary &operator=(const LockedTemporary &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    const std::string &path() const { return m_path; }
    const std::string &target() const { return m_target; }

    // Waits for the content to reach the disk; false with error() set.
    bool syncData();
    // Whether commit() first waits for the content to reach the disk.
    enum class Sync { Data, None };
    // Syncs the content (unless told not to) and renames the file over the
    // target; false with error() set when that failed, the file then removed
    // and the target untouched.
    bool commit(Sync sync = Sync::Data);
    // Closes and removes the file.
    void discard();

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};

// Whether a file name has the form LockedTemporary gives its files.
bool isTemporaryName(std::string_view fileName);

}  // namespace rv::base
