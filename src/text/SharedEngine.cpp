/*
 * Builds the text engine on first use, keeps it in the shared bridge state, and builds it again
 * only when the list of font directories changes. The configuration lives in the same state but
 * loads separately and once, so its accessors work without an engine. The two counters there are
 * only raised and read here.
 */
#include "text/SharedEngine.h"

#include "gcodecore/svg/SvgLog.h"
#include "text/BridgeState.h"
#include "text/EnginePaths.h"
#include "text/TextEngineExecutor.h"

#include "text_engine/CurlTransport.h"
#include "text_engine/EngineConfigFile.h"

#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace rv::text {

using detail::state;

namespace {

constexpr const char *kDefaultFace = "PlumoSpeculation";

// Reads one settings file over the configuration; a bad file changes nothing.
bool readConfigFile(const QString &path, const char *failure)
{
    try {
        text_engine::loadConfigFile(path.toStdString(), state().config);
        return true;
    } catch (const std::exception &e) {
        qCWarning(rvsvgcore::logSvg).noquote() << failure << e.what();
        return false;
    }
}

}  // namespace

text_engine::TextEngine &sharedEngine()
{
    auto &bridge = state();
    std::vector<std::string> dirs = fontDirectories(bridge.additionalLocations);
    // A rebuild destroys the former engine, so a reference from an earlier call must not be kept
    // across later ones.
    if (bridge.engine && dirs == bridge.engineDirectories)
        return *bridge.engine;
    // Thrown before the state is touched, so a former engine and its directory list stay in place.
    if (dirs.empty())
        throw std::runtime_error("No font directories found for text-engine");
    // The handwriting passes of this engine's renders and merges go over libcurl.
    text_engine::installCurlNetwork();
    bridge.engine = std::make_unique<text_engine::TextEngine>(dirs);
    bridge.engineDirectories = std::move(dirs);
    loadEngineConfig();
    TextEngineExecutor::instance().bumpFontGeneration();
    return *bridge.engine;
}

void loadEngineConfig()
{
    auto &bridge = state();
    if (bridge.configLoaded)
        return;
    // The bundled file goes first and the user's is read over it, so the user's settings win.
    const QString builtin = builtinConfigPath();
    if (!builtin.isEmpty() && QFileInfo::exists(builtin))
        readConfigFile(builtin, "Failed to load bundled config:");
    const QString user = userConfigPath();
    if (QFileInfo::exists(user) && readConfigFile(user, "Failed to load user config:"))
        qCInfo(rvsvgcore::logSvg).noquote() << "Loaded user text-engine config:" << user;
    // Set even when a file was missing or bad, so loading isn't tried again and the warning isn't
    // repeated.
    bridge.configLoaded = true;
}

const text_engine::RenderOptions &loadedEngineConfig()
{
    loadEngineConfig();
    return state().config;
}

std::string defaultEngineFontFace()
{
    const std::string &face = loadedEngineConfig().font_face;
    return face.empty() ? kDefaultFace : face;
}

std::string scriptServiceUrl()
{
    return loadedEngineConfig().script_url;
}

int mergePreflightCount()
{
    return state().mergePreflightCount;
}

int renderCount()
{
    return state().renderCount;
}

void countMergePreflight()
{
    ++state().mergePreflightCount;
}

void countRender()
{
    ++state().renderCount;
}

}  // namespace rv::text
