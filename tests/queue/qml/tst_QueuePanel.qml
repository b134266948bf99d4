import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The queue's QML surface over a real queue, and the panel and Control view
// that show it: bindings, the user-upload gate, rows and buttons by state.
TestCase {
    id: testCase

    name: "QueuePanel"
    when: windowShown
    visible: true
    width: 900
    height: 700

    property int boundCount: App.vantorJobQueue.count
    property var boundPending: App.vantorJobQueue.pendingJobs
    property string boundBanner: App.vantorJobQueue.bannerReason

    SignalSpy {
        id: toastSpy

        target: App.vantorJobQueue
        signalName: "toast"
    }

    JControlView {
        id: control

        anchors.fill: parent
    }

    function panel() {
        return findChild(control, "queuePage")
    }

    function cleanup() {
        App.vantorJobQueue.cancelPendingUpload()
        App.vantorJobQueue.clearAllJobs()
        control.currentPage = 0
    }

    function visibleRows(objectName) {
        const rows = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === objectName && child.visible)
                    rows.push(child)
                walk(child)
            }
        }
        walk(panel())
        return rows
    }

    function shownButtons(row) {
        const names = ["queueRowUsb", "queueRowWifi", "queueRowPlotNow", "queueRowPlot", "queueRowRetry",
                       "queueRowDismiss", "queueRowCancel"]
        return names.filter(name => findChild(row, name).visible).map(name => findChild(row, name).text)
    }

    function test_1_restoreFailureBannerIsDismissed() {
        compare(boundBanner, "1 saved job could not be restored — [Dismiss]")
        control.currentPage = 1
        const banner = findChild(panel(), "queueBanner")
        verify(banner.visible)
        compare(findChild(banner, "queueBannerText").text, "1 saved job could not be restored —")
        const dismiss = findChild(banner, "queueBannerDismiss")
        verify(dismiss.visible)
        waitForRendering(control)
        mouseClick(dismiss)
        compare(App.vantorJobQueue.bannerActive, false)
        compare(boundBanner, "")
        verify(!banner.visible)
    }

    function test_announcedUploadQueuesOneJob() {
        toastSpy.clear()
        compare(boundCount, 0)
        compare(App.vantorJobQueue.canAcceptUserUpload, true)
        compare(App.vantorJobQueue.uploadBlockReason(), RvVantorJobQueue.UploadBlockReason.None)

        verify(App.vantorJobQueue.beginUserUpload(RvVantorJobQueue.PendingIntent.SingleFile, 0, 0))
        compare(App.vantorJobQueue.canAcceptUserUpload, false)
        compare(App.vantorJobQueue.pendingIntent, RvVantorJobQueue.PendingIntent.SingleFile)
        compare(App.vantorJobQueue.uploadBlockReason(), RvVantorJobQueue.UploadBlockReason.PendingIntent)
        verify(!App.vantorJobQueue.beginUserUpload(RvVantorJobQueue.PendingIntent.Batch, 0, 0))

        App.vantorJobQueue.completeUserUpload(queueFixture.gcodeFile("card.gcode"), false)
        compare(boundCount, 1)
        compare(toastSpy.signalArguments[0][0], "Upload 'card.gcode' queued")
        compare(App.vantorJobQueue.pendingIntent, RvVantorJobQueue.PendingIntent.None)
        compare(findChild(control, "queueTab").text, "QUEUE (1)")
        // Without a plotter the job waits for one, in flight: the gate stays shut.
        compare(App.vantorJobQueue.activeJob.jobName, "card.gcode")
        compare(App.vantorJobQueue.activeJob.stateInt, RvVantorJobQueue.JobState.WaitingForPlotter)
        compare(App.vantorJobQueue.uploadBlockReason(), RvVantorJobQueue.UploadBlockReason.Busy)
        compare(boundPending.length, 0)
        queueFixture.addUpload("second")
        compare(boundPending.length, 1)
        compare(boundPending[0].jobName, "second")
    }

    function test_typeIsUncreatable() {
        let message = ""
        try {
            Qt.createQmlObject("import RivvelVantor; RvVantorJobQueue {}", testCase, "uncreatable")
        } catch (error) {
            message = error.qmlErrors.map(e => e.message).join("\n")
        }
        verify(message.indexOf("RvVantorJobQueue is uncreatable; access via App.vantorJobQueue") >= 0,
               message)
    }

    function test_emptyQueue() {
        control.currentPage = 1
        compare(findChild(control, "queueTab").text, "QUEUE")
        verify(findChild(panel(), "queueEmptyText").visible)
        queueFixture.addUpload("one")
        verify(!findChild(panel(), "queueEmptyText").visible)
    }

    function test_rowButtonsByState_data() {
        return [
            {tag: "Queued", state: RvVantorJobQueue.JobState.Queued, buttons: ["Plot Now", "Cancel"]},
            {tag: "ReadyToUpload", state: RvVantorJobQueue.JobState.ReadyToUpload, buttons: ["USB", "WiFi", "Cancel"]},
            {tag: "AwaitingPlot", state: RvVantorJobQueue.JobState.AwaitingPlot, buttons: ["Plot", "Cancel"]},
            {tag: "Uploading", state: RvVantorJobQueue.JobState.Uploading, buttons: ["Cancel"]},
            {tag: "Failed", state: RvVantorJobQueue.JobState.Failed, buttons: ["Retry", "Dismiss"]},
            {tag: "Done", state: RvVantorJobQueue.JobState.Done, buttons: []}
        ]
    }

    function test_rowButtonsByState(data) {
        control.currentPage = 1
        const id = queueFixture.addUpload("job")
        verify(id !== "")
        queueFixture.setState(id, data.state)
        const rows = visibleRows("queueWaitingRow").concat(visibleRows("queueFailedRow"))
                     .concat(visibleRows("queueActiveRow"))
        compare(rows.length, 1)
        compare(findChild(rows[0], "queueRowState").text !== "", true)
        compare(shownButtons(rows[0]), data.buttons)
    }

    function test_failedJobsAndTheirButtons() {
        control.currentPage = 1
        const first = queueFixture.addUpload("first")
        const second = queueFixture.addUpload("second")
        queueFixture.setState(first, RvVantorJobQueue.JobState.Failed)
        queueFixture.setState(second, RvVantorJobQueue.JobState.Failed)
        compare(App.vantorJobQueue.failedCount, 2)
        compare(findChild(panel(), "queueFailedHeading").text, "Failed (2)")
        const rows = findChild(panel(), "failedRows")
        compare(rows.count, 2)
        compare(rows.itemAt(0).job.jobName, "first")
        // Clicks land where the laid-out rows are.
        waitForRendering(control)
        mouseClick(findChild(rows.itemAt(0), "queueRowDismiss"))
        compare(App.vantorJobQueue.count, 1)
        compare(App.vantorJobQueue.failedJobs[0].jobName, "second")
        const clearAll = findChild(panel(), "clearAllFailedButton")
        verify(clearAll.visible)
        waitForRendering(control)
        mouseClick(clearAll)
        compare(App.vantorJobQueue.failedCount, 0)
        verify(!clearAll.visible)
    }

    function test_uploadAllReadyShowsWithReadyJobs() {
        control.currentPage = 1
        const usb = findChild(panel(), "uploadAllUsbButton")
        const wifi = findChild(panel(), "uploadAllWifiButton")
        verify(!usb.visible)
        const id = queueFixture.addUpload("ready")
        queueFixture.setState(id, RvVantorJobQueue.JobState.ReadyToUpload)
        compare(App.vantorJobQueue.readyToUploadCount, 1)
        verify(usb.visible)
        verify(wifi.visible)
        compare(usb.text, "Upload All Ready via USB")
        compare(wifi.text, "Upload All Ready via WiFi")
    }

    function test_jobNameWithMarkupIsPlainText() {
        control.currentPage = 1
        const name = "<b>Bold</b> <img src=\"http://127.0.0.1:9/x.png\">"
        queueFixture.addUpload(name)
        const rows = visibleRows("queueWaitingRow").concat(visibleRows("queueActiveRow"))
        compare(rows.length, 1)
        const label = findChild(rows[0], "queueRowName")
        compare(label.text, name)
        compare(label.textFormat, Text.PlainText)
        verify(label.implicitWidth > 0)
    }
}
