import QtQuick
import QtQuick.Window
import RivvelVantor

// Asks for a restart and quits, as the interface-scale setting does.
Window {
    Timer {
        running: true
        interval: 0
        onTriggered: {
            App.relaunchRequest.arm()
            Qt.quit()
        }
    }
}
