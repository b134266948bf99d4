import QtQuick
import QtQuick.Controls.Basic

CheckBox {
    id: control

    font.pixelSize: PTTheme.fontSize
    spacing: 6

    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 3
        color: control.checked ? PTTheme.accent : PTTheme.surface
        border.color: control.checked ? PTTheme.accent : PTTheme.border
        opacity: control.enabled ? 1 : 0.5

        Text {
            anchors.centerIn: parent
            visible: control.checked
            text: "✓"
            color: "white"
            font.pixelSize: 12
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? PTTheme.textPrimary : PTTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
