#include "gcode/GCodeOutputFiles.h"

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameBytes = 200;

bool isReplacedInName(unsigned char c)
{
    switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

// The longest prefix of at most `limit` bytes that does not end inside a
// UTF-8 character (continuation bytes are 10xxxxxx).
std::size_t utf8Boundary(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// Where a temporary for `target` may be created exclusively under an unpredictable name.
std::string temporaryTemplate(const fs::path &target)
{
    return target.string() + ".tmp-XXXXXX";
}

// The replaced file keeps its permissions; a new one gets the usual rw-r--r--.
void copyTargetPermissions(const fs::path &target, const fs::path &temporary)
{
    std::error_code ec;
    const fs::file_status targetStatus = fs::status(target, ec);
    const fs::perms perms = fs::is_regular_file(targetStatus)
        ? targetStatus.permissions()
        : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(temporary, perms, ec);
}

}  // namespace

GCodeOutputFiles::GCodeOutputFiles(WarningSink warn)
    : m_warn(std::move(warn))
{ }

GCodeOutputFiles::~GCodeOutputFiles()
{
    discardAll();
}

bool GCodeOutputFiles::openMain(const std::string &path)
{
    discard(m_main);
    m_main = openStream(path);
    return m_main.stream.is_open();
}

void GCodeOutputFiles::write(std::string_view text, const std::vector<std::string> &keys)
{
    if (m_main.stream.is_open()) {
        m_main.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_main.stream.flush();
    }
    if (!splitMode)
        return;
    for (const std::string &key : keys) {
        if (!openSplitFile(key))
            continue;
        std::ofstream &stream = m_splitFiles.at(key).stream;
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.flush();
    }
}

bool GCodeOutputFiles::commitAll()
{
    bool allCommitted = commit(m_main);
    for (auto &[key, file] : m_splitFiles)
        allCommitted = commit(file) && allCommitted;
    forgetSplitFiles();
    return allCommitted;
}

void GCodeOutputFiles::discardAll()
{
    discard(m_main);
    for (auto &[key, file] : m_splitFiles)
        discard(file);
    forgetSplitFiles();
}

std::string GCodeOutputFiles::sanitizeFileName(std::string_view key)
{
    std::string name(key);
    for (char &c : name) {
        if (isReplacedInName(static_cast<unsigned char>(c)))
            c = '_';
    }
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos)
        return "Tool";
    const std::size_t last = name.find_last_not_of(". ");
    name = name.substr(first, last - first + 1);
    name.resize(utf8Boundary(name, kMaxNameBytes));
    return name;
}

GCodeOutputFiles::OutputFile GCodeOutputFiles::openStream(const fs::path &target)
{
    OutputFile file;
    try {
        const fs::path folder = target.parent_path();
        if (!folder.empty()) {
            const fs::file_type type = fs::status(folder).type();
            if (type == fs::file_type::none || type == fs::file_type::not_found)
                fs::create_directories(folder);
        }
    } catch (const fs::filesystem_error &error) {
        m_warn(std::string("Filesystem error: ") + error.what());
        return file;
    }
    std::string name = temporaryTemplate(target);
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        return file;
    ::close(descriptor);
    file.target = target;
    file.temporary = name;
    copyTargetPermissions(target, file.temporary);
    file.stream.open(file.temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.stream.is_open())
        discard(file);
    return file;
}

bool GCodeOutputFiles::openSplitFile(const std::string &key)
{
    if (m_fileNames.contains(key))
        return true;
    const std::string baseName = std::to_string(m_nextNumber) + "-" + sanitizeFileName(key);
    OutputFile file = openStream(fs::path(splitFolder) / (baseName + ".gcode"));
    if (!file.stream.is_open())
        return false;
    if (!savedHeader.empty()) {
        file.stream << savedHeader;
        file.stream.flush();
    }
    m_splitFiles.emplace(key, std::move(file));
    m_fileNames.emplace(key, baseName);
    ++m_nextNumber;
    return true;
}

bool GCodeOutputFiles::commit(OutputFile &file)
{
    if (file.temporary.empty())
        return true;
    file.stream.close();
    if (file.stream.fail()) {
        m_warn("Could not write " + file.target.string());
        discard(file);
        return false;
    }
    std::error_code ec;
    fs::rename(file.temporary, file.target, ec);
    if (ec) {
        m_warn("Could not replace " + file.target.string() + ": " + ec.message());
        discard(file);
        return false;
    }
    file.temporary.clear();
    file.target.clear();
    return true;
}

void GCodeOutputFiles::discard(OutputFile &file)
{
    if (file.stream.is_open())
        file.stream.close();
    file.stream.clear();
    if (!file.temporary.empty()) {
        std::error_code ec;
        fs::remove(file.temporary, ec);
    }
    file.temporary.clear();
    file.target.clear();
}

void GCodeOutputFiles::forgetSplitFiles()
{
    m_splitFiles.clear();
    m_fileNames.clear();
    m_nextNumber = 1;
}
