// Start-up of the developer command: "gcode_generate --help" launched again
// and again, its wall time from launch to exit (the median over the
// repetitions is the figure to read), and the shared libraries it has loaded
// when it exits, counted in its memory map once the last of them is in.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

extern char **environ;

namespace {

const char *const kProgram = RV_GCODE_GENERATE;

// Runs the program to its end; the usage text goes to /dev/null.
void runHelp()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(kProgram), const_cast<char *>("--help"), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, kProgram, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error(std::string("cannot start ") + kProgram);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error(std::string(kProgram) + " did not exit by itself");
}

// The distinct shared objects (the dynamic loader among them) in the
// process's map.
int sharedObjectsIn(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> objects;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::size_t so = name.find(".so");
        if (so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.'))
            objects.insert(path);
    }
    return static_cast<int>(objects.size());
}

// Runs the program once under ptrace, stopped just before it exits, when
// every library it loaded (by its links or later) is still mapped.
int loadedAtExit()
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(kProgram, kProgram, "--help", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // the SIGSTOP before exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC);
    int count = -1;
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_CONT, child, nullptr, signal);
        if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
            break;
        signal = 0;
        const int event = status >> 16;
        if (event == PTRACE_EVENT_EXIT)
            count = sharedObjectsIn(child);
        else if (event == 0)
            signal = WSTOPSIG(status);  // the program's own signal, passed on
    }
    if (count < 0)
        throw std::runtime_error(std::string("could not watch ") + kProgram + " exit");
    return count;
}

void BM_GCodeGenerateHelp(benchmark::State &state)
{
    static const int loaded = loadedAtExit();
    for (auto _ : state)
        runHelp();
    state.counters["shared_libraries"] = loaded;
}
BENCHMARK(BM_GCodeGenerateHelp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true);

}  // namespace
