import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// An application-modal top-level window: a header with the title and a close
// button, the content (children of this item) inside `contentPadding`, and an
// optional footer of standard buttons.
//
// Every way of closing (header button, Escape, the standard Close key, the
// window system's close) only emits `closeRequested`; the host decides
// whether to hide the window, so it can ask about unsaved work first.
Window {
    id: window

    property string dialogTitle: ""
    // Footer buttons: 0 Close, 1 OK, 2 OK and Cancel, 3 Yes and No,
    // 4 Save and Cancel, 5 Apply and Cancel. Return accepts for 1 to 4 only;
    // Apply is never a keyboard default.
    property int buttonType: 2
    property bool showButtons: true
    // Set while the application quits: the window system's close then closes
    // the window instead of asking the host.
    property bool hostIsQuitting: false
    property real contentPadding: 16
    property bool closeButtonVisible: true

    default property alias content: contentArea.data
    readonly property alias contentItemArea: contentArea

    property bool _shownOnce: false

    signal accepted
    signal rejected
    signal closeRequested
    signal shown
    signal hidden

    function accept() {
        accepted()
        visible = false
    }

    function reject() {
        rejected()
        visible = false
    }

    function requestClose() {
        closeRequested()
    }

    // Windows that handle Escape themselves (an edit in progress) override this.
    function _escapeFromKey() {
        requestClose()
    }

    function _returnAccepts() {
        return buttonType >= 1 && buttonType <= 4
    }

    title: dialogTitle
    modality: Qt.ApplicationModal
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowMaximizeButtonHint
    minimumWidth: 720
    minimumHeight: 480
    width: minimumWidth
    height: minimumHeight
    color: Theme.toneW

    onVisibleChanged: {
        if (visible) {
            _shownOnce = true
            shown()
            keyHandler.forceActiveFocus()
        } else if (_shownOnce) {
            _shownOnce = false
            hidden()
        }
    }

    onClosing: close => {
        if (!visible || hostIsQuitting)
            return
        close.accepted = false
        requestClose()
    }

    Component.onDestruction: {
        if (_shownOnce)
            hidden()
    }

    // Keys the content leaves unhandled arrive here.
    Item {
        id: keyHandler
        objectName: "modalKeyHandler"
        anchors.fill: parent
        focus: true

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                window._escapeFromKey()
                event.accepted = true
            } else if (event.matches(StandardKey.Close)) {
                window.requestClose()
                event.accepted = true
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && window._returnAccepts()) {
                window.accept()
                event.accepted = true
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "modalHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                color: Theme.toneL1

                Text {
                    objectName: "modalTitle"
                    anchors.left: parent.left
                    anchors.right: headerClose.left
                    anchors.leftMargin: window.contentPadding
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.dialogTitle
                    // Titles carry document names: never read as markup.
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneD1
                    elide: Text.ElideRight
                }

                JToolButton {
                    id: headerClose
                    objectName: "modalCloseButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: window.closeButtonVisible
                    focusPolicy: Qt.NoFocus
                    text: "\u00d7"
                    font.pixelSize: 22
                    display: AbstractButton.TextOnly
                    Accessible.name: "Close"
                    onClicked: window.requestClose()
                }
            }

            Item {
                id: contentArea
                objectName: "modalContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: window.contentPadding
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                visible: footer.visible
                color: Theme.toneL3
            }

            RowLayout {
                id: footer
                objectName: "modalFooter"
                Layout.fillWidth: true
                Layout.margins: window.contentPadding
                visible: window.showButtons
                spacing: 12

                Item { Layout.fillWidth: true }

                JDialogButtonHover {
                    objectName: "modalRejectButton"
                    visible: window.buttonType >= 2
                    focusPolicy: Qt.NoFocus
                    text: window.buttonType === 3 ? "No" : "Cancel"
                    onClicked: window.reject()
                }

                JDialogButtonHover {
                    objectName: "modalAcceptButton"
                    focusPolicy: Qt.NoFocus
                    buttonBackgroundColor: Theme.primaryButtonEnabledColor
                    text: ["Close", "OK", "OK", "Yes", "Save", "Apply"][window.buttonType] ?? "OK"
                    onClicked: window.buttonType === 0 ? window.requestClose() : window.accept()
                }
            }
        }
    }
}
