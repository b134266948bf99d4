pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The wells of the selected palette that the tool visits: click a well to
// use it for an action, or edit the four ordered lists; the summary below
// tells in words what the tool will do.
ColumnLayout {
    id: setup

    required property var editor
    readonly property RvTool tool: editor.copy
    readonly property RvToolLibrary library: editor.library
    readonly property string noPaletteID: "{00000000-0000-0000-0000-000000000000}"
    readonly property RvPaletteWrapper paletteObject: library ? library.selectedPalette : null
    readonly property string paletteUuid: paletteObject ? "" + paletteObject.uuid() : ""
    readonly property bool hasPalette: paletteObject !== null && paletteUuid !== noPaletteID
    readonly property int locationCount: paletteObject ? paletteObject.locationCount : 0
    // [action word in the tool's operations, list title, various-map property]
    readonly property var lists: [["Refill", "Refill Locations", "paletteRefillLocations"],
        ["Prime", "Prime/Wash Locations", "palettePrimeLocations"],
        ["PreRefill", "Pre-Refill Locations", "palettePreRefillLocations"],
        ["PostRefill", "Post-Refill Locations", "palettePostRefillLocations"]]
    property int clickedLocation: 0
    readonly property alias wellMenu: wellMenu

    function locations(action) {
        return editor.revision >= 0 && tool && hasPalette
                ? Array.from(tool["getPalette" + action + "Locations"](paletteUuid)) : [];
    }

    function toggle(action, number) {
        tool["togglePalette" + action + "Location"](paletteUuid, number, locationCount);
        editor.edited();
    }

    function clearLocation(number) {
        tool.clearPaletteLocation(paletteUuid, number);
        editor.edited();
    }

    function listOperation(operation, action, args) {
        tool[operation.replace("%1", action)](paletteUuid, ...args);
        editor.edited();
    }

    spacing: 6

    JText {
        text: "Tool Macro Setup"
        font: Theme.sectionTitle
    }

    JText {
        Layout.fillWidth: true
        visible: !setup.hasPalette
        wrapMode: Text.WordWrap
        text: "Select a palette to choose the wells this tool visits."
        color: Theme.toneD2
    }

    JPaletteGenerator {
        objectName: "macroPalette"
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        visible: setup.hasPalette
        paletteObject: setup.hasPalette ? setup.paletteObject : null
        library: setup.library
        interactive: true
        selectedTool: setup.tool
        paletteUuid: setup.paletteUuid
        onLocationClicked: (number, globalX, globalY) => {
            setup.clickedLocation = number;
            const local = setup.mapFromGlobal(globalX, globalY);
            wellMenu.popup(setup, local.x, local.y);
        }
    }

    JMenu {
        id: wellMenu

        objectName: "wellMenu"

        MenuItem {
            objectName: "useForRefill"
            text: "Use for Refill"
            onTriggered: setup.toggle("Refill", setup.clickedLocation)
        }
        MenuItem {
            objectName: "useForPrime"
            text: "Use for Prime/Wash"
            onTriggered: setup.toggle("Prime", setup.clickedLocation)
        }
        MenuItem {
            objectName: "useForPreRefill"
            text: "Use for Pre-Refill"
            onTriggered: setup.toggle("PreRefill", setup.clickedLocation)
        }
        MenuItem {
            objectName: "useForPostRefill"
            text: "Use for Post-Refill"
            onTriggered: setup.toggle("PostRefill", setup.clickedLocation)
        }
        MenuItem {
            objectName: "clearWell"
            text: "Clear from this tool"
            onTriggered: setup.clearLocation(setup.clickedLocation)
        }
    }

    Repeater {
        model: setup.hasPalette ? setup.lists : []

        ColumnLayout {
            id: list

            required property var modelData
            readonly property string action: modelData[0]
            readonly property var numbers: setup.locations(action)

            objectName: "locations_" + action
            Layout.fillWidth: true
            spacing: 2

            JText {
                text: list.modelData[1]
                font.bold: true
            }

            Repeater {
                model: list.numbers

                RowLayout {
                    id: entry

                    required property var modelData
                    required property int index

                    SpinBox {
                        objectName: "number"
                        from: 1
                        to: Math.max(1, setup.locationCount)
                        value: entry.modelData
                        editable: true
                        onValueModified: setup.listOperation("setPalette%1LocationAt", list.action,
                                                             [entry.index, value, setup.locationCount])
                    }
                    Button {
                        objectName: "up"
                        text: "\u2191"
                        enabled: entry.index > 0
                        onClicked: setup.listOperation("movePalette%1Location", list.action, [entry.index, entry.index - 1])
                    }
                    Button {
                        objectName: "remove"
                        text: "\u2715"
                        onClicked: setup.listOperation("removePalette%1LocationAt", list.action, [entry.index])
                    }
                }
            }

            RowLayout {
                SpinBox {
                    id: newNumber

                    objectName: "newNumber"
                    from: 1
                    to: Math.max(1, setup.locationCount)
                    editable: true
                }
                Button {
                    objectName: "add"
                    text: "Add"
                    enabled: setup.locationCount > 0
                    onClicked: setup.listOperation("addPalette%1Location", list.action, [newNumber.value])
                }
            }
        }
    }

    JText {
        objectName: "narrative"
        Layout.fillWidth: true
        visible: setup.hasPalette
        text: setup.editor.revision >= 0 && setup.tool && setup.hasPalette
              ? setup.tool.generateBehaviorNarrative(setup.paletteUuid, setup.editor.unitsInMM) : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        font.family: "monospace"
        font.pixelSize: 12
    }
}
