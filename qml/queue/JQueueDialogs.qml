import QtQuick
import RivvelVantor
import "QueueText.js" as QueueText

// The job queue in the main window: its toasts, the replace, margin and
// unplotted-batch questions, and the batch a merge asks the window to run.
Item {
    id: queueDialogs

    // The window whose toasts the queue's news become.
    required property var window

    readonly property alias replaceQueuedDialog: replaceQueuedDialog
    readonly property alias marginDialog: marginDialog

    // A merge of several pages, to be generated into the queue's folder.
    signal batchGenerationRequested(int fileCount, bool skipEmpty, string outputFolder)

    function openUnplottedDialog() {
        unplottedBatchDialog.open()
    }

    Connections {
        target: App.vantorJobQueue
        ignoreUnknownSignals: true

        function onToast(message, severity) {
            queueDialogs.window.showToast(message)
        }
        function onBatchQueued(summary) {
            queueDialogs.window.showToast(summary)
        }
        function onBatchRefused(reason) {
            queueDialogs.window.showToast(reason)
        }
        function onMarginsSnapped(jobId, machineName, violations) {
            queueDialogs.window.showToast(QueueText.marginsSnappedText(jobId, machineName))
        }
        function onBatchGenerationRequested(fileCount, skipEmpty, outputFolder) {
            queueDialogs.batchGenerationRequested(fileCount, skipEmpty, outputFolder)
        }
    }

    JQueueUnplottedBatchDialog {
        id: unplottedBatchDialog
    }

    JQueueReplaceDialog {
        id: replaceQueuedDialog
    }

    JQueueMarginDialog {
        id: marginDialog
    }
}
