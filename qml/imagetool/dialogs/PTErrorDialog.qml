import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled

// Shows a failure of loading, converting or exporting; the message is plain text.
Dialog {
    id: dialog

    property string message: ""

    function show(titleText, messageText) {
        title = titleText
        message = messageText
        open()
    }

    width: 480
    height: 220
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    background: Rectangle {
        radius: PTTheme.radius
        color: PTTheme.panelBackground
        border.color: PTTheme.border
    }
    header: Text {
        objectName: "errorTitle"
        padding: 16
        text: dialog.title
        color: PTTheme.warning
        font.pixelSize: PTTheme.titleFontSize
        font.bold: true
    }

    ScrollView {
        anchors.fill: parent
        clip: true

        TextArea {
            objectName: "errorMessage"
            readOnly: true
            text: dialog.message
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: PTTheme.textPrimary
            background: null
        }
    }
    footer: RowLayout {
        Item {
            Layout.fillWidth: true
        }
        PTButton {
            objectName: "errorDismissButton"
            text: "Dismiss"
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
    }
}
