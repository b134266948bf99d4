import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// One palette of the palette list.
AbstractButton {
    id: row

    required property var model
    required property int index
    required property var owner
    property bool isDefault: true
    readonly property RvPaletteWrapper paletteObject: model.palette
    readonly property bool selected: owner.isSelected(paletteObject)

    objectName: (isDefault ? "defaultPalette_" : "userPalette_") + index
    Layout.fillWidth: true
    implicitHeight: 34
    hoverEnabled: true
    onClicked: owner.paletteSelected(paletteObject)

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.owner.openMenu(row, row.paletteObject, row.index, row.isDefault,
                                                   eventPoint.position.x, eventPoint.position.y)
    }

    contentItem: RowLayout {
        spacing: 6

        Text {
            objectName: "paletteName"
            Layout.fillWidth: true
            leftPadding: 8
            text: row.model.name !== "" ? row.model.name : "Unnamed Palette"
            textFormat: Text.PlainText
            font: Theme.descriptionText
            color: row.selected ? Theme.toneW : Theme.toneD1
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        ToolButton {
            objectName: "paletteMenuButton"
            visible: row.owner.hasMenu(row.paletteObject)
            text: "\u22EF"
            onClicked: row.owner.openMenu(this, row.paletteObject, row.index, row.isDefault, 0, height)
        }
    }
    background: Rectangle {
        radius: 4
        color: row.selected ? Theme.toneBlue : (row.hovered ? Theme.toneL1 : "transparent")
    }
}
