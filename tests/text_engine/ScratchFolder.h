/*
 * Creates a uniquely named folder on construction, hands out paths and written files inside it,
 * and deletes it on destruction.
 */
#pragma once

// A private temporary folder for one test, removed with everything in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "text_engine_test_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and the final name is
        // read back from it.
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "could not create a temporary folder";
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string path(std::string_view name) const { return (m_path / name).string(); }

    std::string write(std::string_view name, std::string_view bytes) const
    {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << file;
        return file;
    }

private:
    std::filesystem::path m_path;
};
