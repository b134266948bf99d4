/*
 * Gives a test process home, XDG and temporary folders under one new directory, then moves them to
 * a fresh subfolder as each test starts. The process-wide step comes first, so code that runs
 * before the first test is covered as well. The directory goes away at exit unless
 * RV_KEEP_TEST_DIRS is set.
 */
#include "rvtest/IsolatedUserFolders.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv::test {

namespace {

std::string g_root;

void removeRootAtExit()
{
    if (!g_root.empty() && !std::getenv("RV_KEEP_TEST_DIRS")) {
        // The error_code form keeps a failed removal from throwing inside an exit handler.
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    }
}

// Creates the folders under base and points the variables at them.
void pointFoldersAt(const std::string &base)
{
    const auto set = [&base](const char *name, const std::string &sub) {
        const std::string path = base + "/" + sub;
        std::filesystem::create_directories(path);
        ::setenv(name, path.c_str(), 1);
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CACHE_HOME", "home/.cache");
    set("XDG_STATE_HOME", "home/.local/state");
    set("XDG_RUNTIME_DIR", "runtime");
    set("TMPDIR", "tmp");
    // The XDG rules want the runtime folder open to its owner alone, while create_directories
    // follows the umask.
    std::filesystem::permissions(
        base + "/runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // QSettings keeps the folder it found first for the rest of the process.
    const QString config = QString::fromStdString(base + "/home/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

class FreshFoldersPerTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        pointFoldersAt(g_root + "/test-" + std::to_string(++m_count));
    }

    int m_count = 0;
};

}  // namespace

void IsolatedUserFolders::installForProcess()
{
    if (!g_root.empty())
        return;
    // Read before pointFoldersAt() replaces TMPDIR with a folder inside the new root.
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rv-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    // mkdtemp() has replaced the X's in place, so pattern now holds the real path.
    g_root = pattern;
    std::atexit(removeRootAtExit);

    pointFoldersAt(g_root);
}

void IsolatedUserFolders::installForEachTest()
{
    // The listener builds its paths from g_root, which must be set by then.
    installForProcess();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest);
}

QString IsolatedUserFolders::root()
{
    return QString::fromStdString(g_root);
}

}  // namespace rv::test
