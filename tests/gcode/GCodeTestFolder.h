/*
 * Gives each test its own folder on disk, with helpers to write, read and list plain files by
 * path.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rv::test {

// A fresh folder per test below the isolated temporary folder.
inline std::filesystem::path freshTestFolder()
{
    // Null outside a running test, so call this only from a test or its fixture.
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gcode-tests"
        / (std::string(info->test_suite_name()) + "." + info->name());
    // Clears what an earlier run left; a second call in the same test also wipes the first call's
    // files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string readText(const std::filesystem::path &path)
{
    // Binary mode keeps line ends byte for byte; a file that can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names of the entries of a folder, sorted.
inline std::vector<std::string> folderEntries(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace rv::test
