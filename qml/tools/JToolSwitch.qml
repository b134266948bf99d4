import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// One on/off setting of the edit copy. In toolset mode a setting the tools
// differ in shows half-checked until the user sets it.
CheckBox {
    id: toggle

    required property var editor
    property string property: ""
    property string toolTip: ""

    readonly property RvTool tool: editor.copy
    readonly property bool various: editor.isVarious(property)
                                    || (property === "enableTwoStageLift" && tool !== null
                                        && tool.enableTwoStageLiftVarious)

    function boundState() {
        return various ? Qt.PartiallyChecked : (tool && tool[property] ? Qt.Checked : Qt.Unchecked);
    }

    objectName: "switch_" + property
    enabled: tool !== null
    tristate: various
    checkState: boundState()
    nextCheckState: () => (checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked)
    font: Theme.descriptionText
    onClicked: {
        editor.writeValue(property, checkState === Qt.Checked);
        checkState = Qt.binding(boundState);
    }

    JToolTip {
        text: toggle.toolTip
        active: toggle.hovered
    }
}
