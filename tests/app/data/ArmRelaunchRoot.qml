import QtQuick
import QtQuick.Window

// Asks for a restart and quits, as the interface-scale setting does.
Window {
    Timer {
        running: true
        interval: 0
        onTriggered: {
            relaunchRequest.arm()
            Qt.quit()
        }
    }
}
