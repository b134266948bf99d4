#include "rvtest/IsolatedUserFolders.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv::test {

namespace {

std::string g_root;

void removeRootAtExit()
{
    if (!g_root.empty() && !std::getenv("RV_KEEP_TEST_DIRS")) {
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    }
}

void setFolderVariable(const char *name, const std::string &sub)
{
    const std::string path = g_root + "/" + sub;
    std::filesystem::create_directories(path);
    ::setenv(name, path.c_str(), 1);
}

}  // namespace

void IsolatedUserFolders::installForProcess()
{
    if (!g_root.empty())
        return;
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rv-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    std::atexit(removeRootAtExit);

    setFolderVariable("HOME", "home");
    setFolderVariable("XDG_CONFIG_HOME", "home/.config");
    setFolderVariable("XDG_DATA_HOME", "home/.local/share");
    setFolderVariable("XDG_CACHE_HOME", "home/.cache");
    setFolderVariable("XDG_STATE_HOME", "home/.local/state");
    setFolderVariable("XDG_RUNTIME_DIR", "runtime");
    setFolderVariable("TMPDIR", "tmp");
    std::filesystem::permissions(
        g_root + "/runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

QString IsolatedUserFolders::root()
{
    return QString::fromStdString(g_root);
}

}  // namespace rv::test
