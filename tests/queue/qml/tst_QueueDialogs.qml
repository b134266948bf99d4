import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The queue's three dialogs. The replace and margin dialogs answer a
// recording stand-in, so every call they make is seen; the unplotted-batch
// dialog works on the real queue.
TestCase {
    id: testCase

    name: "QueueDialogs"
    when: windowShown
    visible: true
    width: 900
    height: 700

    QtObject {
        id: recorder

        property var calls: []

        signal replaceQueuedFileConfirmationRequired(string fileName, var token)
        signal replaceQueuedQuestionWithdrawn(var token)
        signal marginViolationRequiresDecision(var jobId, string machineName, var violations)
        signal marginDecisionWithdrawn(var jobId)

        function record(call) {
            calls = calls.concat([call])
        }
        function confirmReplaceQueued(token) { record("confirm " + token) }
        function declineReplaceQueued(token) { record("decline " + token) }
        function acceptMarginSnap(jobId) { record("accept " + jobId) }
        function rejectJobForMarginViolation(jobId, reason) { record("reject " + jobId + " " + reason) }
    }

    JQueueReplaceDialog {
        id: replaceDialog

        queue: recorder
    }

    JQueueMarginDialog {
        id: marginDialog

        queue: recorder
    }

    JQueueUnplottedBatchDialog {
        id: batchDialog
    }

    SignalSpy {
        id: closedSpy
    }

    function init() {
        recorder.calls = []
    }

    function cleanup() {
        replaceDialog.close()
        marginDialog.close()
        batchDialog.close()
        tryVerify(() => !replaceDialog.visible && !marginDialog.visible && !batchDialog.visible)
        recorder.calls = []
    }

    function askReplace(token) {
        recorder.replaceQueuedFileConfirmationRequired("<i>card</i>.gcode", token)
        tryVerify(() => replaceDialog.opened)
    }

    function test_replaceDialogTexts() {
        askReplace("t1")
        compare(replaceDialog.title, "Replace file on the plotter?")
        compare(replaceDialog.text, "\"<i>card</i>.gcode\" is already on the plotter and is in the queue. Replace it?")
        const message = findChild(replaceDialog.contentItem, "messageText")
        verify(message)
        compare(message.textFormat, Text.PlainText)
    }

    function test_replaceDialogAnswersOncePerToken_data() {
        return [
            {tag: "ok", close: "replaceOkButton", calls: ["confirm t1"]},
            {tag: "cancel", close: "replaceCancelButton", calls: ["decline t1"]},
            {tag: "escape", close: "escape", calls: ["decline t1"]},
            {tag: "closed", close: "close", calls: ["decline t1"]}
        ]
    }

    function test_replaceDialogAnswersOncePerToken(data) {
        askReplace("t1")
        if (data.close === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.close === "close")
            replaceDialog.close()
        else
            mouseClick(findChild(replaceDialog.footer, data.close))
        tryVerify(() => !replaceDialog.visible)
        replaceDialog.close()
        replaceDialog.answer(true)
        compare(recorder.calls, data.calls)
    }

    function test_replaceDialogWithdrawn() {
        askReplace("t1")
        recorder.replaceQueuedQuestionWithdrawn("t0")
        verify(replaceDialog.visible)
        recorder.replaceQueuedQuestionWithdrawn("t1")
        tryVerify(() => !replaceDialog.visible)
        compare(recorder.calls, [])
    }

    function test_replaceDialogNewQuestionDeclinesTheOpenOne() {
        askReplace("t1")
        recorder.replaceQueuedFileConfirmationRequired("other.gcode", "t2")
        mouseClick(findChild(replaceDialog.footer, "replaceOkButton"))
        compare(recorder.calls, ["decline t1", "confirm t2"])
    }

    function askMargins(jobId) {
        recorder.marginViolationRequiresDecision(jobId, "Canvero Pro", [
            {label: "Left", requested: 3, minimum: 5},
            {label: "Bottom", requested: 2.5, minimum: 7.199999809265137}
        ])
        tryVerify(() => marginDialog.opened)
    }

    function test_marginDialogTexts() {
        askMargins("{0b9a3c1e-0000-4000-8000-000000000001}")
        compare(marginDialog.title, "Margin violation on order #0b9a3c1e-0000-4000-8000-000000000001")
        compare(marginDialog.text, "The order requests margins below the Canvero Pro minimum:\n\n"
                + "• Left: 3 mm (min 5 mm)\n• Bottom: 2.5 mm (min 7.2 mm)\n\n"
                + "Snap to minimum and continue, or cancel?")
        compare(marginDialog.width, 600)
        verify(App.modalRegistry.hasUserReviewModal)
        mouseClick(findChild(marginDialog.footer, "marginOkButton"))
        tryVerify(() => !marginDialog.visible)
        compare(recorder.calls, ["accept {0b9a3c1e-0000-4000-8000-000000000001}"])
        verify(!App.modalRegistry.hasUserReviewModal)
    }

    function test_marginDialogOtherClosesReject_data() {
        return [
            {tag: "cancel"},
            {tag: "escape"},
            {tag: "dismissed by the registry"}
        ]
    }

    function test_marginDialogOtherClosesReject(data) {
        askMargins("j1")
        if (data.tag === "cancel")
            mouseClick(findChild(marginDialog.footer, "marginCancelButton"))
        else if (data.tag === "escape")
            keyClick(Qt.Key_Escape)
        else
            App.modalRegistry.dismissUserReviewModalsRequested()
        tryVerify(() => !marginDialog.visible)
        compare(recorder.calls, ["reject j1 margin_violation_user_cancelled"])
    }

    function test_marginDialogClosesWhenWithdrawn() {
        askMargins("j1")
        recorder.marginDecisionWithdrawn("j2")
        verify(marginDialog.visible)
        recorder.marginDecisionWithdrawn("j1")
        tryVerify(() => !marginDialog.visible)
        compare(recorder.calls, [])
    }

    function test_unplottedBatchDialogPreparesAndDiscards() {
        batchDialog.open()
        tryVerify(() => batchDialog.opened)
        verify(batchDialog.batchId !== null)
        compare(String(App.vantorJobQueue.pendingBatchId), String(batchDialog.batchId))
        compare(batchDialog.text, "There are no unplotted files on the card.")
        verify(!findChild(batchDialog.footer, "unplottedQueueButton").enabled)
        mouseClick(findChild(batchDialog.footer, "unplottedCancelButton"))
        tryVerify(() => !batchDialog.visible)
        compare(batchDialog.batchId, null)
        compare(App.vantorJobQueue.pendingBatchCount, 0)
        compare(String(App.vantorJobQueue.pendingBatchId), "{00000000-0000-0000-0000-000000000000}")
    }
}
