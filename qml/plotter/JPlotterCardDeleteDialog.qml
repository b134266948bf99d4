import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JPlotterCardText.js" as CardText

// Asks before card files or a folder are deleted. Paths come from the card:
// the question is plain text.
JMessageDialog {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property RvVantorJobQueue queue: App.vantorJobQueue
    property JSettings settings: App.settings
    property var paths: []
    property bool isFolder: false
    readonly property alias dontAskAgain: dontAsk

    // The question for these paths, with the queue's note.
    function questionText(paths, isFolder) {
        let question
        if (isFolder)
            question = CardText.fill(qsTr("Delete the folder \"%1\" and everything in it from the plotter?\n\nThis cannot be undone, and it also removes files this list does not show, such as configuration files."), [paths[0]])
        else if (paths.length > 1)
            question = CardText.fill(qsTr("Delete %1 files from the plotter?\n\n%2\n\nThis cannot be undone."),
                                     [paths.length, CardText.pathLines(paths, qsTr("\n...and %1 more"))])
        else
            question = CardText.fill(qsTr("Delete \"%1\" from the plotter?\n\nThis cannot be undone."), [paths[0]])
        return question + queueNote(paths, isFolder)
    }

    function queueNote(paths, isFolder) {
        const queued = queue ? queue.queuedNamesForSdPaths(paths, isFolder).length : 0
        if (queued === 0)
            return ""
        if (!isFolder && paths.length === 1)
            return qsTr("\n\nIt is in the queue; deleting it also removes it from the queue.")
        if (queued === 1)
            return qsTr("\n\n1 of these is in the queue; deleting it also removes it from the queue.")
        return CardText.fill(qsTr("\n\n%1 of these are in the queue; deleting them also removes them from the queue."), [queued])
    }

    function ask(pathList, folder) {
        paths = pathList
        isFolder = folder
        title = folder ? qsTr("Confirm Folder Delete") : qsTr("Confirm File Delete")
        text = questionText(pathList, folder)
        dontAsk.checked = false
        open()
    }

    function startDelete() {
        if (isFolder)
            manager.sdDeleteBatch.startFolder(paths[0])
        else
            manager.sdDeleteBatch.start(paths)
    }

    objectName: "sdDeleteDialog"
    textFormat: Text.PlainText
    onAccepted: {
        if (!isFolder && dontAsk.checked && settings)
            settings.skipSdDeleteConfirmation = true
        startDelete()
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            objectName: "messageText"
            Layout.fillWidth: true
            text: dialog.text
            font: Theme.descriptionText
            color: Theme.toneD1
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        CheckBox {
            id: dontAsk
            objectName: "sdDeleteDontAsk"
            visible: !dialog.isFolder
            text: qsTr("Don't ask again")
        }
    }

    footer: JDialogFooter {
        rejectName: "sdDeleteCancel"
        rejectText: qsTr("Cancel")

        acceptName: "sdDeleteConfirm"
        acceptText: qsTr("Delete")
        acceptColor: "#d64545"
    }
}
