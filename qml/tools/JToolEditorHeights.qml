pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The six Z heights under the machine's own names (which fields a machine
// shows depends on it, on brushes and on the Z display mode), each with its
// available range, and the switch between relative and absolute heights.
ColumnLayout {
    id: section

    required property var editor
    readonly property RvTool tool: editor.copy
    readonly property ZFieldBridge bridge: editor.zBridge
    readonly property int machineType: editor.machineType
    readonly property bool absolute: tool !== null && tool.effectiveAbsoluteZ
    // The machine type picks the labels: its catalogue entry names their kind.
    // Bumped when the park-height source changes the labels.
    property int labelsRevision: 0
    readonly property var labels: labelsRevision >= 0 && bridge && tool
                                  ? bridge.getLabels(tool.isBrushTool, absolute, machineType)
                                  : ({})
    readonly property string zOffsetProperty: absolute ? "userCanvasZ" : "zOffset"

    // [property, label key]
    readonly property var rows: [["displayPenUpHeight", "penUp"], ["displayPenDownHeight", "drawDepth"],
        ["displaySetupHeight", "setupBlockHeight"], [zOffsetProperty, "zOffset"],
        ["displayWaterHeight", "water"], ["displayPaintHeight", "paint"]]

    spacing: 6

    Connections {
        target: section.bridge
        ignoreUnknownSignals: true

        function onLabelsChanged() {
            section.labelsRevision += 1;
        }
    }

    JText {
        text: "Heights"
        font: Theme.sectionTitle
    }

    Repeater {
        model: section.rows

        JToolNumberField {
            required property var modelData

            editor: section.editor
            property: modelData[0]
            rangeField: modelData[0]
            kind: "length"
            label: section.labels[modelData[1] + "Label"] || ""
            visible: section.labels[modelData[1] + "Visible"] === true
            Layout.fillWidth: true
        }
    }

    CheckBox {
        objectName: "enableAbsoluteZPositions"
        visible: section.tool !== null && !section.tool.pressureDepthModel
        text: section.editor.machine ? section.editor.machine.getLabel("enableAbsoluteZPositions", section.machineType)
                                     : "Enable Absolute Z Positions"
        font: Theme.descriptionText
        checked: section.editor.settings !== null && section.editor.settings.enableAbsoluteZPositions
        onToggled: {
            if (section.editor.settings)
                section.editor.settings.enableAbsoluteZPositions = checked;
            checked = Qt.binding(() => section.editor.settings !== null
                                       && section.editor.settings.enableAbsoluteZPositions);
        }

        HoverHandler {
            id: absoluteHover
        }
        JToolTip {
            text: section.editor.machine ? section.editor.machine.getTooltip("enableAbsoluteZPositions",
                                                                             section.machineType) : ""
            active: absoluteHover.hovered
        }
    }
}
