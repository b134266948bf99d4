import QtQuick
import RivvelVantor

// The Wi-Fi plotter known by its saved address comes up by itself: when the
// link's reachability probe finds the plotter answering while the status
// channel is down and no USB link is open, the channel is opened, as the
// user's Connect would. The probe runs on the link's status poll and after
// an address change; a plotter the probe already knew as answering is left
// as it is, so a link the user or the plotter closed stays closed.
QtObject {
    id: starter

    property JNetworkManager manager: App.networkManager

    readonly property int probeAvailable: 2
    readonly property int channelDisconnected: 0

    function openWhenReachable() {
        if (!manager || manager.serialOpen)
            return
        if (manager.wifiProbeStateInt === probeAvailable && manager.wifiConnState === channelDisconnected)
            manager.reconnectFromOffline()
    }

    Component.onCompleted: openWhenReachable()

    property Connections probeWatch: Connections {
        target: starter.manager
        ignoreUnknownSignals: true

        function onWifiProbeStateChanged() {
            starter.openWhenReachable()
        }
    }
}
