// The engine's CSV table cache and the CSV check the caller shows rows with.

#include "MergeField.h"
#include "text_engine/TextEngine.h"

#include "TextEngineImpl.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace text_engine {
namespace {

// Eight lower-case hex digits of the 32-bit FNV-1a hash of the file's bytes;
// "" when the file does not open, or is too large for a table (it is never
// merged, and reading it all would only cost time).
std::string fileDigest(const std::string &path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<std::uintmax_t>(kCsvFileByteLimit))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::uint32_t hash = 2166136261u;
    std::array<char, 64 * 1024> chunk;
    while (in) {
        in.read(chunk.data(), chunk.size());
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(chunk[static_cast<std::size_t>(i)]);
            hash *= 16777619u;
        }
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

}  // namespace

const CsvTable *TextEngine::csvTable(const std::string &path)
{
    Impl &d = *impl_;
    if (path.empty()) {
        d.csv_table.reset();
        d.csv_path.clear();
        return nullptr;
    }
    std::error_code error;
    // Read before loading: a write in between then shows as a change next time.
    std::filesystem::file_time_type mtime = std::filesystem::last_write_time(path, error);
    if (!error && d.csv_table && path == d.csv_path && mtime == d.csv_mtime)
        return d.csv_table.get();
    if (error)
        mtime = {};

    d.csv_table = std::make_unique<CsvTable>(path);
    d.csv_path = path;
    d.csv_mtime = mtime;
    d.csv_digest = fileDigest(path);
    return d.csv_table.get();
}

CsvPreflight TextEngine::csvPreflight(
    const std::string &csvPath, std::int32_t firstRow, std::int32_t lastRow, std::int32_t contextRows)
{
    CsvPreflight result;
    const CsvTable *table = csvTable(csvPath);
    if (!table) {
        result.problem = "No CSV path provided";
        return result;
    }
    if (!table->isValid()) {
        result.problem = table->problem();
        return result;
    }
    result.valid = true;
    result.rowCount = table->rowCount();
    result.header = table->header();

    // In 64 bits: a caller's extreme numbers must not wrap.
    const std::int64_t from = std::max<std::int64_t>(1, std::int64_t {firstRow} - contextRows);
    const std::int64_t to = std::min<std::int64_t>(result.rowCount, std::int64_t {lastRow} + contextRows);
    if (from <= to)
        result.firstRow = static_cast<std::int32_t>(from);
    for (std::int64_t n = from; n <= to; ++n) {
        const std::map<std::string, std::string> cells = table->row(static_cast<int>(n));
        std::vector<std::string> &out = result.rows.emplace_back();
        // Rows are keyed by the folded column name, as the merge reads them.
        for (const std::string &column : result.header) {
            const auto cell = cells.find(trimLower(column));
            out.push_back(cell == cells.end() ? std::string() : cell->second);
        }
    }
    return result;
}

}  // namespace text_engine
