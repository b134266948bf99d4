/*
 * Turns engine warnings into a comparable, printable aggregate, so that a test can compare whole
 * lists with one EXPECT_EQ, and loads fixtures as unaltered bytes.
 */
#pragma once

// Warnings compared as {code, message} pairs, and fixture files read whole,
// for the merge tests.

#include "text_engine/RenderWarning.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

struct Warning
{
    int code;
    std::string message;
    bool operator==(const Warning &) const = default;
};

inline void PrintTo(const Warning &warning, std::ostream *out)
{
    *out << "{" << warning.code << ", \"" << warning.message << "\"}";
}

// Order and duplicates are kept, so an expected list has to match in both.
inline std::vector<Warning> plain(const std::vector<text_engine::RenderWarning> &warnings)
{
    std::vector<Warning> result;
    for (const text_engine::RenderWarning &warning : warnings)
        result.push_back({warning.code, warning.message});
    return result;
}

inline std::string readFile(const std::string &path)
{
    // Binary mode leaves line endings as they are in the file.
    std::ifstream in(path, std::ios::binary);
    // Not fatal: a file that can't be opened records a failure, and an empty string is returned.
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
