#pragma once

#include <QEventLoop>
#include <QUrl>

#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

// The project file manager wired to settings, profiles, a tool library and a
// document controller, as the application context wires them.
struct ProjectStack
{
    ProjectStack()
    {
        profiles.setSettings(&settings);
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        manager.setSettings(&settings);
        manager.setConverter(&converter);
        manager.setToolLibrary(&library);
        manager.setProfileManager(&profiles);
    }

    // Starts reading the bundle and waits in the event loop for the worker's
    // answer; true when the project is ready to apply.
    bool prepareLoad(const QUrl &bundle)
    {
        if (!manager.prepareProjectLoad(bundle))
            return false;
        QEventLoop loop;
        QObject::connect(&manager, &rv::project::ProjectFileManager::loadingChanged, &loop, [&] {
            if (!manager.isLoading())
                loop.quit();
        });
        if (manager.isLoading())
            loop.exec();
        return manager.pendingProject().exists();
    }

    rv::settings::JSettings settings;
    rv::tools::RvProfileManager profiles;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    rv::document::svgConverter converter {&live};
    rv::project::ProjectFileManager manager;
};
