import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../controls"

// Asked before an open replaces the open document. A page template that no
// project holds yet is always asked about; the plain replacement can be
// turned off with "Don't show this again".
JMessageDialog {
    id: dialog

    property var settings: null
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
        skipBox.checked = false
        open()
    }

    title: unsavedTemplate ? qsTr("Unsaved Changes") : qsTr("Load New File?")
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 12

        JText {
            objectName: "messageText"
            Layout.fillWidth: true
            Layout.preferredWidth: 440
            wrapMode: Text.Wrap
            elide: Text.ElideNone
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
        }
        // The setting skips the plain replacement only, never the template question.
        CheckBox {
            id: skipBox

            objectName: "skipPictorineLoadConfirmation"
            visible: !dialog.unsavedTemplate && dialog.fileName !== ""
            text: qsTr("Don't show this again")
            font: Theme.descriptionText
        }
    }

    footer: JDialogFooter {
        rejectName: "replaceDocumentCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "replaceDocumentAcceptButton"
        acceptText: dialog.unsavedTemplate || dialog.fileName === "" ? qsTr("Open Anyway") : qsTr("Load")
    }

    onAccepted: {
        if (skipBox.visible && skipBox.checked && settings)
            settings.skipPictorineLoadConfirmation = true
        const pending = request
        request = null
        confirmed(pending)
    }
    onRejected: request = null
}
