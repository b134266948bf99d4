import QtQuick
import QtTest
import RivvelVantorUi
import "../../qml/plotter/JPlotterCardText.js" as CardText

// The upload dialog's rules and the card's companions against a scripted
// link manager, where the real one can't be brought into the state at will.
// Their settings are real ones of their own ("companionSettings"), whose
// machine-control switch leaves the real link alone; the URL opener is the
// real one.
Item {
    id: root
    width: 800
    height: 700

    QtObject {
        id: fakeManager
        property var calls: []
        property bool isUploading: false
        property bool isVerifying: false
        property bool isConnecting: false
        property bool isWaitingForMachine: false
        property bool isResetting: false
        property bool hasUploadError: false
        property bool isUploadComplete: false
        property bool uploadSucceeded: false
        property bool uploadUnverified: false
        property bool isScanning: false
        property bool isCleaningUp: false
        property bool uploadVerifySkippedForSize: false
        property string lastUploadError: ""
        property string uploadStateMessage: ""
        property string uploadSdRelName: ""
        property real uploadPercent: -1
        property string machineStat: "Idle"
        property bool canStartPlot: true
        readonly property QtObject sdDeleteBatch: QtObject { property bool busy: false }
        signal uploadStateChanged
        signal uploadRetryStatus(string statusText)
        function note(call) { calls = calls.concat([call]) }
        function isPlottableSdPath(path) { return path.endsWith(".gcode") }
        function resetUploadState() { note("resetUploadState") }
        function setUploadTargetDir(dir) { note("setUploadTargetDir:" + dir) }
        function cancelWifiUpload() { note("cancelWifiUpload") }
        function cancelActiveOperation() { note("cancelActiveOperation") }
        function cancelUploadRequest(id) { note("cancelUploadRequest:" + id) }
        function sdRun(path) { note("sdRun:" + path) }
    }

    property var toasts: []

    JUSBUploadDialog {
        id: dialog
        manager: fakeManager
        settings: companionSettings
        registry: null
        onToastRequested: text => root.toasts = root.toasts.concat([text])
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

        function setState(changes) {
            for (const key in changes)
                fakeManager[key] = changes[key]
            fakeManager.uploadStateChanged()
        }

        function init() {
            root.toasts = []
            fakeManager.calls = []
            setState({ "isUploading": false, "isVerifying": false, "isConnecting": false,
                       "isWaitingForMachine": false, "isResetting": false, "hasUploadError": false,
                       "isUploadComplete": false, "uploadSucceeded": false, "uploadUnverified": false,
                       "uploadVerifySkippedForSize": false, "lastUploadError": "", "uploadSdRelName": "",
                       "uploadPercent": -1 })
            companionSettings.offerPlotAfterUpload = true
            companionSettings.showControl = false
            companionSettings.shownControlWarning = false
            companionSettings.dismissedFwVersion = ""
            webLinks.take()
        }

        // The test window takes the keyboard back once the upload dialog is gone.
        function cleanup() {
            if (dialog.visible)
                dialog.visible = false
            wait(20)
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.window.active, 5000, "the test window takes the keyboard")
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

        function test_connectClockTimesOutAfterTwentyTicks() {
            dialog.openFor("a.gcode", 5, false)
            dialog.connectClock.tickMs = 5
            setState({ "isConnecting": true })
            compare(part("uploadWaitingText").text, "Checking USB connection...")
            tryCompare(dialog.connectClock, "timedOut", true, 2000)
            compare(dialog.connectClock.elapsedMs, 10000)
            compare(part("uploadWaitingText").text, "Can't reach the plotter. Try rebooting it, then retry.")
            setState({ "isConnecting": true })
            verify(!dialog.connectClock.timedOut, "a new state change restarts the clock")
            compare(dialog.connectClock.elapsedMs, 0)
            dialog.connectClock.tickMs = 500
        }

        function test_progressAndSizeNote() {
            dialog.openFor("a.gcode", 5, false)
            setState({ "isUploading": true, "uploadPercent": -1 })
            compare(part("uploadPercentText").text, "0%")
            verify(!part("uploadSizeSkipText").visible)
            setState({ "uploadPercent": 42.6, "uploadVerifySkippedForSize": true })
            compare(part("uploadPercentText").text, "43%")
            verify(part("uploadSizeSkipText").visible)
            compare(part("uploadSizeSkipText").text,
                    "This file is larger than 10 MB — its size is verified, but the full checksum is skipped.")
            compare(part("uploadCloseButton").text, "Cancel / Disconnect")
        }

        function test_successWithoutOfferToasts_data() {
            return [
                { "tag": "verified", "unverified": false, "path": "a.gcode", "offer": false,
                  "toast": "Upload complete: <b>a</b>.gcode" },
                { "tag": "unverified plottable", "unverified": true, "path": "a.gcode", "offer": false,
                  "toast": "Upload finished but could not be verified — press Plot to start: <b>a</b>.gcode" },
                { "tag": "unverified config", "unverified": true, "path": "a.yaml", "offer": true,
                  "toast": "Upload finished but could not be verified: <b>a</b>.gcode" },
                { "tag": "config file with offer", "unverified": false, "path": "a.yaml", "offer": true,
                  "toast": "Upload complete: <b>a</b>.gcode" }
            ]
        }

        function test_successWithoutOfferToasts(data) {
            companionSettings.offerPlotAfterUpload = data.offer
            dialog.openFor("<b>a</b>.gcode", 5, false)
            setState({ "isUploadComplete": true, "uploadSucceeded": true, "uploadUnverified": data.unverified,
                       "uploadSdRelName": data.path })
            compare(root.toasts, [data.toast])
            verify(!dialog.visible)
            verify(!dialog.successView)
        }

        function test_errorBeforeReleaseLeavesSuccessView() {
            dialog.openFor("a.gcode", 5, false)
            setState({ "isUploadComplete": true, "uploadSucceeded": true, "uploadSdRelName": "a.gcode" })
            verify(dialog.successView)
            verify(!dialog.released, "released " + dialog.released + " visible " + dialog.visible + " sv " + dialog.successView)
            setState({ "hasUploadError": true, "lastUploadError": "late" })
            verify(!dialog.successView)
            wait(0)
        }

        function test_successReleasesThenCloseOnlyClearsTheFlag() {
            dialog.openFor("a.gcode", 7, false)
            setState({ "isUploadComplete": true, "uploadSucceeded": true, "uploadSdRelName": "a.gcode" })
            verify(dialog.successView)
            tryCompare(dialog, "released", true)
            compare(fakeManager.calls, ["resetUploadState", "setUploadTargetDir:"])
            compare(dialog.uploadRequestId, 0)
            part("uploadDontShowAgain").checked = true
            part("uploadCloseButton").clicked()
            verify(!dialog.visible)
            tryCompare(dialog, "released", false)
            compare(fakeManager.calls, ["resetUploadState", "setUploadTargetDir:"], "nothing more after release")
            verify(!companionSettings.offerPlotAfterUpload, "Don't show this again is stored")
        }

        function test_rejectCancelsByTransport_data() {
            return [
                { "tag": "wifi", "wifi": true, "first": "cancelWifiUpload" },
                { "tag": "usb", "wifi": false, "first": "cancelActiveOperation" }
            ]
        }

        function test_rejectCancelsByTransport(data) {
            dialog.openFor("a.gcode", 9, data.wifi)
            compare(dialog.title, data.wifi ? "WiFi File Upload" : "USB File Upload")
            setState({ "isUploading": true, "uploadPercent": 10 })
            dialog.requestActivate()
            tryVerify(() => dialog.active && findChild(dialog.contentItem, "modalKeyHandler").activeFocus, 5000)
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            compare(fakeManager.calls.slice(0, 2), [data.first, "cancelUploadRequest:9"])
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

        function test_retryStatus() {
            dialog.openFor("a.gcode", 5, false)
            setState({ "isUploading": true, "uploadStateMessage": "Uploading" })
            fakeManager.uploadRetryStatus("Retrying block 3")
            compare(part("uploadStatusText").text, "Retrying block 3")
            fakeManager.uploadPercent = 12
            compare(part("uploadStatusText").text, "Uploading")
            fakeManager.uploadRetryStatus("Retrying block 4")
            setState({ "isUploading": false })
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
