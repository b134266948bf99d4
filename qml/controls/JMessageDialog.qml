import QtQuick
import QtQuick.Controls

// A modal message in the window's overlay. The default footer has one "OK"
// button; a host replaces `footer` with its own JDialogFooter, whose buttons
// close the dialog by role: accept and yes emit `accepted`, reject and no
// emit `rejected`, and a destructive button emits `discarded` alone.
Dialog {
    id: dialog

    property string text: ""
    // Text.PlainText when the text carries names from files.
    property int textFormat: Text.AutoText
    property bool closeButtonVisible: false
    property color dialogBackgroundColor: Theme.toneW

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 480
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    topPadding: 12

    // A destructive choice ends the dialog too, without counting as a rejection.
    onDiscarded: close()

    background: Rectangle {
        color: dialog.dialogBackgroundColor
        radius: 6
        border.color: Theme.toneL3
    }

    header: Item {
        implicitHeight: Math.max(titleText.implicitHeight, closeButton.implicitHeight) + 24

        Text {
            id: titleText
            objectName: "messageTitle"
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.title
            visible: text.length > 0
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.toneD1
            elide: Text.ElideRight
        }

        JToolButton {
            id: closeButton
            objectName: "messageCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: dialog.closeButtonVisible
            focusPolicy: Qt.NoFocus
            text: "\u00d7"
            font.pixelSize: 22
            display: AbstractButton.TextOnly
            Accessible.name: "Close"
            onClicked: dialog.reject()
        }
    }

    contentItem: Text {
        objectName: "messageText"
        text: dialog.text
        font: Theme.descriptionText
        color: Theme.toneD1
        wrapMode: Text.Wrap
        textFormat: dialog.textFormat
    }

    footer: JDialogFooter {
        acceptName: "messageOkButton"
        acceptText: "OK"
    }
}
