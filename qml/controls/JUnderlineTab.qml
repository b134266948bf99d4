import QtQuick
import QtQuick.Controls

// A tab of a tab row: blue text and a blue underline while current, a light
// background under the mouse. Rows whose tabs sit on a rule show the rule
// under the resting tabs too (`restingUnderlineColor`).
AbstractButton {
    id: tab

    property bool current: false
    property int fontPixelSize: 14
    property int underlineHeight: 2
    property color restingUnderlineColor: "transparent"

    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    contentItem: Text {
        text: tab.text
        font.family: Theme.fontFamily
        font.pixelSize: tab.fontPixelSize
        font.weight: tab.current ? Font.DemiBold : Font.Normal
        color: tab.current ? Theme.toneBlue : Theme.toneD2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: tab.hovered && !tab.current ? Theme.toneL1 : "transparent"

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: tab.underlineHeight
            color: tab.current ? Theme.toneBlue : tab.restingUnderlineColor
        }
    }
}
