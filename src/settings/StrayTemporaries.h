#pragma once

#include <filesystem>

namespace rv {

// Removes what killed writers left: every file in `folder` (and, when
// `recursive`, in its subfolders) whose name has the form of a
// LockedTemporary, that belongs to this user and whose lock no live process
// holds. Other files, and temporaries still being written by this or another
// running instance, stay. Returns how many were removed.
int removeStrayTemporaries(const std::filesystem::path &folder, bool recursive = false);

// The start-up sweep: the application's data and configuration folders, the
// folder of the settings file and the folder the user last exported to.
void removeStrayTemporariesAtStartup();

}  // namespace rv
