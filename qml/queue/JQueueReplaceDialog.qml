import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "QueueText.js" as QueueText

// Asks whether an upload may replace a card file that a queued job holds, or
// the files of jobs that wait to upload the same names. It keeps only the
// question's token and answers it once: OK confirms, any other way of
// closing declines, and a withdrawn question closes unanswered.
JMessageDialog {
    id: dialog

    property RvVantorJobQueue queue: App.vantorJobQueue
    property var token: null
    // The open question is about uploads of files that jobs wait to send.
    property bool aboutDuplicates: false

    function ask(fileName, questionToken) {
        answer(false)
        token = questionToken
        aboutDuplicates = false
        title = "Replace file on the plotter?"
        text = "\"%1\" is already on the plotter and is in the queue. Replace it?".arg(fileName)
        open()
    }

    function askAboutDuplicates(fileNames, questionToken) {
        answer(false)
        token = questionToken
        aboutDuplicates = true
        title = "Already in the queue"
        text = QueueText.duplicatesText(fileNames)
        open()
    }

    // Sends at most one answer per token.
    function answer(confirmed) {
        if (token === null || !queue)
            return
        const held = token
        token = null
        if (aboutDuplicates) {
            if (confirmed)
                queue.confirmQueuedDuplicates(held)
            else
                queue.declineQueuedDuplicates(held)
        } else if (confirmed) {
            queue.confirmReplaceQueued(held)
        } else {
            queue.declineReplaceQueued(held)
        }
    }

    objectName: "replaceQueuedDialog"
    title: "Replace file on the plotter?"
    textFormat: Text.PlainText
    // Takes the keys while open, so Escape closes it.
    focus: true
    onClosed: answer(false)

    Connections {
        target: dialog.queue
        ignoreUnknownSignals: true

        function onReplaceQueuedFileConfirmationRequired(fileName, questionToken) {
            dialog.ask(fileName, questionToken)
        }
        function onQueuedDuplicatesConfirmationRequired(fileNames, questionToken) {
            dialog.askAboutDuplicates(fileNames, questionToken)
        }
        function onReplaceQueuedQuestionWithdrawn(questionToken) {
            if (dialog.token !== null && QueueText.sameId(dialog.token, questionToken)) {
                dialog.token = null
                dialog.close()
            }
        }
    }

    footer: JDialogFooter {
        rejectName: "replaceCancelButton"
        rejectText: "Cancel"
        rejectRole: DialogButtonBox.InvalidRole
        onRejectClicked: {
            dialog.answer(false)
            dialog.close()
        }

        acceptName: "replaceOkButton"
        acceptText: "OK"
        acceptRole: DialogButtonBox.InvalidRole
        onAcceptClicked: {
            dialog.answer(true)
            dialog.close()
        }
    }
}
