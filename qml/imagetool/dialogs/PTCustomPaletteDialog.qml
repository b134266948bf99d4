pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Pictorine.Components.Styled
import "../PTColor.js" as PTColor

// Edits the custom palette; every change reaches the owner at once through
// `colorsEdited`, so OK and Cancel only close.
Dialog {
    id: dialog

    readonly property int maxColors: 16
    readonly property var startColors: ["#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF", "#000000", "#FFFFFF"]
    readonly property var presets: [
        { "name": "Primary", "colors": ["#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF"] },
        { "name": "Warm", "colors": ["#FF0000", "#FF4500", "#FFA500", "#FFD700", "#FF6347", "#DC143C"] },
        { "name": "Cool", "colors": ["#0000FF", "#4169E1", "#1E90FF", "#00CED1", "#48D1CC", "#00FFFF"] },
        { "name": "Pastels", "colors": ["#FFB3BA", "#FFDFBA", "#FFFFBA", "#BAFFC9", "#BAE1FF", "#E0BBE4"] },
        { "name": "Earth", "colors": ["#8B4513", "#A0522D", "#D2691E", "#CD853F", "#DEB887", "#BC8F8F"] },
        { "name": "Monochrome", "colors": ["#000000", "#4F4F4F", "#8F8F8F", "#AFAFAF", "#CFCFCF", "#FFFFFF"] }
    ]

    property var colors: []
    // Where new colours draw their chance from (tests pass a fixed sequence).
    property var random: Math.random
    property int editedIndex: -1

    signal colorsEdited(var colors)

    function openWith(current) {
        const empty = !current || current.length === 0
        setColors(empty ? startColors : current)
        open()
    }
    function setColors(list) {
        colors = list.slice(0, maxColors)
        colorsEdited(colors)
    }
    function addColor() {
        if (colors.length >= maxColors)
            return
        setColors(colors.concat([PTColor.randomVibrant(random)]))
    }
    function removeColor(index) {
        const list = colors.slice()
        list.splice(index, 1)
        setColors(list)
    }
    function replaceColor(index, hex) {
        const list = colors.slice()
        list[index] = hex.toUpperCase()
        setColors(list)
    }
    function applyPreset(name) {
        for (const preset of presets) {
            if (preset.name === name)
                setColors(preset.colors)
        }
    }

    title: "Custom Palette"
    width: 520
    height: 540
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    background: Rectangle {
        radius: PTTheme.radius
        color: PTTheme.panelBackground
        border.color: PTTheme.border
    }
    header: RowLayout {
        Text {
            Layout.margins: 16
            text: dialog.title
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.titleFontSize
            font.bold: true
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "paletteCountText"
            Layout.rightMargin: 16
            text: dialog.colors.length + " / " + dialog.maxColors + " colors"
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.fontSize
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ListView {
            id: list

            objectName: "paletteList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            model: dialog.colors

            delegate: RowLayout {
                id: entry

                required property int index
                required property string modelData

                width: list.width
                spacing: 8

                Rectangle {
                    width: 28
                    height: 22
                    radius: 3
                    color: entry.modelData
                    border.color: PTTheme.border

                    MouseArea {
                        anchors.fill: parent
                        onClicked: entryEdit.clicked()
                    }
                }
                PTButton {
                    id: entryEdit

                    text: "Edit"
                    onClicked: {
                        dialog.editedIndex = entry.index
                        colorDialog.selectedColor = entry.modelData
                        colorDialog.open()
                    }
                }
                TextField {
                    objectName: "hexField" + entry.index
                    Layout.fillWidth: true
                    text: entry.modelData
                    color: PTTheme.textPrimary
                    validator: RegularExpressionValidator { regularExpression: /#[0-9A-Fa-f]{0,6}/ }
                    onTextEdited: {
                        if (text.length === 7)
                            dialog.replaceColor(entry.index, text)
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus && text.length !== 7)
                            text = entry.modelData
                    }
                }
                PTButton {
                    objectName: "removeColor" + entry.index
                    text: "×"
                    onClicked: dialog.removeColor(entry.index)
                }
            }
        }
        Column {
            objectName: "emptyPaletteText"
            visible: dialog.colors.length === 0
            Layout.alignment: Qt.AlignHCenter
            spacing: 4

            Text {
                text: "No colors in palette"
                color: PTTheme.textPrimary
                font.pixelSize: PTTheme.fontSize
            }
            Text {
                text: "Click \"Add Color\" or load a preset below"
                color: PTTheme.textSecondary
                font.pixelSize: PTTheme.smallFontSize
            }
        }
        PTButton {
            objectName: "addColorButton"
            text: "+ Add Color"
            enabled: dialog.colors.length < dialog.maxColors
            onClicked: dialog.addColor()
        }
        Text {
            text: "Quick Presets"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
            font.bold: true
        }
        GridLayout {
            columns: 3
            Layout.fillWidth: true

            Repeater {
                model: dialog.presets

                PTButton {
                    required property var modelData

                    objectName: "preset_" + modelData.name
                    Layout.fillWidth: true
                    text: modelData.name
                    onClicked: dialog.applyPreset(modelData.name)
                }
            }
        }
    }
    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        PTButton {
            text: "Cancel"
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
        PTButton {
            text: "OK"
            primary: true
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
    }

    ColorDialog {
        id: colorDialog

        onAccepted: {
            if (dialog.editedIndex >= 0 && dialog.editedIndex < dialog.colors.length)
                dialog.replaceColor(dialog.editedIndex, PTColor.hex(selectedColor))
        }
    }
}
