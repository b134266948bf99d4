import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// Name, type, colour, maker, version, description, width and painting mode.
ColumnLayout {
    id: section

    required property var editor
    readonly property RvTool tool: editor.copy
    readonly property bool toolsetMode: editor.mode === "toolset"
    readonly property var types: [["Ballpoint", 0], ["Fountain", 1], ["Gel", 2], ["Felt", 3],
        ["Paintbrush", 4], ["Calligraphy", 5], ["Other", 99]]
    readonly property var paintingModes: ["Manual", "WaterColor", "WaterColor + Post-Dip", "Tempera", "Dip Pen"]
    readonly property bool colorVarious: tool !== null && (tool.color === null || editor.isVarious("color"))
    readonly property color shownColor: tool && tool.color
                                        ? Qt.rgba(tool.color.a / 255, tool.color.b / 255, tool.color.c / 255,
                                                  tool.color.alpha / 255)
                                        : "transparent"

    // One text setting; in toolset mode an empty text the tools differ in
    // reads "Various".
    component TextRow: RowLayout {
        id: row

        property var editor
        property string property
        property string label
        readonly property RvTool tool: editor ? editor.copy : null

        objectName: "text_" + property
        Layout.fillWidth: true

        JText {
            Layout.preferredWidth: 190
            text: row.label
        }
        TextField {
            id: input

            function shown() {
                return row.tool ? row.tool[row.property] : "";
            }

            objectName: "input"
            Layout.fillWidth: true
            enabled: row.tool !== null
            text: shown()
            placeholderText: row.editor && row.editor.isVarious(row.property) ? "Various" : ""
            font: Theme.descriptionText
            selectByMouse: true
            onEditingFinished: {
                if (row.tool && text !== row.tool[row.property])
                    row.editor.writeValue(row.property, text);
                text = Qt.binding(shown);
            }
        }
    }

    spacing: 6

    JText {
        text: "Identity"
        font: Theme.sectionTitle
    }

    TextRow {
        visible: !section.toolsetMode
        editor: section.editor
        property: "name"
        label: "Tool Name"
    }

    RowLayout {
        objectName: "toolsetNameRow"
        Layout.fillWidth: true
        visible: section.toolsetMode

        JText {
            Layout.preferredWidth: 190
            text: "Toolset Name"
        }
        TextField {
            id: toolsetNameField

            objectName: "toolsetName"
            Layout.fillWidth: true
            text: section.editor.toolsetName
            font: Theme.descriptionText
            selectByMouse: true
            onTextEdited: section.editor.toolsetName = text
        }
    }
    JText {
        objectName: "toolsetNameTaken"
        Layout.leftMargin: 196
        visible: section.editor.toolsetNameTaken
        text: "Another toolset already has this name."
        color: Theme.toneTangerine
    }

    RowLayout {
        Layout.fillWidth: true

        JText {
            Layout.preferredWidth: 190
            text: "Tool Type"
        }
        ComboBox {
            id: typeBox

            readonly property int stored: section.tool ? section.tool.type : 99
            readonly property bool various: ToolMath.isVariousNumber(stored)

            objectName: "toolType"
            Layout.preferredWidth: 200
            enabled: section.tool !== null
            model: section.types.map(entry => entry[0])
            function shownIndex() {
                return section.types.findIndex(entry => entry[1] === stored);
            }

            currentIndex: shownIndex()
            displayText: various ? "Various" : (currentIndex < 0 ? "Unknown (%1)".arg(stored) : currentText)
            onActivated: index => {
                section.editor.writeValue("type", section.types[index][1]);
                currentIndex = Qt.binding(shownIndex);
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true

        JText {
            Layout.preferredWidth: 190
            text: "Color"
        }
        Button {
            objectName: "colorButton"
            implicitWidth: 64
            implicitHeight: 28
            enabled: section.tool !== null
            onClicked: {
                colorDialog.selectedColor = section.shownColor;
                colorDialog.open();
            }

            background: Rectangle {
                radius: 4
                color: section.colorVarious ? Theme.toneL1 : section.shownColor
                border.color: Theme.toneD3
            }
            contentItem: JText {
                text: section.colorVarious ? "Various" : ""
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    TextRow {
        editor: section.editor
        property: "manufacturer"
        label: "Manufacturer"
    }
    TextRow {
        editor: section.editor
        property: "versionNumber"
        label: "Version"
    }
    TextRow {
        editor: section.editor
        property: "description"
        label: "Description"
    }

    JToolNumberField {
        editor: section.editor
        property: "toolWidth"
        kind: "length"
        label: "Tool Width"
        minimum: 0
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true

        JText {
            Layout.preferredWidth: 190
            text: "Painting Mode"
        }
        ComboBox {
            readonly property string stored: section.tool ? section.tool.paintingMode : ""

            function shownIndex() {
                return section.paintingModes.indexOf(stored);
            }

            objectName: "paintingMode"
            Layout.preferredWidth: 200
            enabled: section.tool !== null
            model: section.paintingModes
            currentIndex: shownIndex()
            displayText: stored.length === 0 && section.editor.isVarious("paintingMode")
                         ? "Various" : (currentIndex < 0 ? stored : currentText)
            onActivated: index => {
                section.editor.writeValue("paintingMode", section.paintingModes[index]);
                currentIndex = Qt.binding(shownIndex);
            }
        }
    }

    ColorDialog {
        id: colorDialog

        title: "Tool Color"
        options: ColorDialog.ShowAlphaChannel
        onAccepted: section.editor.applyColor(selectedColor)
    }
}
