import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "QueueText.js" as QueueText

// Asks what to do with an order whose margins are below the machine's
// minimums: OK snaps them and goes on, every other close cancels the job.
// A user review while open; it closes when the registry clears the screen
// for the queue and, unanswered, when the question is withdrawn.
JMessageDialog {
    id: dialog

    property RvVantorJobQueue queue: App.vantorJobQueue
    property RvModalRegistry registry: App.modalRegistry
    property var jobId: null
    property bool answered: true

    function ask(id, machineName, violations) {
        jobId = id
        answered = false
        title = QueueText.marginTitle(id)
        text = QueueText.marginText(machineName, violations)
        open()
    }

    function acceptSnap() {
        if (answered)
            return
        answered = true
        if (queue)
            queue.acceptMarginSnap(jobId)
        close()
    }

    function rejectDecision() {
        if (answered)
            return
        answered = true
        if (queue)
            queue.rejectJobForMarginViolation(jobId, "margin_violation_user_cancelled")
    }

    objectName: "marginDialog"
    width: 600
    textFormat: Text.PlainText
    // Takes the keys while open, so Escape closes it.
    focus: true
    closePolicy: Popup.CloseOnEscape
    onClosed: rejectDecision()
    JModalRegistration {
        target: dialog
        registry: dialog.registry
    }
    Component.onDestruction: {
        if (registry)
            registry.unregister(dialog)
    }

    Connections {
        target: dialog.queue
        ignoreUnknownSignals: true

        function onMarginViolationRequiresDecision(jobId, machineName, violations) {
            dialog.ask(jobId, machineName, violations)
        }
        function onMarginDecisionWithdrawn(jobId) {
            if (dialog.visible && QueueText.sameId(dialog.jobId, jobId)) {
                dialog.answered = true
                dialog.close()
            }
        }
    }
    Connections {
        target: dialog.registry
        ignoreUnknownSignals: true

        function onDismissUserReviewModalsRequested() {
            if (dialog.visible)
                dialog.close()
        }
    }

    footer: JDialogFooter {
        rejectName: "marginCancelButton"
        rejectText: "Cancel"
        rejectRole: DialogButtonBox.InvalidRole
        onRejectClicked: dialog.close()

        acceptName: "marginOkButton"
        acceptText: "OK"
        acceptRole: DialogButtonBox.InvalidRole
        onAcceptClicked: dialog.acceptSnap()
    }
}
