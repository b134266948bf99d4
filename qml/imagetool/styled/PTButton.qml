import QtQuick
import QtQuick.Controls.Basic

// A flat button of the dark theme; `primary` fills it with the accent colour.
Button {
    id: control

    property bool primary: false

    implicitHeight: PTTheme.controlHeight
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: PTTheme.fontSize
    hoverEnabled: true

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? PTTheme.textPrimary : PTTheme.textDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: PTTheme.radius
        color: control.primary ? (control.down ? PTTheme.accentPressed : PTTheme.accent)
                               : (control.down || control.hovered ? PTTheme.surfaceHover : PTTheme.surface)
        border.color: control.visualFocus ? PTTheme.accent : PTTheme.border
        opacity: control.enabled ? 1 : 0.5
    }
}
