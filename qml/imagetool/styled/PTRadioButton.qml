import QtQuick
import QtQuick.Controls.Basic

RadioButton {
    id: control

    font.pixelSize: PTTheme.fontSize

    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 8
        color: PTTheme.surface
        border.color: control.checked ? PTTheme.accent : PTTheme.border

        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: PTTheme.accent
            visible: control.checked
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? PTTheme.textPrimary : PTTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
    }
}
