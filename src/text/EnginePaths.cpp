/*
 * Finds the folders for the text engine's resources, fonts and settings. Font lookup runs from
 * engineResourcesDir() through builtinFontsDir(), which fills a temporary copy once, to
 * fontDirectories(), which adds the user's locations. What has to last between calls, such as that
 * copy and the additional path, lives in the shared bridge state.
 */
#include "text/EnginePaths.h"

#include "text/BridgeState.h"
#include "text/TextEngineExecutor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rv::text {

namespace detail {

BridgeState &state()
{
    static BridgeState bridge;
    return bridge;
}

}  // namespace detail

using detail::state;

namespace {

QString existingCanonical(const QString &path)
{
    // The canonical path drops the ".." that the candidates contain; a plain file is turned down.
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

}  // namespace

QString engineResourcesDir()
{
    // The override wins even when it is empty, so a test can stand in a setup without resources.
    if (state().resourcesDirOverride)
        return *state().resourcesDirOverride;
    const QString development = QStringLiteral(RV_SOURCE_DIR "/libs/quillon-engine/resources");
    if (QFileInfo(development).isDir())
        return development;
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
        {appDir + "/../Resources/text-engine", appDir + "/../share/rivvel-vantor/text-engine"}) {
        const QString found = existingCanonical(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString userDataDir()
{
    const QString dir
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/RivvelVantor";
    QDir().mkpath(dir);
    return dir;
}

QString builtinConfigPath()
{
    const QString resources = engineResourcesDir();
    return resources.isEmpty() ? QString() : resources + "/strokefont_conf.toml";
}

QString userConfigPath()
{
    return userDataDir() + "/strokefont_conf.toml";
}

QString builtinFontsDir()
{
    const QString resources = engineResourcesDir();
    if (resources.isEmpty())
        return {};
    auto &bridge = state();
    // The folder object survives a failed copy, so the next attempt writes into the same folder.
    if (!bridge.builtinFonts)
        bridge.builtinFonts = std::make_unique<QTemporaryDir>();
    if (bridge.builtinFontsCopied)
        return bridge.builtinFonts->path();
    if (!bridge.builtinFonts->isValid()) {
        bridge.builtinFontsCopied = false;
        return {};
    }
    bridge.builtinFontsCopied = copySvgFonts(resources + "/svg_fonts", bridge.builtinFonts->path());
    return bridge.builtinFontsCopied ? bridge.builtinFonts->path() : QString();
}

// The first file that fails ends the copy and leaves the earlier ones in place. A source folder
// without SVG files still counts as copied.
bool copySvgFonts(const QString &sourceDir, const QString &targetDir)
{
    const QDir source(sourceDir);
    if (!source.exists())
        return false;
    if (!QDir(targetDir).exists() && !QDir().mkpath(targetDir))
        return false;
    const QFileInfoList files = source.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &file : files) {
        if (file.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0)
            continue;
        // Only the last suffix is replaced: "My.Font.SVG" is written as "My.Font.svg".
        const QString target = targetDir + "/" + file.completeBaseName() + ".svg";
        // QFile::copy() refuses to overwrite, so a file left by an earlier, partly failed copy has
        // to go first.
        QFile::remove(target);
        if (!QFile::copy(file.filePath(), target))
            return false;
    }
    return true;
}

std::vector<std::string> fontDirectories(const std::vector<std::string> &additionalLocations)
{
    std::vector<std::string> dirs;
    const QString builtin = builtinFontsDir();
    if (!builtin.isEmpty() && QFileInfo(builtin).isDir())
        dirs.push_back(builtin.toStdString());
    for (const std::string &location : additionalLocations) {
        const QFileInfo info(QString::fromStdString(location));
        if (info.isDir() || info.isFile())
            dirs.push_back(location);
    }
    return dirs;
}

void setAdditionalFontPath(const std::string &path)
{
    auto &locations = state().additionalLocations;
    locations.clear();
    if (!path.empty())
        locations.push_back(path);
}

void updateAdditionalFontPath(const std::string &path)
{
    // This must be a copy: setAdditionalFontPath() changes the list in place, and a reference
    // would always compare equal.
    const std::vector<std::string> before = state().additionalLocations;
    setAdditionalFontPath(path);
    if (state().additionalLocations != before)
        TextEngineExecutor::instance().bumpFontGeneration();
}

// The reference follows the shared list, so a later setAdditionalFontPath() changes what the
// caller sees through it.
const std::vector<std::string> &additionalFontLocations()
{
    return state().additionalLocations;
}

void resetForTests(const std::optional<QString> &resourcesDir)
{
    // The old state goes away here, along with its engine and temporary font folder. The override
    // is set afterwards because the fresh struct would wipe it.
    state() = detail::BridgeState {};
    state().resourcesDirOverride = resourcesDir;
}

}  // namespace rv::text
