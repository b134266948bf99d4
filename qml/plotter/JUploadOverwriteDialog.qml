import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Asks before an upload replaces a file on the plotter's card, or one that
// may be there when the card could not be read. The link manager holds the
// upload until it gets an answer: "Replace" confirms, every other way of
// closing cancels, and a question the link withdraws closes unanswered.
// Its own window, so it shows above the upload dialog.
JModalWindow {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property RvModalRegistry registry: App.modalRegistry

    // The upload session the open question belongs to; 0 once answered.
    property var sessionId: 0
    property string cardPath: ""
    property bool listingTrustworthy: true
    readonly property string fileName: cardPath.substring(cardPath.lastIndexOf("/") + 1)

    function ask(id, destRelPath, trustworthy) {
        answer(false)
        sessionId = id
        cardPath = destRelPath
        listingTrustworthy = trustworthy
        show()
        raise()
        requestActivate()
    }

    // Sends at most one answer per question.
    function answer(replace) {
        if (!sessionId || !manager)
            return
        const id = sessionId
        sessionId = 0
        if (replace)
            manager.confirmUploadOverwrite(id)
        else
            manager.cancelUploadRequest(id)
    }

    function answerAndClose(replace) {
        answer(replace)
        visible = false
    }

    objectName: "uploadOverwriteDialog"
    dialogTitle: qsTr("Replace file on the plotter?")
    showButtons: false
    minimumWidth: 480
    minimumHeight: 220
    onCloseRequested: answerAndClose(false)
    onShown: {
        if (registry)
            registry.registerModal(dialog, RvModalRegistry.ModalKind.SystemBusy)
    }
    onHidden: {
        if (registry)
            registry.unregister(dialog)
        answer(false)
    }

    Connections {
        target: dialog.manager
        ignoreUnknownSignals: true

        function onUploadOverwriteConfirmationRequired(sessionId, destRelPath, listingTrustworthy) {
            dialog.ask(sessionId, destRelPath, listingTrustworthy)
        }
        function onUploadConfirmationDismissed(sessionId) {
            if (dialog.sessionId && dialog.sessionId == sessionId) {
                dialog.sessionId = 0
                dialog.visible = false
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        JText {
            objectName: "uploadOverwriteText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            textFormat: Text.PlainText
            text: dialog.listingTrustworthy
                  ? qsTr("\"%1\" is already on the plotter. Replace it?").arg(dialog.fileName)
                  : qsTr("The plotter's card could not be read, so \"%1\" may already be on it. Upload it anyway and replace that file?").arg(dialog.fileName)
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Item { Layout.fillWidth: true }

            JDialogButtonHover {
                objectName: "uploadOverwriteCancelButton"
                focusPolicy: Qt.NoFocus
                text: qsTr("Cancel")
                onClicked: dialog.answerAndClose(false)
            }

            JDialogButtonHover {
                objectName: "uploadOverwriteReplaceButton"
                focusPolicy: Qt.NoFocus
                buttonBackgroundColor: Theme.primaryButtonEnabledColor
                text: qsTr("Replace")
                onClicked: dialog.answerAndClose(true)
            }
        }
    }
}
