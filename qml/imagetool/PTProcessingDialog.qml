import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled

// Covers the window while a conversion runs; Cancel and Escape ask the
// backend to stop.
Popup {
    id: overlay

    property real progress: 0
    property string stage: ""
    property string status: ""

    signal cancelRequested

    function start() {
        progress = 0
        stage = ""
        status = ""
        open()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: "#CC101114"
    }

    contentItem: FocusScope {
        focus: true
        Keys.onEscapePressed: overlay.cancelRequested()

        Rectangle {
            anchors.centerIn: parent
            width: 360
            height: column.implicitHeight + 40
            radius: PTTheme.radius
            color: PTTheme.panelBackground
            border.color: PTTheme.border

            ColumnLayout {
                id: column

                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 10

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Processing"
                    color: PTTheme.textPrimary
                    font.pixelSize: PTTheme.titleFontSize
                    font.bold: true
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: overlay.visible
                }
                Text {
                    objectName: "processingStageText"
                    Layout.alignment: Qt.AlignHCenter
                    text: overlay.stage !== "" ? overlay.stage : "Initializing..."
                    color: PTTheme.textPrimary
                    font.pixelSize: PTTheme.fontSize
                }
                ProgressBar {
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: overlay.progress
                }
                Text {
                    objectName: "processingPercentText"
                    Layout.alignment: Qt.AlignHCenter
                    visible: overlay.progress > 0
                    text: Math.round(overlay.progress * 100) + "%"
                    color: PTTheme.textSecondary
                    font.pixelSize: PTTheme.fontSize
                }
                Text {
                    objectName: "processingStatusText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: overlay.status !== "" ? overlay.status : "Please wait..."
                    textFormat: Text.PlainText
                    color: PTTheme.textSecondary
                    font.pixelSize: PTTheme.smallFontSize
                    wrapMode: Text.WordWrap
                }
                PTButton {
                    objectName: "processingCancelButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Cancel"
                    onClicked: overlay.cancelRequested()
                }
            }
        }
    }
}
