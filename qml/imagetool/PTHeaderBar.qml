import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled

// The window's top bar: load, process, auto refresh, reset and close.
Rectangle {
    id: bar

    property bool imageLoaded: false
    property bool processing: false
    property bool autoRefresh: true
    property bool pendingChanges: false
    readonly property bool processHighlighted: !autoRefresh && pendingChanges

    signal loadImageRequested
    signal processRequested
    signal autoRefreshToggled(bool enabled)
    signal resetRequested
    signal closeRequested

    implicitHeight: 60
    color: PTTheme.panelBackground

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: PTTheme.border
    }
    Text {
        anchors.centerIn: parent
        text: "Image Processor"
        color: PTTheme.textPrimary
        font.pixelSize: PTTheme.titleFontSize
        font.bold: true
    }
    RowLayout {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        PTButton {
            objectName: "loadImageButton"
            text: bar.imageLoaded ? "Change Image" : "Load Image"
            primary: !bar.imageLoaded
            onClicked: bar.loadImageRequested()
        }
        Rectangle {
            objectName: "processFrame"
            visible: bar.imageLoaded
            implicitWidth: processButton.implicitWidth + 6
            implicitHeight: processButton.implicitHeight + 6
            radius: PTTheme.radius + 2
            color: "transparent"
            border.width: 2
            border.color: bar.processHighlighted ? PTTheme.success : "transparent"

            PTButton {
                id: processButton

                objectName: "processImageButton"
                anchors.centerIn: parent
                text: "Process Image"
                enabled: !bar.processing
                opacity: bar.processHighlighted ? 0.7 : 1
                onClicked: bar.processRequested()
            }
        }
        PTCheckBox {
            objectName: "autoRefreshCheck"
            visible: bar.imageLoaded
            text: "Auto Refresh"
            checked: bar.autoRefresh
            onToggled: bar.autoRefreshToggled(checked)
        }
    }
    RowLayout {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        PTButton {
            objectName: "resetButton"
            text: "Reset"
            onClicked: bar.resetRequested()
        }
        PTButton {
            objectName: "closeButton"
            text: "Close"
            onClicked: bar.closeRequested()
        }
    }
}
