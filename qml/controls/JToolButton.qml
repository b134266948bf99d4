import QtQuick
import QtQuick.Controls

// A flat icon button with an optional help tooltip.
ToolButton {
    id: button

    property url iconSource
    property int iconSourceSize: 20
    property string tooltipText: ""
    property bool tooltipEssential: false

    icon.source: iconSource
    icon.width: iconSourceSize
    icon.height: iconSourceSize
    icon.color: enabled ? Theme.toneD1 : Theme.toneD3
    display: AbstractButton.IconOnly
    hoverEnabled: true

    background: Rectangle {
        implicitWidth: button.iconSourceSize + 12
        implicitHeight: button.iconSourceSize + 12
        radius: 4
        color: button.down ? Theme.toneL3 : (button.hovered ? Theme.toneL1 : "transparent")
        border.color: button.visualFocus ? Theme.toneBlue : "transparent"
    }

    JToolTip {
        text: button.tooltipText
        essential: button.tooltipEssential
        active: button.hovered
    }
}
