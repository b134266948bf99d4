#pragma once

#include "base/LockedTemporary.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv::gcode {

// The header's second line begins so and names the main program; split files
// carry the same header, and so are known by it.
inline constexpr std::string_view kProgramNameLineStart = "; G-Code file name: ";

// The files one generation writes: the main program and, in split mode, one
// file per split key, each starting with the saved header. Every file is
// written under a unique temporary name beside its target and only replaces
// the target when the run commits, so a failed or cancelled run never leaves a
// partial program at the output path.
class GCodeOutputFiles
{
public:
    using WarningSink = std::function<void(const std::string &)>;

    explicit GCodeOutputFiles(WarningSink warn);
    ~GCodeOutputFiles();
    GCodeOutputFiles(const GCodeOutputFiles &) = delete;
    GCodeOutputFiles &operator=(const GCodeOutputFiles &) = delete;

    // Set by the run and the header writer; kept until they set them again.
    bool splitMode = false;
    std::string splitFolder;
    std::string savedHeader;

    // Starts a new main file for `path`, dropping an uncommitted earlier one.
    bool openMain(const std::string &path);
    // Appends `text` to the main file and, in split mode, to the file of every
    // key. A key's file that cannot be opened fails the run as a failed write
    // does; after either nothing more is written.
    void write(std::string_view text, const std::vector<std::string> &keys);
    // "Could not write <path>: <reason>" for the main or split file that could
    // not be opened or the first write that failed in this run; empty while all is well.
    const std::string &failure() const { return m_failure; }
    bool hasFailed() const { return !m_failure.empty(); }
    std::ofstream &mainStream() { return m_main.stream; }
    // Where the main program is while the run is still writing it.
    const std::filesystem::path &mainTemporaryPath() const { return m_main.temporary; }
    // Split file base names ("<number>-<cleaned key>") by key, for this run.
    const std::map<std::string, std::string> &fileNames() const { return m_fileNames; }
    // The split files an earlier save of this program left in the split
    // folder that this run doesn't replace ("3-Green.gcode"), in the order of
    // their numbers. A file counts only when its header names the same
    // program as the saved header does, so a user's own file never does.
    std::vector<std::string> earlierSplitFiles() const;
    // The split files of another program that this run's tool files will
    // replace, each with the program its header names ("1-Red.gcode of
    // first.gcode"), in the order of their numbers.
    std::vector<std::string> replacedSplitFilesOfOthers() const;

    // Closes every file and moves each over its target. False when a file failed
    // to write or could not reach the disk, every target then untouched, or when
    // one could not replace its target; failure() then names the files this
    // commit had already put in place.
    bool commitAll();
    // Closes every file and deletes the temporaries; targets stay untouched.
    void discardAll();

    static std::string sanitizeFileName(std::string_view key);

private:
    struct OutputFile
    {
        std::filesystem::path target;
        std::filesystem::path temporary;
        std::unique_ptr<rv::base::LockedTemporary> lock;
        std::ofstream stream;
        // Bytes written since the last start of writeback, and where it started up to.
        std::uint64_t unsubmitted = 0;
        std::streamoff submitted = 0;
    };

    // Opens the temporary of `target`; when that fails `reason` says why.
    OutputFile openStream(const std::filesystem::path &target, std::string *reason);
    bool openSplitFile(const std::string &key);
    void writeTo(OutputFile &file, std::string_view text);
    void startWriteback(OutputFile &file);
    void recordFailure(const std::filesystem::path &target, const std::string &reason);
    void recordFailureMessage(std::string message);
    // Closes the file and waits for its content to reach the disk.
    bool finish(OutputFile &file);
    // Renames the finished file over its target; `replaced` are the targets
    // this commit replaced before, named when this one can't be.
    bool putInPlace(OutputFile &file, const std::vector<std::string> &replaced);
    static void discard(OutputFile &file);
    void forgetSplitFiles();
    void sweepOnce(const std::filesystem::path &folder);

    WarningSink m_warn;
    std::string m_failure;
    std::vector<std::filesystem::path> m_sweptFolders;
    int m_nextNumber = 1;
    std::map<std::string, std::string> m_fileNames;
    OutputFile m_main;
    std::unordered_map<std::string, OutputFile> m_splitFiles;
    // The split files' keys in the order of their numbers.
    std::vector<std::string> m_splitOrder;
};

}  // namespace rv::gcode
