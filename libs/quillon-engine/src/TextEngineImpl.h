#pragma once

// The engine's state between calls, shared by its render and merge files.

#include "text_engine/CsvTable.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/TextEngine.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace text_engine {

struct TextEngine::Impl
{
    explicit Impl(std::vector<std::string> directories)
        : registry(directories)
        , font_dirs(std::move(directories))
    {
        registry.scan();
    }

    FontRegistry registry;
    std::vector<std::string> font_dirs;
    std::unique_ptr<CsvTable> csv_table;
    std::string csv_path;
    // The epoch when the time could not be read.
    std::filesystem::file_time_type csv_mtime {};
    // FNV-1a of the file's bytes at load time; "" when it did not open.
    std::string csv_digest;
};

// Whether the text may hold text elements, prefixed ones ("<svg:text>") too.
bool mayHoldText(const std::string &svg);

}  // namespace text_engine
