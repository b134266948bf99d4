import QtQuick
import RivvelVantorUi

// The short notice at the foot of the main window; it hides itself after a while.
Rectangle {
    id: toast

    // The window it shows over; the notice stays clear of its edges.
    required property var window
    readonly property int defaultMs: 4000

    readonly property alias toastText: toastText

    // A duration of zero or less keeps the notice for the default time.
    function show(message, durationMs) {
        toastText.text = message
        toastTimer.interval = durationMs > 0 ? durationMs : defaultMs
        toastTimer.restart()
        visible = true
    }

    objectName: "toast"
    visible: false
    z: 1000
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 48
    width: Math.min(toastText.implicitWidth + 48, toast.window.width - 80)
    height: toastText.implicitHeight + 24
    radius: 8
    color: Theme.toneD1
    opacity: 0.92

    Text {
        id: toastText
        objectName: "toastText"
        // Toasts carry names from outside (shop orders, card files).
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.toneW
        font: Theme.descriptionText
    }

    Timer {
        id: toastTimer
        objectName: "toastTimer"
        onTriggered: toast.visible = false
    }
}
