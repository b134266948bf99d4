import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi
import "../../qml/plotter/JPlotterCardText.js" as CardText

// The upload dialog's rules and the card's companions. The dialog follows
// real uploads of the real link ("App.networkManager") to the simulated
// controller behind a socat pty ("rig"), whose card can leave an upload
// unverified or stop answering, and to a simulated Wi-Fi controller. Their settings are real ones of their own
// ("companionSettings"), whose machine-control switch leaves the real link
// alone; the URL opener is the real one.
Item {
    id: root
    width: 800
    height: 700

    readonly property JNetworkManager link: App.networkManager
    property var toasts: []
    // The success view's changes, with the link's error at each.
    property var successViews: []

    JUSBUploadDialog {
        id: dialog
        settings: companionSettings
        registry: null
        onToastRequested: text => root.toasts = root.toasts.concat([text])
        onSuccessViewChanged: root.successViews = root.successViews.concat(
                                  [[successView, released, root.link.lastUploadError]])
    }

    SignalSpy {
        id: sessionsFinished
        target: root.link
        signalName: "uploadSessionFinished"
    }

    JControlOptInWarningDialog {
        id: optIn
        settings: companionSettings
    }

    JFirmwareUpdateDialog {
        id: firmwareDialog
        settings: companionSettings
    }

    JConnectionDot { id: dot }

    JPlotProgressBar { id: progressBar; width: 200 }

    JPauseInstruction { id: pause; width: 300 }

    TestCase {
        name: "Companions"
        when: windowShown

        function part(name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        // Sends a local file of `size` bytes to the card as `cardPath` over
        // USB, and opens the dialog on it as the launcher does, under
        // `shownName`. Returns the request id. A cancel over USB lets the line
        // go, so the plotter is plugged in again first.
        function upload(cardPath, size, shownName) {
            if (!root.link.serialOpen) {
                rig.unplugPlotter()
                wait(50)
            }
            rig.plugPlotter()
            tryCompare(root.link, "serialOpen", true, 20000)
            tryCompare(root.link, "machineStat", "Idle", 20000)
            const slash = cardPath.lastIndexOf("/")
            const name = cardPath.substring(slash + 1)
            const id = root.link.requestUploadFromMap({
                "sourcePath": rig.localFile(name, size), "destRelDir": cardPath.substring(0, Math.max(slash, 0)),
                "destBasename": name, "transport": "usb", "overwrite": "replace" })
            verify(id > 0)
            dialog.openFor(shownName || name, id, false)
            return id
        }

        // Cancels the upload that runs; the link lets the USB line go after it.
        function cancelUpload() {
            root.link.cancelActiveOperation()
            tryVerify(() => !root.link.uploadActive, 20000, "the upload ends")
            tryCompare(root.link, "serialOpen", false, 5000)
        }

        function init() {
            root.toasts = []
            root.successViews = []
            sessionsFinished.clear()
            rig.setUploadFault("none", 1)
            rig.setChecksumUsable(true)
            companionSettings.offerPlotAfterUpload = true
            companionSettings.showControl = false
            companionSettings.shownControlWarning = false
            companionSettings.dismissedFwVersion = ""
            webLinks.take()
        }

        // No upload outlives its test; the test window takes the keyboard
        // back once the upload dialog is gone.
        function cleanup() {
            if (dialog.visible)
                dialog.visible = false
            if (root.link.uploadActive)
                cancelUpload()
            root.link.resetUploadState()
            root.link.setUploadTargetDir("")
            wait(20)
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.window.active, 5000, "the test window takes the keyboard")
        }

        // The card tests begin with the plotter unplugged.
        function cleanupTestCase() {
            rig.setUploadFault("none", 1)
            rig.setChecksumUsable(true)
            rig.unplugPlotter()
            tryCompare(root.link, "serialOpen", false, 20000)
        }

        function test_recoveryHints_data() {
            return [
                { "tag": "microSD first", "error": "microSD busy", "hint": "Check that the microSD card is fully inserted, then Retry." },
                { "tag": "busy", "error": "plotter busy", "hint": "Wait for the current operation to finish, then Retry." },
                { "tag": "no plotter", "error": "No plotter detected", "hint": "Check that the USB cable is connected and the plotter is powered on, then Retry." },
                { "tag": "connection lost", "error": "USB connection lost", "hint": "Check that the USB cable is securely connected, then Retry." },
                { "tag": "rebooted", "error": "it may have rebooted", "hint": "The machine may have restarted. Check that it is powered on and ready, then Retry." },
                { "tag": "retries", "error": "max retries reached", "hint": "The transfer was interrupted. Check your USB connection, then Retry." },
                { "tag": "open", "error": "Failed to open file x", "hint": "The file could not be read from disk. Check that the file still exists and is not in use by another application." },
                { "tag": "cancelled", "error": "Upload cancelled", "hint": "Upload was cancelled. Click the upload button to try again." },
                { "tag": "Network", "error": "Network unreachable", "hint": "Check your WiFi connection and verify the plotter IP address, then try again." },
                { "tag": "network", "error": "a network error", "hint": "Check your WiFi connection and verify the plotter IP address, then try again." },
                { "tag": "other", "error": "odd", "hint": "Try using 'Retry' or reconnecting the USB cable." }
            ]
        }

        function test_recoveryHints(data) {
            compare(dialog.recoveryHint(data.error), data.hint)
        }

        // A controller that never answers the connect leaves the upload in
        // Connecting; the link's own state is put there.
        function test_connectClockTimesOutAfterTwentyTicks() {
            dialog.openFor("a.gcode", 5, false)
            dialog.connectClock.tickMs = 5
            rig.putUploadInState(JNetworkManager.Connecting)
            compare(part("uploadWaitingText").text, "Checking USB connection...")
            tryCompare(dialog.connectClock, "timedOut", true, 2000)
            compare(dialog.connectClock.elapsedMs, 10000)
            compare(part("uploadWaitingText").text, "Can't reach the plotter. Try rebooting it, then retry.")
            root.link.resetUploadState()
            rig.putUploadInState(JNetworkManager.Connecting)
            verify(!dialog.connectClock.timedOut, "a new state change restarts the clock")
            compare(dialog.connectClock.elapsedMs, 0)
            dialog.connectClock.tickMs = 500
        }

        // The card never asks for the first block: the uploads stay at their start.
        function test_progressAndSizeNote() {
            rig.setUploadFault("noStart", 1)
            upload("small.gcode", 2000)
            tryVerify(() => root.link.isUploading, 20000, "the small upload starts")
            root.link.uploadPercent = -1
            compare(part("uploadPercentText").text, "0%")
            verify(!part("uploadSizeSkipText").visible)
            root.link.uploadPercent = 42.6
            compare(part("uploadPercentText").text, "43%")
            compare(part("uploadCloseButton").text, "Cancel / Disconnect")
            cancelUpload()

            upload("big.gcode", 10485761)
            tryVerify(() => root.link.isUploading, 20000, "the big upload starts")
            verify(part("uploadSizeSkipText").visible)
            compare(part("uploadSizeSkipText").text,
                    "This file is larger than 10 MB — its size is verified, but the full checksum is skipped.")
        }

        function test_successWithoutOfferToasts_data() {
            return [
                { "tag": "verified", "unverified": false, "path": "a.gcode", "offer": false,
                  "toast": "Upload complete: <b>a</b>.gcode" },
                { "tag": "unverified plottable", "unverified": true, "path": "a.gcode", "offer": false,
                  "toast": "Upload finished but could not be verified — press Plot to start: <b>a</b>.gcode" },
                { "tag": "config file with offer", "unverified": false, "path": "a.yaml", "offer": true,
                  "toast": "Upload complete: <b>a</b>.gcode" },
                { "tag": "unverified config file with offer", "unverified": true, "path": "a.yaml", "offer": true,
                  "shown": "a.yaml", "toast": "Upload finished but could not be verified: a.yaml" }
            ]
        }

        // An unverified upload: the card answers the checksum question without its value.
        function test_successWithoutOfferToasts(data) {
            companionSettings.offerPlotAfterUpload = data.offer
            rig.setChecksumUsable(!data.unverified)
            upload(data.path, 64, data.shown || "<b>a</b>.gcode")
            tryVerify(() => root.toasts.length > 0, 20000, "the upload ends")
            compare(root.toasts, [data.toast])
            verify(rig.cardHas(data.path))
            verify(!dialog.visible)
            verify(!dialog.successView)
        }

        // The error comes before the link's signals of the success return to
        // the event loop; the success is not let go under it.
        function test_errorBeforeReleaseLeavesSuccessView() {
            rig.failRightAfterNextSuccess("late")
            upload("a.gcode", 64)
            tryVerify(() => root.successViews.length === 2, 20000, "the success view comes and goes")
            compare(root.successViews, [[true, false, ""], [false, false, "late"]])
            wait(50)
            verify(dialog.visible)
            verify(!dialog.released)
            verify(root.link.hasUploadError)
            verify(part("uploadErrorBlock").visible)
            compare(part("uploadErrorText").text, "late")
            verify(part("uploadRetryButton").visible)
            part("uploadCloseButton").clicked()
            verify(!dialog.visible)
            tryCompare(root.link, "uploadState", JNetworkManager.Idle, 5000)
        }

        function test_successReleasesThenCloseOnlyClearsTheFlag() {
            upload("art/a.gcode", 64)
            tryVerify(() => dialog.successView, 20000, "the success view")
            verify(rig.cardHas("art/a.gcode"))
            tryCompare(dialog, "released", true)
            compare(root.link.uploadState, JNetworkManager.Idle)
            compare(root.link.uploadSdRelName, "")
            compare(rig.uploadTargetDir(), "", "the upload's folder is let go")
            compare(dialog.uploadRequestId, 0)
            root.link.setUploadTargetDir("art")
            part("uploadDontShowAgain").checked = true
            part("uploadCloseButton").clicked()
            verify(!dialog.visible)
            tryCompare(dialog, "released", false)
            compare(rig.uploadTargetDir(), "art", "nothing more after release")
            verify(!companionSettings.offerPlotAfterUpload, "Don't show this again is stored")
        }

        // A request the link refuses never starts: the dialog says why and closes.
        function test_refusedRequestSaysWhyAndCloses() {
            upload("../a.gcode", 64)
            tryVerify(() => !dialog.visible, 5000, "the dialog closes")
            compare(root.toasts, ["\"../a.gcode\" isn't a usable name on the plotter's card."])
            compare(sessionsFinished.count, 0)
            compare(root.link.uploadState, JNetworkManager.Idle)
        }

        // The card falls silent mid-upload; Escape cancels the transfer and the session it followed.
        function test_rejectCancelsTheUpload() {
            rig.setUploadFault("silentAt", 2)
            const id = upload("cancel.gcode", 64 * 1024)
            compare(dialog.title, "USB File Upload")
            tryVerify(() => root.link.isUploading, 20000, "the upload starts")
            dialog.requestActivate()
            tryVerify(() => dialog.active && findChild(dialog.contentItem, "modalKeyHandler").activeFocus, 5000)
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            verify(sessionsFinished.signalArguments.some(args => args[0] == id && args[1] === JNetworkManager.Cancelled),
                   "the session ends cancelled")
            tryVerify(() => !root.link.uploadActive, 20000, "the transfer stops")
            tryCompare(root.link, "serialOpen", false, 5000)
            verify(!rig.cardHas("cancel.gcode"))
        }

        // The POST is taken and never answered; Escape cancels it, and the
        // partial file is removed from the plotter that took it.
        function test_rejectCancelsTheWifiUpload() {
            const why = rig.startWifiPlotter()
            if (why !== "")
                skip(why)
            rig.unplugPlotter()
            tryCompare(root.link, "serialOpen", false, 10000)
            tryCompare(root.link, "wifiConnState", JNetworkManager.Connected, 10000)
            tryCompare(root.link, "machineStat", "Idle", 10000)
            rig.stallNextWifiUpload()
            const id = root.link.requestUploadFromMap({
                "sourcePath": rig.localFile("wifi.gcode", 2000), "destBasename": "wifi.gcode",
                "transport": "wifi", "overwrite": "replace" })
            dialog.openFor("wifi.gcode", id, true)
            compare(dialog.title, "WiFi File Upload")
            tryVerify(() => root.link.isUploading, 10000, "the POST is on its way")
            compare(part("uploadCloseButton").text, "Cancel")
            dialog.requestActivate()
            tryVerify(() => dialog.active && findChild(dialog.contentItem, "modalKeyHandler").activeFocus, 5000)
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            verify(sessionsFinished.signalArguments.some(args => args[0] == id && args[1] === JNetworkManager.Cancelled),
                   "the session ends cancelled")
            tryVerify(() => rig.wifiDeleteAsked("wifi.gcode"), 10000, "the partial file is removed")
            rig.stopWifiPlotter()
            tryVerify(() => root.link.wifiConnState !== JNetworkManager.Connected, 10000, "Wi-Fi is let go")
        }

        function test_optInNoticeShowsOnce() {
            companionSettings.showControl = true
            tryCompare(optIn, "opened", true)
            verify(companionSettings.shownControlWarning)
            optIn.close()
            tryCompare(optIn, "visible", false)
            companionSettings.showControl = false
            companionSettings.showControl = true
            wait(50)
            verify(!optIn.visible, "the notice shows once")
            companionSettings.showControl = false
        }

        function test_firmwareDialogs() {
            companionSettings.dismissedFwVersion = "v2.9.0"
            verify(!firmwareDialog.offer("v2.9.0", "v2.11.5"), "a dismissed version stays quiet")
            verify(firmwareDialog.offer("v2.10.0", "v2.11.5"))
            tryCompare(firmwareDialog, "opened", true)
            compare(findChild(firmwareDialog.contentItem, "firmwareUpdateText").text,
                    "Your current firmware (v2.10.0) is out of date. The latest is (v2.11.5).")
            findChild(firmwareDialog.contentItem, "firmwareUpdateLink").openDownloadPage()
            compare(webLinks.take(), [companionSettings.firmwareUpdatePageUrl])
            findChild(firmwareDialog.contentItem, "firmwareDontShowAgain").checked = true
            firmwareDialog.accept()
            compare(companionSettings.dismissedFwVersion, "v2.10.0")
        }

        function test_cardTitle_data() {
            const found = [
                { "ipAddress": "10.0.0.5", "hostname": "shop-plotter", "friendlyName": "Shop <b>Plotter</b>" },
                { "ipAddress": "10.0.0.6", "hostname": "attic", "friendlyName": "" },
                { "ipAddress": "10.0.0.7", "hostname": "", "friendlyName": "" }
            ]
            return [
                { "tag": "USB open", "serial": true, "stat": "Unknown", "ip": "10.0.0.5", "title": "USB Serial" },
                { "tag": "unknown", "serial": false, "stat": "Unknown", "ip": "10.0.0.5", "title": "" },
                { "tag": "friendly name", "serial": false, "stat": "Idle", "ip": "10.0.0.5",
                  "title": "Shop <b>Plotter</b> \u2014 10.0.0.5" },
                { "tag": "host name", "serial": false, "stat": "Idle", "ip": "10.0.0.6", "title": "attic \u2014 10.0.0.6" },
                { "tag": "address only: the model", "serial": false, "stat": "Idle", "ip": "10.0.0.7",
                  "model": "Canvero 1824", "title": "Canvero 1824 \u2014 10.0.0.7" },
                { "tag": "not discovered: the model", "serial": false, "stat": "Idle", "ip": "10.0.0.9",
                  "model": "Canvero 1824", "title": "Canvero 1824 \u2014 10.0.0.9" },
                { "tag": "nothing names it", "serial": false, "stat": "Idle", "ip": "10.0.0.9", "model": "",
                  "title": "10.0.0.9" }
            ].map(row => Object.assign({ "model": "Canvero 1824", "found": found }, row))
        }

        function test_cardTitle(data) {
            compare(CardText.cardTitle(data.serial, data.stat, data.ip, data.found, "USB Serial", data.model),
                    data.title)
        }

        // The card falls silent after the first block: the link retries it.
        function test_retryStatus() {
            rig.setUploadFault("silentAt", 2)
            upload("retry.gcode", 64 * 1024)
            const status = part("uploadStatusText")
            tryVerify(() => /^Retrying block 2 \(attempt \d+ of 10\)$/.test(status.text), 15000, status.text)
            root.link.uploadPercent = 12
            compare(status.text, "Uploading file...")
            tryVerify(() => dialog.retryStatusVisible, 15000, "the next retry")
            cancelUpload()
            verify(!dialog.retryStatusVisible, "hidden once nothing uploads")
        }

        function test_connectionDotColours_data() {
            return [
                { "tag": "connected", "state": "connected", "colour": "#2d7ff0" },
                { "tag": "connecting", "state": "connecting", "colour": "#f08a24" },
                { "tag": "other", "state": "disconnected", "colour": "#7b828a" }
            ]
        }

        function test_connectionDotColours(data) {
            dot.connectionState = data.state
            compare(dot.width, 8)
            compare(dot.height, 8)
            verify(Qt.colorEqual(dot.color, data.colour))
        }

        function test_progressBarAndPauseInstruction() {
            compare(progressBar.height, 10)
            compare(progressBar.sweep.duration, 1400)
            compare(progressBar.sweep.easing.type, Easing.InOutQuad)
            progressBar.indeterminate = true
            verify(progressBar.sweep.running)
            progressBar.indeterminate = false
            verify(!progressBar.sweep.running)

            pause.paused = true
            pause.instructionText = ""
            verify(!pause.visible)
            pause.instructionText = "<a href='x'>Change pen</a>"
            verify(pause.visible)
            compare(findChild(pause, "pauseInstructionText").textFormat, Text.PlainText)
            pause.paused = false
            verify(!pause.visible)
        }
    }
}
