import QtQuick
import QtQuick.Controls
import "../controls"

// The save always in sight under the views, with the action's texts:
// a blocked document names its reason on the button itself.
Rectangle {
    id: bar

    // The "PROCESS AND SAVE" action, with its tooltip.
    required property var saveAction

    height: 64
    color: Theme.toneL1

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.toneL3
    }

    JDialogButtonHover {
        objectName: "mainProcessAndSaveButton"
        anchors.centerIn: parent
        width: 250
        height: 40
        action: bar.saveAction
        buttonBackgroundColor: Theme.primaryButtonEnabledColor
        ToolTip.visible: hovered
        ToolTip.text: bar.saveAction.toolTip
    }
}
