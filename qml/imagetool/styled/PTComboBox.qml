import QtQuick
import QtQuick.Controls.Basic

ComboBox {
    id: control

    implicitHeight: PTTheme.controlHeight
    font.pixelSize: PTTheme.fontSize

    contentItem: Text {
        leftPadding: 10
        text: control.displayText
        font: control.font
        color: control.enabled ? PTTheme.textPrimary : PTTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: PTTheme.radius
        color: control.hovered ? PTTheme.surfaceHover : PTTheme.surface
        border.color: control.activeFocus ? PTTheme.accent : PTTheme.border
    }
}
