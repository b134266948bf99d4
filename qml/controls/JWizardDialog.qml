import QtQuick
import QtQuick.Layouts

// A modal window that shows one page at a time (the children of this item)
// with a footer of Cancel, Back, Next and the accept button. `buttonMask`
// says which of them the current page offers; the buttons only emit their
// signals, so the host decides whether to move on with nextPage(),
// previousPage(), accept() or reject(). Every other way of closing
// (Escape, the header button, the window system) counts as Cancel.
// Return or Enter presses Next while Next is offered and
// `returnPressesNext` holds.
JModalWindow {
    id: wizard

    enum Button {
        Cancel = 1,
        Back = 2,
        Next = 4,
        Accept = 8
    }

    property int buttonMask: JWizardDialog.Cancel | JWizardDialog.Next
    property string acceptButtonText: qsTr("Finish")
    property string nextButtonText: qsTr("Next")
    // Hosts turn this off while a question of their own is open.
    property bool returnPressesNext: true
    property alias currentIndex: pageStack.currentIndex
    readonly property int pageCount: pageStack.count

    default property alias pages: pageStack.data

    signal nextClicked
    signal backClicked
    signal cancelClicked
    signal acceptClicked

    function offers(button) {
        return (buttonMask & button) !== 0
    }

    function nextPage() {
        if (currentIndex < pageCount - 1)
            ++currentIndex
    }

    function previousPage() {
        if (currentIndex > 0)
            --currentIndex
    }

    // The footer is the wizard's own: Return never accepts by itself.
    function _returnAccepts() {
        return false
    }

    buttonType: 0
    showButtons: false
    onCloseRequested: cancelClicked()

    // Set explicitly: the pages are this item's default property.
    content: [
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: wizard.visible && wizard.returnPressesNext && wizard.offers(JWizardDialog.Next)
            onActivated: wizard.nextClicked()
        },

        ColumnLayout {
            anchors.fill: parent
            spacing: 16

            StackLayout {
                id: pageStack
                objectName: "wizardPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            RowLayout {
                objectName: "wizardFooter"
                Layout.fillWidth: true
                spacing: 12

                JDialogButtonHover {
                    objectName: "wizardCancelButton"
                    visible: wizard.offers(JWizardDialog.Cancel)
                    focusPolicy: Qt.NoFocus
                    text: qsTr("Cancel")
                    onClicked: wizard.cancelClicked()
                }

                Item { Layout.fillWidth: true }

                JDialogButtonHover {
                    objectName: "wizardBackButton"
                    visible: wizard.offers(JWizardDialog.Back)
                    focusPolicy: Qt.NoFocus
                    text: qsTr("Back")
                    onClicked: wizard.backClicked()
                }

                JDialogButtonHover {
                    objectName: "wizardNextButton"
                    visible: wizard.offers(JWizardDialog.Next)
                    focusPolicy: Qt.NoFocus
                    buttonBackgroundColor: Theme.primaryButtonEnabledColor
                    text: wizard.nextButtonText
                    onClicked: wizard.nextClicked()
                }

                JDialogButtonHover {
                    objectName: "wizardAcceptButton"
                    visible: wizard.offers(JWizardDialog.Accept)
                    focusPolicy: Qt.NoFocus
                    buttonBackgroundColor: Theme.primaryButtonEnabledColor
                    text: wizard.acceptButtonText
                    onClicked: wizard.acceptClicked()
                }
            }
        }
    ]
}
