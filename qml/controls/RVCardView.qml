import QtQuick
import QtQuick.Layouts

// A card with a title row that folds its content away. A click on the title
// row flips `expanded` and reports it through `expandedByUser`, so the host
// can store the choice; setting `expanded` from outside reports nothing.
Rectangle {
    id: card

    property string title: ""
    property bool expanded: true
    default property alias content: body.data
    // Items shown at the right end of the title row.
    property alias headerItems: headerExtras.data

    signal expandedByUser(bool expanded)

    implicitWidth: 400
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

        Item {
            objectName: "cardHeader"
            Layout.fillWidth: true
            implicitHeight: 40

            MouseArea {
                objectName: "cardHeaderArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    card.expanded = !card.expanded
                    card.expandedByUser(card.expanded)
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                JText {
                    text: card.expanded ? "\u25be" : "\u25b8"
                    color: Theme.toneD2
                }

                JText {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    // Titles carry plotter names from the network.
                    textFormat: Text.PlainText
                    text: card.title
                    font: Theme.sectionTitle
                }

                Row {
                    id: headerExtras
                    spacing: 8
                }
            }
        }

        Item {
            id: body

            objectName: "cardBody"
            visible: card.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            implicitHeight: childrenRect.height
        }
    }
}
