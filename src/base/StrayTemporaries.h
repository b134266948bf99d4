#pragma once

#include <chrono>
#include <filesystem>

namespace rv::base {

// Removes what killed writers left: every file in `folder` (and, when
// `recursive`, in its subfolders) whose name has the form of a
// LockedTemporary, that belongs to this user and whose lock no live process
// holds. Other files, and temporaries still being written by this or another
// running instance, stay. Returns how many were removed.
// With a minimumAge, only temporaries unchanged for that long go. A file
// system without locks can't tell a live writer: its temporaries go only once
// they are older than kUnlockedStrayAge.
int removeStrayTemporaries(const std::filesystem::path &folder, bool recursive = false,
    std::chrono::seconds minimumAge = std::chrono::seconds(0));

// Old enough that no writer still works on the file.
inline constexpr std::chrono::seconds kUnlockedStrayAge = std::chrono::minutes(10);

// The sweep a replacing write makes of its target's folder first, so strays
// in the user's own folders go too: only those unchanged for kUnlockedStrayAge.
int removeStrayTemporariesBeside(const std::filesystem::path &target);

}  // namespace rv::base
