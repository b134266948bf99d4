import QtQuick
import QtQuick.Controls

// A dialog footer button whose background darkens under the mouse. The label
// turns white on a dark background (the primary button).
Button {
    id: button

    property color buttonBackgroundColor: Theme.toneL1

    readonly property bool darkBackground: buttonBackgroundColor.hslLightness < 0.6
    readonly property color shownBackground: {
        if (!enabled)
            return Theme.toneL3
        if (down)
            return Qt.darker(buttonBackgroundColor, 1.25)
        return hovered ? Qt.darker(buttonBackgroundColor, 1.1) : buttonBackgroundColor
    }

    hoverEnabled: true
    leftPadding: 20
    rightPadding: 20

    contentItem: Text {
        text: button.text
        font: Theme.descriptionText
        color: !button.enabled ? Theme.toneD3 : (button.darkBackground ? Theme.toneW : Theme.toneD1)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 34
        radius: 4
        color: button.shownBackground
        border.color: button.visualFocus ? Theme.toneBlue : (button.darkBackground ? "transparent" : Theme.toneL3)
    }
}
