import QtQuick
import QtQuick.Controls

// A drop-down list whose frame lights up under the mouse, with an optional
// help tooltip.
ComboBox {
    id: box

    property string tooltipText: ""
    property int inputHeight: 30

    hoverEnabled: true
    font: Theme.descriptionText
    implicitHeight: inputHeight

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: box.inputHeight
        radius: 4
        color: box.enabled ? Theme.toneW : Theme.toneL1
        border.color: box.activeFocus || box.popup.visible ? Theme.toneBlue
                                                            : (box.hovered ? Theme.toneD3 : Theme.toneL3)
    }

    JToolTip {
        text: box.tooltipText
        active: box.hovered && !box.popup.visible
    }
}
