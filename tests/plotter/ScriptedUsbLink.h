#pragma once

#include <memory>

#include "LinkProbe.h"
#include "ScriptedPortSource.h"
#include "plotter/JNetworkManager.h"
#include "settings/JSettings.h"

// The link manager of a QML test rig: USB ports come and go as the test
// plugs them (`ports` is set once the link starts watching), and the
// settings are those of a user with machine control on, USB connecting on
// its own and no automatic recovery.
inline std::unique_ptr<rv::plotter::JNetworkManager> makeScriptedUsbLink(rv::settings::JSettings &settings,
    rv::plotter::ILinkDiagnostics &diagnostics, const rv::plotter::JNetworkManager::Tuning &tuning,
    ScriptedPortSource *&ports)
{
    settings.setShowControl(true);
    settings.setAutoConnectUsb(true);
    settings.setAutoRecoverUnresponsiveMachine(false);
    auto manager = std::make_unique<rv::plotter::JNetworkManager>(nullptr, [&ports] {
        auto source = std::make_unique<ScriptedPortSource>();
        ports = source.get();
        return source;
    });
    manager->setSettings(&settings);
    manager->setDiagnostics(&diagnostics);
    LinkProbe::setTuning(*manager, tuning);
    return manager;
}
