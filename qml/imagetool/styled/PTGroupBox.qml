import QtQuick
import QtQuick.Layouts

// A section with a header that folds its content away; folded, the header
// shows a one-line summary instead.
Rectangle {
    id: control

    property string title: ""
    property string summary: ""
    property bool expanded: false
    default property alias content: body.data

    implicitHeight: header.height + (expanded ? body.implicitHeight + 16 : 0)
    radius: PTTheme.radius
    color: PTTheme.panelBackground
    border.color: PTTheme.border
    clip: true

    Item {
        id: header

        width: parent.width
        height: control.expanded ? 34 : 48

        Text {
            id: arrow

            x: 10
            y: 9
            text: control.expanded ? "▾" : "▸"
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.fontSize
        }
        Text {
            id: titleText

            anchors.left: arrow.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: 8
            text: control.title
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize + 1
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            objectName: "groupSummary"
            anchors.left: titleText.left
            anchors.right: titleText.right
            anchors.top: titleText.bottom
            anchors.topMargin: 2
            visible: !control.expanded
            text: control.summary
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.smallFontSize
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            onClicked: control.expanded = !control.expanded
        }
    }
    ColumnLayout {
        id: body

        x: 10
        y: header.height + 4
        width: parent.width - 20
        spacing: 6
        visible: control.expanded
    }
}
