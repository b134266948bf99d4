// Child process of the store kill test: saves the settings, a tool, a
// toolset, a palette and a profile over and over through the stores' own
// save calls, each round naming them after the round, until it is killed. It
// prints each round it has saved, so the test knows it is running.
#include "settings/JSettings.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/ToolPaths.h"
#include "tools/profiles/RvProfile.h"
#include "tools/profiles/RvProfileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

#include <cstdio>

#include "StoreRounds.h"

using namespace rv::test::storeRounds;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));
    for (const QString &folder : {rv::tools::ToolPaths::toolFolder(), rv::tools::ToolPaths::toolsetFolder(),
             rv::tools::ToolPaths::userPalettesFolder(), rv::tools::RvProfileManager::profileFolder()})
        QDir().mkpath(folder);

    rv::settings::JSettings settings;
    rv::tools::RvTool tool;
    rv::tools::RvToolGrouping toolset;
    toolset.fromJson({{QStringLiteral("name"), QString()},
        {QStringLiteral("uuid"), kToolsetUuid.toString(QUuid::WithBraces)}});
    rv::tools::RvPaletteWrapper palette;
    rv::tools::RvProfile profile(QString(), {1});
    const QString palettePath = rv::tools::ToolPaths::userPalettesFolder() + QLatin1Char('/') + kPaletteFile;
    const QString profilePath
        = rv::tools::RvProfileManager::profileFolder() + QLatin1Char('/') + kProfileFile;

    for (int round = settings.value(QStringLiteral("probe/round"), 0).toInt() + 1;; ++round) {
        const QString name = roundName(round);
        settings.setValue(QStringLiteral("probe/round"), round);
        settings.setValue(QStringLiteral("probe/payload"), name);
        settings.sync();

        QJsonObject toolJson = tool.toJson();
        toolJson.insert(QStringLiteral("uniqueID"), kToolID);
        toolJson.insert(QStringLiteral("name"), name);
        if (!tool.fromJson(toolJson) || !tool.saveJsonToFile(tool.fileName()))
            return 2;
        toolset.setName(name);
        if (!toolset.saveToFile())
            return 2;
        palette.setName(name);
        if (!palette.saveToDisk(palettePath, true))
            return 2;
        profile.name = name;
        if (!profile.saveToFile(profilePath))
            return 2;

        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
