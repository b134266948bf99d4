import QtQuick
import RivvelVantorUi

// The link's state at a glance: accent when connected, tangerine while
// connecting, grey otherwise. Hosts bind `connectionState` to the link
// manager's connectionUiState.
Rectangle {
    property string connectionState: "disconnected"

    width: 8
    height: 8
    radius: 4
    color: connectionState === "connected" ? Theme.toneBlue
           : connectionState === "connecting" ? Theme.toneTangerine : Theme.toneD3
}
