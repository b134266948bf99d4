import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../components"

// A card of the Text view: a title bar that opens and closes it, and its
// controls below. Whether it is open is the setting `openSetting`, so the
// view comes back as the user left it.
Rectangle {
    id: card

    property var settings: null
    property string openSetting
    property string title
    readonly property bool open: settings !== null && settings[openSetting] === true
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 2
    radius: 6
    color: Theme.toneW
    border.color: Theme.toneL3

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        spacing: 0

        AbstractButton {
            id: titleBar

            objectName: "cardTitle"
            Layout.fillWidth: true
            implicitHeight: 40
            hoverEnabled: true
            text: card.title
            onClicked: {
                if (card.settings)
                    card.settings[card.openSetting] = !card.open;
            }

            contentItem: RowLayout {
                spacing: 8

                JText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    text: titleBar.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                JText {
                    Layout.rightMargin: 12
                    text: card.open ? "\u25be" : "\u25b8"
                    color: Theme.toneD2
                }
            }
            background: Rectangle {
                radius: 6
                color: titleBar.hovered ? Theme.toneL1 : "transparent"
            }
        }

        ColumnLayout {
            id: body

            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            visible: card.open
            spacing: 10
        }
    }
}
