import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The queue's three dialogs against real queues. The replace dialog answers
// App.vantorJobQueue, asked by uploads of names its jobs hold; the margin
// dialog answers a queue that generates merge orders, asked by an order
// whose margins are below the machine's floors. What the user sees is what
// each answer did to the queue.
TestCase {
    id: testCase

    readonly property var queue: App.vantorJobQueue

    name: "QueueDialogs"
    when: windowShown
    visible: true
    width: 900
    height: 700

    JQueueReplaceDialog {
        id: replaceDialog
    }

    JQueueMarginDialog {
        id: marginDialog

        queue: generatingQueue
    }

    JQueueUnplottedBatchDialog {
        id: batchDialog
    }

    SignalSpy {
        id: toastSpy

        target: App.vantorJobQueue
        signalName: "toast"
    }

    function init() {
        toastSpy.clear()
    }

    function cleanup() {
        replaceDialog.close()
        marginDialog.close()
        batchDialog.close()
        tryVerify(() => !replaceDialog.visible && !marginDialog.visible && !batchDialog.visible)
        queue.clearAllJobs()
        generatingQueue.clearAllJobs()
    }

    function holds(name) {
        return queue.inUseSdFileNames().filter(held => held === name).length
    }

    function jobNamed(name) {
        const jobs = [queue.activeJob].concat(queue.pendingJobs).filter(job => job !== null)
        for (let i = 0; i < jobs.length; ++i) {
            if (jobs[i].jobName === name)
                return jobs[i]
        }
        return null
    }

    // A job waits to plot the card file; an upload of the same name asks.
    function askReplace(name) {
        verify(queue.enqueueSdPlotExisting(name))
        compare(holds(name), 1)
        verify(!queue.enqueueGCodeUpload(queueFixture.gcodeFile(name), true, "New card", 1, 0, 0))
        tryVerify(() => replaceDialog.opened)
        compare(holds(name), 2, "the open question holds the name too")
    }

    function test_replaceDialogTexts() {
        askReplace("<b>card.gcode")
        compare(replaceDialog.title, "Replace file on the plotter?")
        compare(replaceDialog.text, "\"<b>card.gcode\" is already on the plotter and is in the queue. Replace it?")
        const message = findChild(replaceDialog.contentItem, "messageText")
        verify(message)
        compare(message.textFormat, Text.PlainText)
    }

    function test_replaceDialogAnswersOncePerToken_data() {
        return [
            {tag: "ok", close: "replaceOkButton", replaced: true},
            {tag: "cancel", close: "replaceCancelButton", replaced: false},
            {tag: "escape", close: "escape", replaced: false},
            {tag: "closed", close: "close", replaced: false}
        ]
    }

    function test_replaceDialogAnswersOncePerToken(data) {
        askReplace("a.gcode")
        if (data.close === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.close === "close")
            replaceDialog.close()
        else
            mouseClick(findChild(replaceDialog.footer, data.close))
        tryVerify(() => !replaceDialog.visible)
        compare(replaceDialog.token, null)
        compare(holds("a.gcode"), 1, "the question is answered")
        compare(jobNamed("New card") !== null, data.replaced)
        replaceDialog.close()
        replaceDialog.answer(true)
        compare(jobNamed("New card") !== null, data.replaced, "a second answer changes nothing")
    }

    // Another question's withdrawal leaves this one open; emptying the queue
    // withdraws it, and the dialog closes unanswered.
    function test_replaceDialogWithdrawn() {
        askReplace("a.gcode")
        const asked = replaceDialog.token
        queue.replaceQueuedQuestionWithdrawn("{00000000-0000-0000-0000-00000000000f}")
        wait(50)
        verify(replaceDialog.visible)
        compare(String(replaceDialog.token), String(asked))
        queue.clearAllJobs()
        tryVerify(() => !replaceDialog.visible)
        compare(replaceDialog.token, null)
        compare(holds("a.gcode"), 0)
    }

    // A question about files that jobs wait to upload declines the open one.
    function test_replaceDialogNewQuestionDeclinesTheOpenOne() {
        verify(queue.enqueueGCodeUpload(queueFixture.gcodeFile("b.gcode"), false, "Waiting B", 0, 0, 1))
        askReplace("a.gcode")
        verify(!queue.enqueueGCodeUpload(queueFixture.gcodeFile("b.gcode"), false, "New B", 0, 0, 0))
        tryCompare(replaceDialog, "aboutDuplicates", true)
        compare(holds("a.gcode"), 1, "the replace question is declined")
        compare(replaceDialog.title, "Already in the queue")
        compare(replaceDialog.text, "\"b.gcode\" is already waiting in the queue. Replace the queued file with the new one?")
        verify(replaceDialog.visible)
        mouseClick(findChild(replaceDialog.footer, "replaceOkButton"))
        tryVerify(() => !replaceDialog.visible)
        verify(jobNamed("New B"))
        verify(!jobNamed("New card"))
        compare(toastSpy.signalArguments[toastSpy.count - 1][0], "Replaced 1 queued file(s).")
    }

    // The Scriveno's floors are 3 mm on three sides and 25.5 mm at the
    // bottom; the queue hands the requested values as 32-bit numbers.
    function askMargins() {
        generatingQueue.enqueueMergePackage(queueFixture.csvFile(), "", 0, 0, 5, 4, 2.2, 2, true, "", "Cards", 0)
        tryVerify(() => marginDialog.opened)
        compare(generatingQueue.count, 1)
        return generatingQueue.activeJob.idString
    }

    function test_marginDialogTexts() {
        const id = askMargins()
        compare(marginDialog.title, "Margin violation on order #" + id)
        compare(marginDialog.text, "The order requests margins below the Rivvel Scriveno minimum:\n\n"
                + "• Left: 2 mm (min 3 mm)\n• Bottom: 2.2 mm (min 25.5 mm)\n\n"
                + "Snap to minimum and continue, or cancel?")
        compare(marginDialog.width, 600)
        verify(App.modalRegistry.hasUserReviewModal)
        mouseClick(findChild(marginDialog.footer, "marginOkButton"))
        tryVerify(() => !marginDialog.visible)
        compare(generationSettings.xMargin, 3)
        compare(generationSettings.yMarginBottom, 25.5)
        compare(generatingQueue.count, 1, "the snapped order goes on")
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
        askMargins()
        if (data.tag === "cancel")
            mouseClick(findChild(marginDialog.footer, "marginCancelButton"))
        else if (data.tag === "escape")
            keyClick(Qt.Key_Escape)
        else
            App.modalRegistry.dismissUserReviewModalsRequested()
        tryVerify(() => !marginDialog.visible)
        compare(generatingQueue.count, 0, "the order is cancelled")
    }

    // Emptying the queue withdraws the question: the dialog closes, the
    // order is gone and the margins stay as they were.
    function test_marginDialogClosesWhenWithdrawn() {
        const before = generationSettings.xMargin
        const id = askMargins()
        generatingQueue.marginDecisionWithdrawn("{00000000-0000-0000-0000-00000000000f}")
        wait(50)
        verify(marginDialog.visible, "another order's withdrawal leaves this question open")
        compare(String(marginDialog.jobId).replace(/[{}]/g, ""), id)
        generatingQueue.clearAllJobs()
        tryVerify(() => !marginDialog.visible)
        compare(generatingQueue.count, 0)
        compare(generationSettings.xMargin, before)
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
