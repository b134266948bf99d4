import QtQuick
import QtQuick.Window

Window {
    Timer {
        running: true
        interval: 0
        onTriggered: Qt.quit()
    }
}
