import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "QueueText.js" as QueueText

// Queues every unplotted file on the plotter's card. Opening it prepares the
// batch; "Queue" confirms exactly that batch and any other close discards it,
// so a file list that changed meanwhile is refused by the queue.
JMessageDialog {
    id: dialog

    property RvVantorJobQueue queue: App.vantorJobQueue
    property var batchId: null
    readonly property int fileCount: queue ? queue.pendingBatchCount : 0

    function answer(confirmed) {
        if (batchId === null || !queue)
            return
        const held = batchId
        batchId = null
        if (confirmed)
            queue.confirmPendingBatch(held)
        else
            queue.discardPendingBatch(held)
    }

    objectName: "unplottedBatchDialog"
    title: qsTr("Queue Unplotted Files")
    textFormat: Text.PlainText
    // Takes the keys while open, so Escape closes it.
    focus: true
    text: fileCount === 0
          ? qsTr("There are no unplotted files on the card.")
          : qsTr("Queue %1 unplotted file(s) for plotting?").arg(fileCount) + "\n\n"
            + QueueText.batchNamesText(queue.pendingBatchNames, fileCount)

    onAboutToShow: {
        answer(false)
        batchId = queue ? queue.prepareUnplottedBatch() : null
    }
    onClosed: answer(false)

    footer: JDialogFooter {
        rejectName: "unplottedCancelButton"
        rejectText: qsTr("Cancel")
        rejectRole: DialogButtonBox.InvalidRole
        onRejectClicked: dialog.close()

        acceptName: "unplottedQueueButton"
        acceptText: qsTr("Queue")
        acceptEnabled: dialog.fileCount > 0
        acceptRole: DialogButtonBox.InvalidRole
        onAcceptClicked: {
            dialog.answer(true)
            dialog.close()
        }
    }
}
