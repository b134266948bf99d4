/*
 * Writes a run's G-code into temporaries beside their targets and moves these over the targets
 * only in commitAll. openMain starts a run and clears the recorded failure; write then feeds the
 * main stream and, in split mode, opens a key's file the first time that key turns up. The first
 * failure stays in m_failure and stops the run: later writes return at once and commitAll
 * discards. earlierSplitFiles and replacedSplitFilesOfOthers work from the names and targets of
 * the open files, so they must be asked before commitAll or discardAll clears those.
 */
#include "gcode/GCodeOutputFiles.h"

#include "base/ReplacingFile.h"
#include "base/StrayTemporaries.h"
#include "base/Utf8Boundary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace rv::gcode {

namespace fs = std::filesystem;

namespace {

// Limits the cleaned key alone; the number, the dash and ".gcode" are added to it. That leaves
// room below the 255 bytes common file systems allow for a name.
constexpr std::size_t kMaxNameBytes = 200;

// How much a file grows before the kernel is asked to start writing it out.
constexpr std::uint64_t kWritebackStep = 32ull << 20;

// Takes an unsigned char on purpose: the bytes of a UTF-8 character are 0x80 and up and must be
// kept, but as negative chars they would pass the test for less than 0x20.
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

// An error of 0 means the failed call left no code, and strerror would then describe a success.
std::string reasonOf(int error, const char *fallback)
{
    return error != 0 ? std::strerror(error) : fallback;
}

// The number of a split file's name, "<number>-<key>.gcode"; none for any other name.
std::optional<unsigned long> splitFileNumber(const std::string &name)
{
    const std::size_t dash = name.find('-');
    constexpr std::string_view kExtension = ".gcode";
    // At most nine digits may stand before the dash, so stoul can't overflow even a 32-bit
    // unsigned long. The size test wants at least one character of key: "3-.gcode" is refused,
    // "3-R.gcode" passes.
    if (dash == 0 || dash == std::string::npos || dash > 9 || name.size() <= dash + 1 + kExtension.size()
        || !name.ends_with(kExtension))
        return std::nullopt;
    // stoul would also accept leading spaces or a sign, so the digits are checked first.
    if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dash),
            [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(name.substr(0, dash));
}

// The program a header names on its second line; none when the text doesn't start with one.
std::optional<std::string> programNamed(std::string_view text)
{
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos)
        return std::nullopt;
    // The second line must be ended too; otherwise a text cut off inside it would yield a
    // shortened program name.
    const std::size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view line = text.substr(first + 1, second - first - 1);
    if (!line.starts_with(kProgramNameLineStart))
        return std::nullopt;
    return std::string(line.substr(kProgramNameLineStart.size()));
}

// The start of a file, where a program's header stands: enough for its two first lines.
std::string fileStart(const fs::path &path)
{
    std::string text(1024, '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer makes read fail but still counts its bytes. One that can't be
    // opened counts 0 and gives an empty text, in which programNamed finds nothing.
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return text;
}

}  // namespace

// The sink is called without a test, so it must hold a function.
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
    // A failure left from the run before would make write and commitAll refuse this one.
    m_failure.clear();
    m_sweptFolders.clear();
    std::string reason;
    m_main = openStream(path, &reason);
    if (!m_main.stream.is_open())
        recordFailure(path, reason);
    return m_main.stream.is_open();
}

void GCodeOutputFiles::write(std::string_view text, const std::vector<std::string> &keys)
{
    if (hasFailed())
        return;
    if (m_main.stream.is_open())
        writeTo(m_main, text);
    if (!splitMode)
        return;
    for (const std::string &key : keys) {
        // Asked again for every key, since the main write or an earlier key may just have failed.
        if (hasFailed() || !openSplitFile(key))
            continue;
        // The key is surely present: openSplitFile returns true only for keys it has entered in
        // m_splitFiles and m_fileNames together.
        writeTo(m_splitFiles.at(key), text);
    }
}

void GCodeOutputFiles::writeTo(OutputFile &file, std::string_view text)
{
    // Cleared so that a code left by some earlier call isn't reported as the reason.
    errno = 0;
    file.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Without the flush the bytes could wait in the stream's buffer, and a full disk would show up
    // only at a later write or the close.
    file.stream.flush();
    if (!file.stream) {
        recordFailure(file.target, reasonOf(errno, "the write failed"));
        return;
    }
    file.unsubmitted += text.size();
    if (file.unsubmitted >= kWritebackStep)
        startWriteback(file);
}

// The sync at commit then finds most of a large program on its way to the
// disk already instead of waiting for all of it; that sync still reports errors.
void GCodeOutputFiles::startWriteback(OutputFile &file)
{
    // Reset ahead of the platform test, so the count starts over on every system. Texts of 20 MiB
    // and 15 MiB make 35 MiB, pass the step of 32 MiB and bring it back to 0.
    file.unsubmitted = 0;
#ifdef __linux__
    const std::streamoff end = file.stream.tellp();
    // Also catches the -1 that tellp returns for a failed stream. Otherwise only the new part is
    // submitted: after a first range of 0 to 35 MiB, the next one begins at 35 MiB.
    if (end <= file.submitted)
        return;
    ::sync_file_range(file.lock->fd(), file.submitted, end - file.submitted, SYNC_FILE_RANGE_WRITE);
    file.submitted = end;
#endif
}

void GCodeOutputFiles::recordFailure(const fs::path &target, const std::string &reason)
{
    recordFailureMessage("Could not write " + target.string() + ": " + reason);
}

void GCodeOutputFiles::recordFailureMessage(std::string message)
{
    // The first failure wins, as later ones mostly follow from it; the sink therefore hears of one
    // per run.
    if (hasFailed())
        return;
    m_failure = std::move(message);
    m_warn(m_failure);
}

bool GCodeOutputFiles::commitAll()
{
    if (hasFailed()) {
        discardAll();
        return false;
    }
    // The tools' files go in place first and the main program last, so a save
    // that fails part way keeps the program the user picked as it was.
    std::vector<OutputFile *> files;
    // m_splitFiles is unordered, so the order of the numbers comes from m_splitOrder.
    for (const std::string &key : m_splitOrder)
        files.push_back(&m_splitFiles.at(key));
    files.push_back(&m_main);
    // Every file reaches the disk before any replaces its target: one that
    // can't be finished then leaves all the targets untouched.
    for (OutputFile *file : files) {
        if (!finish(*file)) {
            discardAll();
            return false;
        }
    }
    std::vector<std::string> replaced;
    for (OutputFile *file : files) {
        // Copied before the move, because putInPlace clears the target. It is empty for a main
        // file that was never opened.
        const std::string target = file->target.string();
        if (!putInPlace(*file, replaced)) {
            // Files already in place stay there: their locks and paths are cleared, so only the
            // remaining temporaries are dropped.
            discardAll();
            return false;
        }
        if (!target.empty())
            replaced.push_back(target);
    }
    forgetSplitFiles();
    return true;
}

std::vector<std::string> GCodeOutputFiles::earlierSplitFiles() const
{
    const std::optional<std::string> program = programNamed(savedHeader);
    if (!splitMode || !program)
        return {};
    // The main program's header names it too: a main program numbered like a tool's file isn't one.
    std::set<std::string> written {m_main.target.filename().string()};
    // Names this run writes itself are left out, even where an older file of that name still lies
    // in the folder.
    for (const auto &[key, baseName] : m_fileNames)
        written.insert(baseName + ".gcode");
    std::vector<std::pair<unsigned long, std::string>> earlier;
    try {
        for (const fs::directory_entry &entry : fs::directory_iterator(splitFolder)) {
            const std::string name = entry.path().filename().string();
            const std::optional<unsigned long> number = splitFileNumber(name);
            // The name is tested before the file is opened, so only files that look like split
            // files are read.
            if (!number || written.contains(name) || !entry.is_regular_file())
                continue;
            if (programNamed(fileStart(entry.path())) == program)
                earlier.emplace_back(*number, name);
        }
    } catch (const fs::filesystem_error &error) {
        // A folder that can't be read to its end: the files found so far are named.
        m_warn(std::string("Filesystem error: ") + error.what());
    }
    // Sorts by number and then by name: "2-Red.gcode" comes before "10-Blue.gcode", which plain
    // text order would turn round.
    std::sort(earlier.begin(), earlier.end());
    std::vector<std::string> names;
    for (auto &[number, name] : earlier)
        names.push_back(std::move(name));
    return names;
}

std::vector<std::string> GCodeOutputFiles::replacedSplitFilesOfOthers() const
{
    const std::optional<std::string> program = programNamed(savedHeader);
    if (!splitMode || !program)
        return {};
    std::vector<std::string> replaced;
    for (const std::string &key : m_splitOrder) {
        const fs::path &target = m_splitFiles.at(key).target;
        std::error_code error;
        // With the error code this doesn't throw; a target that is missing or can't be examined
        // counts as nothing to replace.
        if (!fs::is_regular_file(target, error))
            continue;
        const std::optional<std::string> other = programNamed(fileStart(target));
        // A file whose header names the file itself is a main program, not a tool's file, and is
        // not listed.
        if (other && other != program && *other != target.filename().string())
            replaced.push_back(target.filename().string() + " of " + *other);
    }
    return replaced;
}

void GCodeOutputFiles::discardAll()
{
    discard(m_main);
    for (auto &[key, file] : m_splitFiles)
        discard(file);
    forgetSplitFiles();
}

// Different keys may give one name, "a/b" and "a:b" both "a_b"; the number put before it keeps
// their files apart. An empty key, or one of dots and spaces alone, becomes "Tool".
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
    // Cuts at a character boundary, so a long name doesn't end in half a UTF-8 character.
    name.resize(rv::base::utf8Boundary(name, kMaxNameBytes));
    return name;
}

GCodeOutputFiles::OutputFile GCodeOutputFiles::openStream(const fs::path &target, std::string *reason)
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
        *reason = error.code().message();
        return file;
    }
    // Through a link, as every save goes: the file it leads to is replaced.
    const fs::path written = rv::base::fileThePathLeadsTo(target.string());
    // Runs before this file's own temporary is made.
    sweepOnce(written.parent_path());
    auto lock = std::make_unique<rv::base::LockedTemporary>(written.string());
    if (!lock->isOpen()) {
        *reason = reasonOf(lock->error(), "no temporary file could be made");
        return file;
    }
    file.target = target;
    file.temporary = lock->path();
    // The file owns the lock before the stream is opened, so discard can let go of both if the
    // opening fails.
    file.lock = std::move(lock);
    errno = 0;
    file.stream.open(file.temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.stream.is_open()) {
        *reason = reasonOf(errno, "the file could not be opened");
        discard(file);
    }
    return file;
}

void GCodeOutputFiles::sweepOnce(const fs::path &folder)
{
    // A bare file name has no folder part and means the current directory.
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    if (std::find(m_sweptFolders.begin(), m_sweptFolders.end(), where) != m_sweptFolders.end())
        return;
    m_sweptFolders.push_back(where);
    rv::base::removeStrayTemporaries(where);
}

bool GCodeOutputFiles::openSplitFile(const std::string &key)
{
    if (m_fileNames.contains(key))
        return true;
    // The number goes up only after a successful opening, so the files are numbered from 1 without
    // gaps, in the order their keys first appear.
    const std::string baseName = std::to_string(m_nextNumber) + "-" + sanitizeFileName(key);
    std::string reason;
    const fs::path target = fs::path(splitFolder) / (baseName + ".gcode");
    OutputFile file = openStream(target, &reason);
    if (!file.stream.is_open()) {
        // The run would be done without this key's program.
        recordFailure(target, reason);
        return false;
    }
    if (!savedHeader.empty()) {
        // A failure here isn't tested: it stays set in the stream, and the writeTo that follows
        // reports it.
        file.stream << savedHeader;
        file.stream.flush();
    }
    m_splitFiles.emplace(key, std::move(file));
    m_splitOrder.push_back(key);
    m_fileNames.emplace(key, baseName);
    ++m_nextNumber;
    return true;
}

bool GCodeOutputFiles::finish(OutputFile &file)
{
    // No temporary means the file was never opened, which is no failure.
    if (file.temporary.empty())
        return true;
    errno = 0;
    // Closed before the sync, so that everything the stream still buffers has been handed to the
    // system by then.
    file.stream.close();
    if (file.stream.fail()) {
        recordFailure(file.target, reasonOf(errno, "the file could not be closed"));
        return false;
    }
    if (!file.lock->syncData()) {
        recordFailure(file.target, reasonOf(file.lock->error(), "the file could not reach the disk"));
        return false;
    }
    return true;
}

bool GCodeOutputFiles::putInPlace(OutputFile &file, const std::vector<std::string> &replaced)
{
    if (file.temporary.empty())
        return true;
    // No sync is asked for, as finish has already done it for every file.
    if (!file.lock->commit(rv::base::LockedTemporary::Sync::None)) {
        // Renames can't be taken back: the message names what this save replaced.
        std::string message = "Could not replace " + file.target.string() + ": "
            + reasonOf(file.lock->error(), "the file could not be replaced");
        if (!replaced.empty()) {
            message += ". Already saved: ";
            for (std::size_t i = 0; i < replaced.size(); ++i)
                message += (i == 0 ? "" : ", ") + replaced[i];
            message += ". The other files were not saved.";
        }
        recordFailureMessage(std::move(message));
        return false;
    }
    file.lock.reset();
    file.temporary.clear();
    file.target.clear();
    return true;
}

void GCodeOutputFiles::discard(OutputFile &file)
{
    // The stream is closed before the lock lets go of the temporary.
    if (file.stream.is_open())
        file.stream.close();
    file.stream.clear();
    file.lock.reset();
    file.temporary.clear();
    file.target.clear();
}

void GCodeOutputFiles::forgetSplitFiles()
{
    m_splitFiles.clear();
    m_splitOrder.clear();
    m_fileNames.clear();
    // Starting at 1 again gives the same keys in the same order the same names, so a repeated save
    // replaces its own files.
    m_nextNumber = 1;
}

}  // namespace rv::gcode
