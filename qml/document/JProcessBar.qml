import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// The save always in sight under the views, with the action's texts:
// a blocked document names its reason on the button itself, and a document
// none of whose colours, layers or groups has a tool says so beside it.
Rectangle {
    id: bar

    // The "PROCESS AND SAVE" action, with its tooltip.
    required property var saveAction
    property SvgConverter converter: App.svgConverter
    property RvToolLibrary library: App.toolLibrary
    readonly property RvToolAssignmentManager manager: library ? library.toolAssignmentManager : null

    readonly property string noTool: "{00000000-0000-0000-0000-000000000000}"
    // Set when a loaded document has keys and not one of them has a tool.
    property bool nothingAssigned: false

    function refreshAssignments() {
        if (!converter || !manager || converter.fileCount < 1) {
            nothingAssigned = false
            return
        }
        const keys = converter.knownKeysForFill()
        nothingAssigned = keys.length > 0 && keys.every(key => "" + manager.getToolAssignment(key) === noTool)
    }

    height: 64
    color: Theme.toneL1

    Connections {
        target: bar.manager
        ignoreUnknownSignals: true
        function onAssignmentsChanged() {
            Qt.callLater(bar.refreshAssignments)
        }
        function onToolAssignmentsRestored() {
            Qt.callLater(bar.refreshAssignments)
        }
    }

    Connections {
        target: bar.converter
        ignoreUnknownSignals: true
        function onFileCountChanged() {
            Qt.callLater(bar.refreshAssignments)
        }
        function onActiveFileIndexChanged() {
            Qt.callLater(bar.refreshAssignments)
        }
        function onDocumentOpened() {
            Qt.callLater(bar.refreshAssignments)
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.toneL3
    }

    JDialogButtonHover {
        id: saveButton
        objectName: "mainProcessAndSaveButton"
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        // The note needs the room beside the button.
        anchors.horizontalCenterOffset: bar.nothingAssigned ? 12 + width / 2 - bar.width / 2 : 0
        width: 250
        height: 40
        action: bar.saveAction
        buttonBackgroundColor: Theme.primaryButtonEnabledColor
        ToolTip.visible: hovered
        ToolTip.text: bar.saveAction.toolTip
    }

    Text {
        objectName: "noToolsNote"
        anchors.left: saveButton.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.nothingAssigned
        text: qsTr("No tool is assigned, so nothing would be drawn: choose tools in Prepare or AUTO-ASSIGN TOOLS.")
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Theme.toneTangerine
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
