import QtQuick
import RivvelVantorUi

// A card of the Text view: the Prepare view's collapsible card in a frame,
// its open state kept in the setting `openSetting`.
Rectangle {
    id: card

    property alias settings: inner.settings
    property alias openSetting: inner.openSetting
    property alias title: inner.title
    readonly property bool open: inner.open
    default property alias content: inner.content

    implicitHeight: inner.implicitHeight + 2 + (open ? 12 : 0)
    radius: 6
    color: Theme.toneW
    border.color: Theme.toneL3

    JPrepareCard {
        id: inner

        objectName: "card"
        settings: null
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        anchors.leftMargin: 12
        anchors.rightMargin: 12
    }
}
