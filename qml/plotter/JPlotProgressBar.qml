import QtQuick
import RivvelVantorUi

// The plot's progress: a filled track, or a sweeping segment while the
// plotter reports no percentage.
Item {
    id: bar

    property real value: 0
    property bool indeterminate: false
    readonly property alias sweep: sweepAnimation

    implicitWidth: 200
    implicitHeight: 10
    height: 10

    Rectangle {
        id: track

        anchors.fill: parent
        radius: 3
        color: Theme.toneL3
        clip: true

        Rectangle {
            objectName: "progressFill"
            visible: !bar.indeterminate
            width: track.width * Math.max(0, Math.min(1, bar.value))
            height: track.height
            radius: 3
            color: Theme.toneBlue
        }

        Rectangle {
            id: segment

            objectName: "progressSweep"
            visible: bar.indeterminate
            width: Math.max(20, track.width / 4)
            height: track.height
            radius: 3
            color: Theme.toneBlue

            NumberAnimation on x {
                id: sweepAnimation

                from: -segment.width
                to: track.width
                duration: 1400
                easing.type: Easing.InOutQuad
                loops: Animation.Infinite
                running: bar.indeterminate && bar.visible
            }
        }
    }
}
