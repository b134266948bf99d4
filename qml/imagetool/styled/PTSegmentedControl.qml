pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts

// A row of joined buttons, one of them chosen.
Rectangle {
    id: control

    property var model: []
    property int currentIndex: 0

    signal activated(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: PTTheme.controlHeight
    radius: PTTheme.radius
    color: PTTheme.surface
    border.color: PTTheme.border

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 2
        spacing: 2

        Repeater {
            model: control.model

            Rectangle {
                required property int index
                required property var modelData

                objectName: "segment_" + modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: label.implicitWidth + 20
                radius: PTTheme.radius - 1
                color: index === control.currentIndex ? PTTheme.accent : (mouse.containsMouse ? PTTheme.surfaceHover
                                                                                                : "transparent")

                Text {
                    id: label

                    anchors.centerIn: parent
                    text: parent.modelData
                    font.pixelSize: PTTheme.fontSize
                    color: PTTheme.textPrimary
                }
                MouseArea {
                    id: mouse

                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        control.currentIndex = parent.index
                        control.activated(parent.index)
                    }
                }
            }
        }
    }
}
