import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// Feeds and accelerations, bounded by the machine; the warnings for the
// machine; and, in advanced mode, how the tool lands and lifts.
ColumnLayout {
    id: section

    required property var editor
    readonly property RvTool tool: editor.copy
    readonly property PlotterConfigManager machine: editor.machine
    readonly property int machineType: editor.machineType
    readonly property var bounds: ToolMath.motionBounds(machine)
    readonly property bool toolsetMode: editor.mode === "toolset" && editor.grouping !== null
    readonly property bool advanced: editor.settings !== null && editor.settings.enableAdvancedMode
    // Toolset mode judges every tool of the toolset on the edited settings.
    readonly property var landing: editor.revision >= 0 && tool
                                   ? (toolsetMode ? editor.grouping.softTouchdownStateFor(tool) : null) : null
    readonly property var readout: landing ? landing.readout : (tool ? tool.zProfileReadout : null)
    readonly property bool noEffect: landing ? landing.noEffect : (tool !== null && tool.softTouchdownNoEffect)
    readonly property bool pastContactClamped: landing ? landing.pastContactClamped
                                                       : (tool !== null && tool.slowPastContactClamped)
    readonly property bool paperZoneInactive: landing ? landing.paperZoneInactive
                                                      : (tool !== null && tool.softLiftPaperZoneInactive)
    readonly property string longMoveWarning: editor.revision >= 0 && tool
                                              ? (toolsetMode ? editor.grouping.longZMoveWarningTextFor(tool)
                                                             : tool.longZMoveWarningText) : ""
    readonly property string ceilingWarning: editor.revision >= 0 && tool
                                             ? (toolsetMode ? editor.grouping.zCeilingWarningTextFor(tool)
                                                            : tool.zCeilingWarningText) : ""

    function tip(key) {
        return machine ? machine.getTooltip(key, machineType) : "";
    }

    function help(key) {
        return machine ? machine.getContextInfo(key, machineType) : "";
    }

    component Warning: JText {
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: Theme.toneTangerine
    }

    spacing: 6

    JText {
        text: "Motion"
        font: Theme.sectionTitle
    }

    JToolNumberField {
        editor: section.editor
        property: "xyFeedrate"
        kind: "speed"
        label: ToolMath.axisLabel("xyFeedrate", section.editor.axisLetters)
        toolTip: section.tip("xyFeedrate")
        help: section.help("xyFeedrate")
        minimum: 1
        maximum: section.bounds.xyFeed
        showRange: true
        Layout.fillWidth: true
    }
    JToolNumberField {
        editor: section.editor
        property: "zFeedrate"
        kind: "speed"
        label: "Z Feedrate"
        toolTip: section.tip("zFeedrate")
        help: section.help("zFeedrate")
        minimum: 1
        maximum: section.bounds.zFeed
        showRange: true
        Layout.fillWidth: true
    }
    JToolNumberField {
        editor: section.editor
        property: "xAccel"
        alsoProperty: "yAccel"
        kind: "accel"
        label: ToolMath.xyAccelLabel(section.editor.axisLetters)
        toolTip: section.tip("xAccel")
        help: section.help("xAccel")
        minimum: 1
        maximum: section.bounds.xyAccel
        showRange: true
        Layout.fillWidth: true
    }
    JToolNumberField {
        editor: section.editor
        property: "zAccel"
        kind: "accel"
        label: "Z Acceleration"
        toolTip: section.tip("zAccel")
        help: section.help("zAccel")
        minimum: 1
        maximum: section.bounds.zAccel
        showRange: true
        visible: section.machine !== null && section.machine.configurableZAccel
        Layout.fillWidth: true
    }

    Warning {
        objectName: "longZMoveWarning"
        text: section.longMoveWarning
    }
    Warning {
        objectName: "zCeilingWarning"
        text: section.ceilingWarning
    }

    ColumnLayout {
        objectName: "advancedMotion"
        Layout.fillWidth: true
        visible: section.advanced
        spacing: 6

        JToolSwitch {
            editor: section.editor
            property: "enableLeadInOut"
            text: "Enable Lead-In/Out"
        }
        JToolNumberField {
            editor: section.editor
            property: "leadAngle"
            kind: "angle"
            label: "Lead Angle"
            minimum: 30
            maximum: 90
            showRange: true
            Layout.fillWidth: true
        }
        JToolNumberField {
            editor: section.editor
            property: "approachAbovePaper"
            kind: "length"
            label: "Approach Above Paper"
            minimum: 0
            Layout.fillWidth: true
        }
        JToolNumberField {
            editor: section.editor
            property: "slowPastContact"
            kind: "length"
            label: "Slow Past Contact"
            rangeField: "slowPastContact"
            Layout.fillWidth: true
        }
        JToolNumberField {
            editor: section.editor
            property: "touchdownSpeed"
            kind: "speed"
            label: "Touchdown Speed"
            rangeField: "touchdownSpeed"
            Layout.fillWidth: true
        }
        JToolSwitch {
            editor: section.editor
            property: "enableTwoStageLift"
            text: "Soft Lift"
        }
        JToolNumberField {
            editor: section.editor
            property: "liftApproachHeight"
            kind: "length"
            label: "Soft Lift Top-Zone Height"
            toolTip: "A negative value chooses the height automatically."
            Layout.fillWidth: true
        }
        JToolNumberField {
            editor: section.editor
            property: "liftTouchdownSpeed"
            kind: "speed"
            label: "Soft Lift Top-Zone Speed"
            toolTip: "A negative value chooses the speed automatically."
            Layout.fillWidth: true
        }

        JZProfilePlot {
            objectName: "zProfilePlot"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            readout: section.readout
        }

        Warning {
            objectName: "noEffectNote"
            text: section.noEffect ? "Soft touchdown has no effect: the touchdown speed is not below the Z feed." : ""
        }
        Warning {
            objectName: "pastContactNote"
            text: section.pastContactClamped ? "Slow Past Contact goes deeper than the pen: it ends at the drawing depth." : ""
        }
        Warning {
            objectName: "paperZoneNote"
            text: section.paperZoneInactive ? "Soft Lift has no paper zone to leave slowly: Approach Above Paper is 0." : ""
        }
    }
}
