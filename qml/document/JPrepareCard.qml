import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// A collapsible card of the Prepare view: a header that opens and closes
// it, the open state kept in the boolean setting `openSetting`, and the
// card's rows below.
ColumnLayout {
    id: card

    property JSettings settings: App.settings
    property string title
    property string openSetting
    readonly property bool open: settings !== null && settings[openSetting] === true
    default property alias content: body.data

    spacing: 8

    AbstractButton {
        id: header

        objectName: card.objectName + "Header"
        Layout.fillWidth: true
        implicitHeight: 40
        hoverEnabled: true
        onClicked: {
            if (card.settings)
                card.settings[card.openSetting] = !card.open;
        }

        contentItem: RowLayout {
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                font: Theme.sectionTitle
                color: Theme.toneD2
                elide: Text.ElideRight
            }
            Text {
                text: card.open ? "\u25B4" : "\u25BE"
                font.pixelSize: 16
                color: Theme.toneD2
            }
        }
        background: Rectangle {
            color: header.hovered ? Theme.toneL1 : "transparent"
            radius: 4
        }
    }

    ColumnLayout {
        id: body

        objectName: card.objectName + "Body"
        Layout.fillWidth: true
        visible: card.open
        spacing: 6
    }
}
