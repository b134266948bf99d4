// Start-up of the application as a user sees it: the release program
// launched on an X server with a fresh home folder (no saved state, no recent
// files), timed from launch until its main window is mapped (the time shown)
// and until its first frame has been drawn ("first_frame_ms", which on a
// software renderer adds the driver's compiling of its shaders); then it is
// ended with SIGTERM and reaped. The median over the repetitions is the
// figure to read, beside the minimum. A frame counts as drawn once the
// window's middle pixel is no longer the black an undrawn window shows. The
// window draws its first frame before all of its contents are made:
// "complete_ms" is the moment it says "Window complete" in its log (a
// program that never says it, such as an older build, is taken to be
// complete with its first frame).
//
// The yardstick, "BM_AppStart/bare_qt_quick", is an empty Qt Quick window of
// the same title and size, shown by Debian's qml tool (RV_BENCH_QML_TOOL
// names another) in the same conditions; it is left out where the tool is
// missing. The X server is the one named by RV_BENCH_DISPLAY (e.g. ":99"),
// else a private Xvfb this benchmark starts. RV_BENCH_REFERENCE_PROGRAM names
// a second build of the program (e.g. one of main) measured beside this one
// in the same run.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char *const kProgram = RV_APP_PROGRAM;
const char *const kDebianQmlTool = "/usr/lib/qt6/bin/qml";
const std::string kWindowTitle = "Rivvel Vantor";
constexpr auto kDeadline = std::chrono::seconds(60);
// How long after its first frame a program may take to say it is complete
// before it is taken for one that never says so.
constexpr auto kCompleteGrace = std::chrono::seconds(5);
const std::string kCompleteLine = "Window complete";

// The yardstick's window: nothing in it but the default white.
const char *const kBareWindowQml = R"(import QtQuick
Window {
    title: "Rivvel Vantor"
    width: 1280
    height: 800
    visible: true
}
)";

pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
    int stdoutTo = -1, int stderrTo = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutTo, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (stderrTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrTo, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + arguments.front());
    return child;
}

// This process's environment without the entries of the given names.
std::vector<std::string> environmentWithout(const std::vector<std::string> &names)
{
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        for (const std::string &drop : names)
            dropped = dropped || name == drop;
        if (!dropped)
            result.push_back(text);
    }
    return result;
}

// A private Xvfb on a display number it picks itself, ended with the benchmark.
class XServer
{
public:
    XServer()
    {
        if (const char *given = std::getenv("RV_BENCH_DISPLAY"); given && *given) {
            m_display = given;
            return;
        }
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = spawn(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            environmentWithout({}), pipeEnds[1]);
        close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb gave no display number");
        m_display = ":" + number;
    }
    ~XServer()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

XServer &xServer()
{
    static XServer server;
    return server;
}

// Watches the root window for windows being mapped.
class MapWatch
{
public:
    explicit MapWatch(const std::string &display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot connect to " + display);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    // Waits up to the timeout for events; true when a window of that
    // process with the main window's title was mapped.
    bool mainWindowMapped(pid_t pid, int timeoutMs)
    {
        pollfd descriptor {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&descriptor, 1, timeoutMs);
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (m_mainWindow == XCB_NONE && windowPid(map->window) == pid
                    && windowTitle(map->window) == kWindowTitle)
                    m_mainWindow = map->window;
            }
            std::free(event);
        }
        return m_mainWindow != XCB_NONE;
    }

    // Whether the mapped main window's middle pixel has been drawn.
    bool mainWindowDrawn()
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_mainWindow), nullptr),
            &std::free);
        if (!geometry)
            return false;
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> pixel(
            xcb_get_image_reply(m_connection,
                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_mainWindow,
                    int16_t(geometry->width / 2), int16_t(geometry->height / 2), 1, 1, ~0u),
                nullptr),
            &std::free);
        if (!pixel || xcb_get_image_data_length(pixel.get()) < 3)
            return false;
        const uint8_t *rgb = xcb_get_image_data(pixel.get());
        return (rgb[0] | rgb[1] | rgb[2]) != 0;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto cookie = xcb_get_property(m_connection, 0, window, name, type, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply)
            return {};
        const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
        return std::string(bytes, bytes + xcb_get_property_value_length(reply.get()));
    }

    pid_t windowPid(xcb_window_t window)
    {
        const std::string value = property(window, m_pidAtom, XCB_ATOM_CARDINAL);
        uint32_t pid = 0;
        if (value.size() == sizeof pid)
            std::memcpy(&pid, value.data(), sizeof pid);
        return pid_t(pid);
    }

    std::string windowTitle(xcb_window_t window)
    {
        return property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_window_t m_mainWindow = XCB_NONE;
};

// The started process's log, read as it comes without ever blocking on it.
class LogWatch
{
public:
    LogWatch()
    {
        // Close-on-exec: the child's only copy is the one given as its stderr.
        if (pipe2(m_ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        fcntl(m_ends[0], F_SETFL, fcntl(m_ends[0], F_GETFL) | O_NONBLOCK);
    }
    ~LogWatch() { stop(); }
    LogWatch(const LogWatch &) = delete;
    LogWatch &operator=(const LogWatch &) = delete;

    int writeEnd() const { return m_ends[1]; }

    // Once the child has its copy.
    void closeWriteEnd()
    {
        close(m_ends[1]);
        m_ends[1] = -1;
    }

    // No more reading: what the process writes from now on fails instead of
    // filling the pipe until the process waits on it.
    void stop()
    {
        for (int &end : m_ends) {
            if (end >= 0)
                close(end);
            end = -1;
        }
    }

    // Reads what has arrived; true once a line holding the text has.
    bool saw(const std::string &text)
    {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(m_ends[0], buffer, sizeof buffer)) > 0) {
            m_tail.append(buffer, size_t(got));
            m_seen = m_seen || m_tail.find(text) != std::string::npos;
            // Keeps only the unfinished last line.
            if (const size_t end = m_tail.rfind('\n'); end != std::string::npos)
                m_tail.erase(0, end + 1);
        }
        return m_seen;
    }

private:
    int m_ends[2] = {-1, -1};
    std::string m_tail;
    bool m_seen = false;
};

// What is started: the program, or the qml tool showing the bare window.
struct Launch
{
    std::string program;
    bool bareWindow = false;
};

struct StartTimes
{
    double mappedMs = 0;
    double firstFrameMs = 0;
    double completeMs = 0;
};

// One start in a home folder of its own, removed afterwards.
StartTimes startOnce(const Launch &launch)
{
    char pattern[] = "/tmp/rv-start-bench-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a home folder");
    const fs::path home(pattern);
    for (const char *sub : {".config", ".local/share", ".cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> command {launch.program};
    if (launch.bareWindow) {
        const fs::path qml = home / "window.qml";
        std::ofstream(qml) << kBareWindowQml;
        command.push_back(qml.string());
    }

    std::vector<std::string> environment = environmentWithout({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
        "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM", "RV_SETTINGS_INIFORMAT"});
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    environment.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    environment.push_back("DISPLAY=" + xServer().display());
    environment.push_back("RV_SETTINGS_INIFORMAT=1");

    MapWatch watch(xServer().display());
    LogWatch log;
    const Clock::time_point launched = Clock::now();
    const pid_t child = spawn(command, environment, -1, log.writeEnd());
    log.closeWriteEnd();
    const auto since
        = [launched] { return std::chrono::duration<double, std::milli>(Clock::now() - launched).count(); };
    StartTimes times;
    bool mapped = false;
    bool drawn = false;
    bool complete = false;
    Clock::time_point drawnAt;
    std::string failure;
    while (!(mapped && drawn && complete)) {
        if (Clock::now() - launched > kDeadline) {
            failure = "no window within the deadline";
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            failure = "the program ended before its window was shown";
            break;
        }
        // Waits a little each round: a client asking for pixels without
        // pause would hold up the X server the program draws through.
        const bool mappedNow = watch.mainWindowMapped(child, 2);
        if (!mapped && mappedNow) {
            mapped = true;
            times.mappedMs = since();
        }
        if (mapped && !drawn && watch.mainWindowDrawn()) {
            drawn = true;
            drawnAt = Clock::now();
            times.firstFrameMs = since();
        }
        if (!complete && log.saw(kCompleteLine)) {
            complete = true;
            times.completeMs = since();
        }
        if (drawn && !complete && (launch.bareWindow || Clock::now() - drawnAt > kCompleteGrace)) {
            complete = true;
            times.completeMs = times.firstFrameMs;
        }
    }
    // A log line can come before the frame that it follows reaches the screen.
    times.completeMs = std::max(times.completeMs, times.firstFrameMs);
    log.stop();
    if (failure.empty() || failure.find("ended") == std::string::npos) {
        kill(child, failure.empty() ? SIGTERM : SIGKILL);
        waitpid(child, nullptr, 0);
    }
    fs::remove_all(home);
    if (!failure.empty())
        throw std::runtime_error(launch.program + ": " + failure);
    return times;
}

void measureStart(benchmark::State &state, const Launch &launch)
{
    double mapped = 0;
    double firstFrame = 0;
    double complete = 0;
    for (auto _ : state) {
        StartTimes times;
        try {
            times = startOnce(launch);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
        state.SetIterationTime(times.mappedMs / 1000.0);
        mapped += times.mappedMs;
        firstFrame += times.firstFrameMs;
        complete += times.completeMs;
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame, benchmark::Counter::kAvgIterations);
    state.counters["complete_ms"] = benchmark::Counter(complete, benchmark::Counter::kAvgIterations);
}

void registerStarts()
{
    const auto add = [](const char *name, const Launch &launch) {
        benchmark::RegisterBenchmark(name, [launch](benchmark::State &state) { measureStart(state, launch); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(10)
            ->ComputeStatistics("min", [](const std::vector<double> &values) {
                return *std::min_element(values.begin(), values.end());
            })
            ->ReportAggregatesOnly(true);
    };
    const char *qmlTool = std::getenv("RV_BENCH_QML_TOOL");
    qmlTool = qmlTool && *qmlTool ? qmlTool : kDebianQmlTool;
    if (access(qmlTool, X_OK) == 0)
        add("BM_AppStart/bare_qt_quick", {qmlTool, true});
    if (const char *reference = std::getenv("RV_BENCH_REFERENCE_PROGRAM"); reference && *reference)
        add("BM_AppStart/reference", {reference});
    add("BM_AppStart", {kProgram});
}

const bool kRegistered = (registerStarts(), true);

}  // namespace
