pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A modal message in the window's overlay. The default footer has one "OK"
// button; a host replaces `footer` with its own JDialogFooter, whose buttons
// close the dialog by role: accept and yes emit `accepted`, reject and no
// emit `rejected`, and a destructive button emits `discarded` alone.
//
// The window keeps a few dozen of these from the start, so each is built
// from the bare dialog: the styled one would make a title label and a button
// box of its own that every message here replaces.
T.Dialog {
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
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    topPadding: 12

    // A destructive choice ends the dialog too, without counting as a rejection.
    onDiscarded: close()

    // Enter presses the highlighted button, or the button that has the
    // keyboard; a field of several lines keeps it for its line breaks. A
    // question whose every answer has lasting effects turns it off.
    property bool enterPressesDefault: true
    readonly property Item defaultButton: footer && footer.acceptButton !== undefined ? footer.acceptButton : null
    readonly property Item focusedItem: contentItem ? contentItem.Window.activeFocusItem : null
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened && dialog.enterPressesDefault && !(dialog.focusedItem && dialog.focusedItem.textDocument !== undefined
                                    && !dialog.focusedItem.readOnly)
        onActivated: {
            const focused = dialog.focusedItem
            if (focused instanceof T.AbstractButton && focused.enabled && focused.visible)
                focused.clicked()
            else if (dialog.defaultButton && dialog.defaultButton.enabled && dialog.defaultButton.visible)
                dialog.defaultButton.clicked()
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    background: Rectangle {
        color: dialog.dialogBackgroundColor
        radius: 6
        border.color: Theme.toneL3
    }

    header: Item {
        // Room for the close button whether or not it is offered, so that
        // every message's title sits alike.
        readonly property real closeButtonHeight: 42

        implicitHeight: Math.max(titleText.implicitHeight, closeButtonSlot.button ? closeButtonSlot.implicitHeight
                                                                                  : closeButtonHeight) + 24

        Text {
            id: titleText
            objectName: "messageTitle"
            anchors.left: parent.left
            anchors.right: closeButtonSlot.left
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

        // Few messages offer it: made only for those (see makeCloseButton).
        Item {
            id: closeButtonSlot

            property Item button: null

            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: button && button.visible ? button.implicitWidth : 0
            implicitHeight: button ? button.implicitHeight : 0
        }
    }

    // Hosts with contents of their own set `contentItem`; the plain message
    // text is made only for the rest (the bare dialog would otherwise make
    // both).
    Component {
        id: messageText

        Text {
            objectName: "messageText"
            text: dialog.text
            font: Theme.descriptionText
            color: Theme.toneD1
            wrapMode: Text.Wrap
            textFormat: dialog.textFormat
        }
    }

    // Most hosts give their own footer; the plain "OK" one is made for the rest.
    Component {
        id: okFooter

        JDialogFooter {
            acceptName: "messageOkButton"
            acceptText: "OK"
        }
    }

    Component {
        id: closeButton

        JToolButton {
            objectName: "messageCloseButton"
            visible: dialog.closeButtonVisible
            focusPolicy: Qt.NoFocus
            text: "\u00d7"
            font.pixelSize: 22
            display: AbstractButton.TextOnly
            Accessible.name: "Close"
            onClicked: dialog.reject()
        }
    }

    // Only once the dialog is complete: a bound component can't be made
    // while a derived file is still setting the dialog up.
    property bool complete: false
    function makeCloseButton() {
        if (complete && closeButtonVisible && !closeButtonSlot.button)
            closeButtonSlot.button = closeButton.createObject(closeButtonSlot)
    }
    onCloseButtonVisibleChanged: makeCloseButton()

    Component.onCompleted: {
        complete = true
        makeCloseButton()
        // Without contents of its own the dialog holds only its empty
        // default container, which then takes the text.
        if (String(contentItem).startsWith("QQuickContentItem") && contentItem.children.length === 0) {
            const shown = messageText.createObject(contentItem)
            shown.width = Qt.binding(() => shown.parent ? shown.parent.width : 0)
        }
        // Made under the header, an item that lives as long as the dialog.
        if (!footer)
            footer = okFooter.createObject(header)
    }
}
