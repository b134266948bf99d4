pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The built-in and the user's palettes to choose from. A click selects; the
// row menu asks the host to duplicate, rename or delete.
ColumnLayout {
    id: selection

    property RvToolLibrary library: App.toolLibrary
    readonly property string noPaletteID: "{00000000-0000-0000-0000-000000000000}"
    readonly property int userPaletteCount: userRows.count

    signal paletteSelected(var paletteObject)
    signal duplicatePaletteRequested(var paletteObject)
    signal renamePaletteRequested(var paletteObject)
    signal deletePaletteRequested(var paletteObject, int row)

    function isSelected(paletteObject) {
        return library !== null && paletteObject !== null
                && ("" + paletteObject.uuid()).toLowerCase() === library.selectedPaletteID.toLowerCase();
    }

    function hasMenu(paletteObject) {
        return paletteObject !== null && ("" + paletteObject.uuid()).toLowerCase() !== noPaletteID;
    }

    function openMenu(item, paletteObject, row, isDefault, x, y) {
        if (!hasMenu(paletteObject))
            return;
        rowMenu.paletteObject = paletteObject;
        rowMenu.row = row;
        rowMenu.isDefault = isDefault;
        rowMenu.popup(item, x, y);
    }

    spacing: 6

    Text {
        Layout.fillWidth: true
        text: "Click a palette to preview it. Right-click for more options."
        wrapMode: Text.WordWrap
        font: Theme.descriptionText
        color: Theme.toneD3
    }

    RowLayout {
        spacing: 6

        Text {
            text: "DEFAULT PALETTES"
            font: Theme.sectionTitle
            color: Theme.toneD2
        }
        JRichToolTip {
            tooltipId: "palette-duplicate"
        }
    }

    Repeater {
        model: selection.library ? selection.library.defaultPalettesModel : null

        JPaletteSelectionRow {
            owner: selection
            isDefault: true
        }
    }

    Text {
        Layout.topMargin: 8
        text: "USER PALETTES"
        font: Theme.sectionTitle
        color: Theme.toneD2
    }

    Repeater {
        id: userRows

        model: selection.library ? selection.library.userPalettesModel : null

        JPaletteSelectionRow {
            owner: selection
            isDefault: false
        }
    }

    Rectangle {
        objectName: "noUserPalettes"
        Layout.fillWidth: true
        visible: userRows.count === 0
        implicitHeight: note.implicitHeight + 20
        radius: 4
        color: "transparent"
        border.color: Theme.toneL3

        Text {
            id: note

            anchors.fill: parent
            anchors.margins: 10
            text: "No user palettes yet.\nTools can use the default palettes as they are. To make a copy you can rename, right-click a default palette and choose Duplicate, or click IMPORT."
            wrapMode: Text.WordWrap
            font: Theme.descriptionText
            color: Theme.toneD3
        }
    }

    JMenu {
        id: rowMenu

        property RvPaletteWrapper paletteObject: null
        property int row: -1
        property bool isDefault: true

        objectName: "paletteRowMenu"

        MenuItem {
            objectName: "duplicate"
            text: "Duplicate"
            onTriggered: selection.duplicatePaletteRequested(rowMenu.paletteObject)
        }
        MenuItem {
            objectName: "rename"
            text: "Rename"
            visible: !rowMenu.isDefault && rowMenu.paletteObject !== null && !rowMenu.paletteObject.isReadOnly
            height: visible ? implicitHeight : 0
            onTriggered: selection.renamePaletteRequested(rowMenu.paletteObject)
        }
        MenuItem {
            objectName: "delete"
            text: "Delete"
            visible: !rowMenu.isDefault
            height: visible ? implicitHeight : 0
            onTriggered: selection.deletePaletteRequested(rowMenu.paletteObject, rowMenu.row)
        }
    }
}
