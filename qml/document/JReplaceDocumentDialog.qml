import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// Asked before an open replaces the open document. A page template that no
// project holds yet is always asked about; the plain replacement can be
// turned off with "Don't show this again".
JQuestionDialog {
    id: dialog

    property JSettings settings: null
    // The open that waits for the answer, handed back by `confirmed`.
    property var request: null
    // The name of the file to open; empty when the clipboard's content isn't read yet.
    property string fileName: ""
    property bool unsavedTemplate: false
    property bool fromImageTool: false

    signal confirmed(var request)

    function ask(pendingRequest, name, templateUnsaved, imageTool) {
        request = pendingRequest
        fileName = name
        unsavedTemplate = templateUnsaved
        fromImageTool = imageTool
        skipChecked = false
        open()
    }

    title: unsavedTemplate ? qsTr("Unsaved Changes") : qsTr("Load New File?")
    closePolicy: Popup.CloseOnEscape

    textFormat: Text.PlainText
    text: {
        if (dialog.fileName === "")
            return qsTr("The open document has a page template applied. Opening from the clipboard "
                        + "replaces it. Open anyway?")
        if (dialog.unsavedTemplate)
            return qsTr("A page template you applied isn't saved in a project yet. Open \"%1\" anyway?")
                   .arg(dialog.fileName)
        if (dialog.fromImageTool)
            return qsTr("Open \"%1\" from Image Processor? It replaces the document that is open now.")
                   .arg(dialog.fileName)
        return qsTr("Open \"%1\"? It replaces the document that is open now.").arg(dialog.fileName)
    }
    skipObjectName: "skipPictorineLoadConfirmation"
    // The setting skips the plain replacement only, never the template question.
    offerSkip: !dialog.unsavedTemplate && dialog.fileName !== ""

    footer: JDialogFooter {
        rejectName: "replaceDocumentCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "replaceDocumentAcceptButton"
        acceptText: dialog.unsavedTemplate || dialog.fileName === "" ? qsTr("Open Anyway") : qsTr("Load")
    }

    onAccepted: {
        if (offerSkip && skipChecked && settings)
            settings.skipPictorineLoadConfirmation = true
        const pending = request
        request = null
        confirmed(pending)
    }
    onRejected: request = null
}
