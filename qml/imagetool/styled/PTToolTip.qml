import QtQuick
import QtQuick.Controls.Basic

ToolTip {
    id: control

    delay: 600
    font.pixelSize: PTTheme.smallFontSize

    contentItem: Text {
        text: control.text
        font: control.font
        color: PTTheme.textPrimary
        wrapMode: Text.WordWrap
    }
    background: Rectangle {
        radius: PTTheme.radius
        color: PTTheme.surface
        border.color: PTTheme.border
    }
}
