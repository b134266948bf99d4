pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// When the tool refills, its switches, its four macro actions (where each
// takes its height from, how often it runs) and its six macro texts.
ColumnLayout {
    id: section

    required property var editor
    readonly property RvTool tool: editor.copy
    readonly property PlotterConfigManager machine: editor.machine
    readonly property int refillMode: tool ? tool.refillMode : 0
    readonly property var modes: ["No Refills", "By Distance", "By Stroke"]
    readonly property var sources: [["Water", 1], ["Paint", 2], ["Other", 0]]
    readonly property var switches: [["holdOnToolchange", "Hold Position on Tool Change"],
        ["autoChangeColors", "Auto Change Colors"], ["reInkAfterDistance", "Re-ink After Distance"],
        ["reInkPerStroke", "Re-ink Per Stroke"], ["preDipInWater", "Pre-dip in Water"],
        ["postDipInWater", "Post-dip in Water"], ["reInkWithWaterOnly", "Re-ink with Water Only"],
        ["refillAfterInstall", "Refill After Install"]]
    readonly property var actions: [
        {"title": "Prime/Wash", "source": "primeActionSource", "z": "displayPrimeZ",
            "depthLabel": "Prime/Wash Depth", "count": "primeActionCount", "countLabel": "Prime/Wash Count",
            "interval": "", "intervalLabel": ""},
        {"title": "Pre-Refill", "source": "preRefillActionSource", "z": "displayPreRefillZ",
            "depthLabel": "Pre-Refill Depth", "count": "preRefillActionCount",
            "countLabel": "Pre-Refill Action Count", "interval": "preRefillInterval",
            "intervalLabel": "Pre-Refill Interval"},
        {"title": "Refill", "source": "refillActionSource", "z": "displayRefillZ", "depthLabel": "Refill Depth",
            "count": "refillActionCount", "countLabel": "Refill Action Count", "interval": "",
            "intervalLabel": ""},
        {"title": "Post-Refill", "source": "postRefillActionSource", "z": "displayPostRefillZ",
            "depthLabel": "Post-Refill Depth", "count": "postRefillActionCount",
            "countLabel": "Post-Refill Action Count", "interval": "postRefillInterval",
            "intervalLabel": "Post-Refill Interval"}
    ]
    // [property, label]: the texts are edited as stored, placeholders and all.
    readonly property var macros: [["startAction", "Start Macro"], ["changeAction", "Tool Change Macro"],
        ["primeAction", "Prime/Wash Macro"], ["preRefillAction", "Pre-Refill Macro"],
        ["refillAction", "Refill Macro"], ["postRefillAction", "Post-Refill Macro"]]

    function storedText(property) {
        if (!tool)
            return "";
        return tool["stored" + property.charAt(0).toUpperCase() + property.slice(1)]();
    }

    spacing: 6

    JText {
        text: "Refill and Macros"
        font: Theme.sectionTitle
    }

    RowLayout {
        Layout.fillWidth: true

        JText {
            Layout.preferredWidth: 190
            text: "Refill Mode"
        }
        ComboBox {
            function shownIndex() {
                return section.refillMode >= 0 && section.refillMode <= 2 ? section.refillMode : -1;
            }

            objectName: "refillMode"
            Layout.preferredWidth: 200
            enabled: section.tool !== null
            model: section.modes
            currentIndex: shownIndex()
            displayText: ToolMath.isVariousNumber(section.refillMode) ? "Various"
                                                                      : (currentIndex < 0 ? "" + section.refillMode : currentText)
            onActivated: index => {
                section.editor.writeValue("refillMode", index);
                currentIndex = Qt.binding(shownIndex);
            }
        }
    }

    JToolNumberField {
        editor: section.editor
        property: "refillDist"
        kind: "distance"
        label: section.machine ? section.machine.getLabel("refillDist", section.editor.machineType) : "Refill Distance"
        unitOverride: section.editor.unitsInMM && section.machine ? section.machine.getUnits("refillDist",
                                                                                           section.editor.machineType) : ""
        toolTip: section.machine ? section.machine.getTooltip("refillDist", section.editor.machineType) : ""
        help: section.machine ? section.machine.getContextInfo("refillDist", section.editor.machineType) : ""
        minimum: 0
        visible: section.refillMode !== 0 && section.refillMode !== 2
        Layout.fillWidth: true
    }
    JToolNumberField {
        editor: section.editor
        property: "refillInterval"
        kind: "count"
        label: "Refill Stroke Count"
        minimum: 0
        visible: section.refillMode !== 0 && section.refillMode !== 1
        Layout.fillWidth: true
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 12
        rowSpacing: 0

        Repeater {
            model: section.switches

            JToolSwitch {
                required property var modelData

                editor: section.editor
                property: modelData[0]
                text: modelData[1]
            }
        }
    }

    JToolSwitch {
        editor: section.editor
        property: "enableMacros"
        text: "Enable Macros"
    }

    Repeater {
        model: section.actions

        ColumnLayout {
            id: action

            required property var modelData
            readonly property int source: section.tool ? section.tool[modelData.source] : 1

            objectName: "action_" + modelData.source
            Layout.fillWidth: true
            visible: section.tool !== null && section.tool.enableMacros
            spacing: 4

            JText {
                text: action.modelData.title
                font.bold: true
            }
            RowLayout {
                JText {
                    Layout.preferredWidth: 190
                    text: "Source"
                }
                ComboBox {
                    function shownIndex() {
                        return section.sources.findIndex(entry => entry[1] === action.source);
                    }

                    objectName: "source"
                    Layout.preferredWidth: 200
                    enabled: section.tool !== null
                    model: section.sources.map(entry => entry[0])
                    currentIndex: shownIndex()
                    displayText: section.editor.isVarious(action.modelData.source) ? "Various"
                                                                                   : (currentIndex < 0 ? "Other" : currentText)
                    onActivated: index => {
                        section.editor.writeValue(action.modelData.source, section.sources[index][1]);
                        currentIndex = Qt.binding(shownIndex);
                    }
                }
            }
            JToolNumberField {
                editor: section.editor
                property: action.modelData.z
                rangeField: action.modelData.z
                kind: "length"
                label: action.modelData.depthLabel
                editable: action.source !== 1 && action.source !== 2
                Layout.fillWidth: true
            }
            JToolNumberField {
                editor: section.editor
                property: action.modelData.count
                kind: "count"
                label: action.modelData.countLabel
                minimum: 0
                Layout.fillWidth: true
            }
            JToolNumberField {
                editor: section.editor
                property: action.modelData.interval
                kind: "count"
                label: action.modelData.intervalLabel
                minimum: 0
                visible: action.modelData.interval.length > 0
                Layout.fillWidth: true
            }
        }
    }

    Repeater {
        model: section.macros

        ColumnLayout {
            id: macro

            required property var modelData
            readonly property string property: modelData[0]

            objectName: "macro_" + property
            Layout.fillWidth: true
            spacing: 2

            JText {
                text: macro.modelData[1]
                font.bold: true
            }
            TextArea {
                id: storedField

                function shown() {
                    return section.editor.revision >= 0 ? section.storedText(macro.property) : "";
                }

                objectName: "stored"
                Layout.fillWidth: true
                enabled: section.tool !== null
                text: shown()
                placeholderText: section.editor.isVarious(macro.property) ? "Various" : ""
                font.family: "monospace"
                font.pixelSize: 13
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                onEditingFinished: {
                    if (section.tool && text !== section.storedText(macro.property))
                        section.editor.writeValue(macro.property, text);
                    text = Qt.binding(shown);
                }

                background: Rectangle {
                    border.color: storedField.activeFocus ? Theme.toneBlue : Theme.toneL3
                    radius: 4
                }
            }
            JText {
                objectName: "expanded"
                Layout.fillWidth: true
                visible: text.length > 0
                text: section.editor.revision >= 0 && section.tool ? section.tool[macro.property] : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideNone
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.toneD3
            }
        }
    }
}
