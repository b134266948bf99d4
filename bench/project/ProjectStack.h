#pragma once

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

    rv::settings::JSettings settings;
    rv::tools::RvProfileManager profiles;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    rv::document::svgConverter converter {&live};
    rv::project::ProjectFileManager manager;
};
