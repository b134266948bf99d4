import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import "JPlotterCardText.js" as CardText
import RivvelVantorUi

// Follows one upload that the job queue already started: its state,
// progress, errors with a recovery hint and a retry, and after success the
// offer to plot the file. It starts nothing; the link manager decides.
JModalWindow {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property JSettings settings: App.settings
    property RvModalRegistry registry: App.modalRegistry

    property string fileName: ""
    property bool isWifiUpload: false
    property var uploadRequestId: 0

    property bool successView: false
    property string successPath: ""
    property bool successUnverified: false
    // The link manager was let go after success; closing then only clears this.
    property bool released: false
    property bool toastShown: false
    property string retryStatusText: ""
    property bool retryStatusVisible: false
    // Set while the dialog itself cancels the upload.
    property bool cancelling: false
    // The link sent this upload again and it has not moved the state yet:
    // the wait shown is the one it came from.
    property bool resentBeforeWire: false
    readonly property alias connectClock: connectClock
    readonly property alias waitClock: waitClock

    readonly property bool uploading: manager !== null && manager.isUploading
    readonly property bool verifying: manager !== null && manager.isVerifying
    readonly property bool connecting: manager !== null && manager.isConnecting
    readonly property bool waitingForMachine: manager !== null && manager.isWaitingForMachine
    readonly property bool resetting: manager !== null && manager.isResetting
    readonly property bool hasError: manager !== null && manager.hasUploadError
    readonly property bool completing: manager !== null && manager.isUploadComplete
    readonly property bool connectionTimedOut: (connecting && connectClock.timedOut)
                                               || (waitingForMachine && waitClock.timedOut)
    readonly property string percentText: !manager || manager.uploadPercent < 0
                                          ? "0%" : manager.uploadPercent.toFixed(0) + "%"

    readonly property bool canPlotNow: manager !== null && manager.machineStat === "Idle" && manager.canStartPlot
                                       && !manager.sdDeleteBatch.busy && successPath !== ""
    readonly property string plotNowTip: !manager ? ""
        : manager.sdDeleteBatch.busy ? qsTr("Waiting for the delete to finish.")
        : manager.machineStat !== "Idle" ? qsTr("The plotter isn't ready to plot.")
        : !manager.canStartPlot ? qsTr("The plotter is busy with another operation.")
        : successPath === "" ? qsTr("Start this file from the plotter's file list.")
        : qsTr("Start plotting the uploaded file.")
    readonly property string closeButtonText: successView ? qsTr("Close")
        : uploading && !isWifiUpload ? qsTr("Cancel / Disconnect")
        : uploading || verifying || waitingForMachine || connecting || resetting ? qsTr("Cancel")
        : qsTr("Close")

    signal toastRequested(string text)

    // What to try after an error, the first rule that matches.
    function recoveryHint(error) {
        const rules = [
            ["microSD", qsTr("Check that the microSD card is fully inserted, then Retry.")],
            ["busy", qsTr("Wait for the current operation to finish, then Retry.")],
            ["No plotter detected", qsTr("Check that the USB cable is connected and the plotter is powered on, then Retry.")],
            ["connection lost", qsTr("Check that the USB cable is securely connected, then Retry.")],
            ["may have rebooted", qsTr("The machine may have restarted. Check that it is powered on and ready, then Retry.")],
            ["max retries", qsTr("The transfer was interrupted. Check your USB connection, then Retry.")],
            ["Failed to open file", qsTr("The file could not be read from disk. Check that the file still exists and is not in use by another application.")],
            ["cancelled", qsTr("Upload was cancelled. Click the upload button to try again.")],
            ["Network", qsTr("Check your WiFi connection and verify the plotter IP address, then try again.")],
            ["network", qsTr("Check your WiFi connection and verify the plotter IP address, then try again.")]
        ]
        const text = error || ""
        const rule = rules.find(r => text.indexOf(r[0]) >= 0)
        return rule ? rule[1] : qsTr("Try using 'Retry' or reconnecting the USB cable.")
    }

    function openFor(name, requestId, wifi) {
        toastShown = false
        successView = false
        successPath = ""
        successUnverified = false
        released = false
        resentBeforeWire = false
        connectClock.restart()
        waitClock.restart()
        retryStatusVisible = false
        retryStatusText = ""
        fileName = name
        uploadRequestId = requestId
        isWifiUpload = wifi
        show()
        raise()
        requestActivate()
    }

    function leaveSuccessView() {
        if (successView && dontShowAgain.checked && settings)
            settings.offerPlotAfterUpload = false
        successView = false
    }

    function release() {
        // An error that came in before this turn took the success view away:
        // it stays for the user to read, and closing clears it.
        if (!successView)
            return
        released = true
        manager.resetUploadState()
        manager.setUploadTargetDir("")
        uploadRequestId = 0
    }

    function rejectDialog() {
        if (successView) {
            leaveSuccessView()
        } else {
            cancelling = true
            if (isWifiUpload)
                manager.cancelWifiUpload()
            else
                manager.cancelActiveOperation()
            manager.cancelUploadRequest(uploadRequestId)
            cancelling = false
        }
        visible = false
    }

    function finishClose() {
        leaveSuccessView()
        if (released) {
            released = false
            return
        }
        manager.resetUploadState()
        manager.setUploadTargetDir("")
        uploadRequestId = 0
    }

    function plotNow() {
        const path = successPath
        manager.sdRun(path)
        leaveSuccessView()
        visible = false
    }

    function onSucceeded() {
        toastShown = true
        const path = manager.uploadSdRelName
        // An unverified upload's card name is let go, so that nothing starts
        // it on its own; what kind of file it is shows in its own name then.
        const named = path !== "" ? path : fileName
        const plottable = named === "" || manager.isPlottableSdPath(named)
        const unverified = manager.uploadUnverified
        // The card was never asked: nothing says the file is there to plot.
        if (manager.uploadVerifyInterrupted) {
            toastRequested(CardText.fill(qsTr("The link to the plotter was lost before the upload could be checked: "
                                              + "%1. Check the plotter's file list before plotting it."), [fileName]))
            visible = false
            return
        }
        if (settings && settings.offerPlotAfterUpload && plottable) {
            successPath = path
            successUnverified = unverified
            dontShowAgain.checked = false
            successView = true
            Qt.callLater(release)
            return
        }
        const template = unverified && plottable
            ? qsTr("Upload finished but could not be verified — press Plot to start: %1")
            : unverified ? qsTr("Upload finished but could not be verified: %1")
            : qsTr("Upload complete: %1")
        toastRequested(CardText.fill(template, [fileName]))
        visible = false
    }

    objectName: "usbUploadDialog"
    dialogTitle: isWifiUpload ? qsTr("WiFi File Upload") : qsTr("USB File Upload")
    showButtons: false
    minimumWidth: 520
    minimumHeight: 360
    onCloseRequested: rejectDialog()
    onShown: {
        if (registry)
            registry.registerModal(dialog, RvModalRegistry.ModalKind.SystemBusy)
    }
    onHidden: {
        if (registry)
            registry.unregister(dialog)
        finishClose()
    }

    JUSBUploadDialogClock {
        id: connectClock
        running: dialog.visible && dialog.connecting
    }

    JUSBUploadDialogClock {
        id: waitClock
        running: dialog.visible && dialog.waitingForMachine
    }

    Connections {
        target: dialog.manager

        function onUploadStateChanged() {
            dialog.resentBeforeWire = false
            if (dialog.manager.isConnecting)
                connectClock.restart()
            if (dialog.manager.isWaitingForMachine)
                waitClock.restart()
            if (dialog.successView && !dialog.released && dialog.manager.hasUploadError) {
                dialog.leaveSuccessView()
                return
            }
            if (dialog.visible && dialog.manager.isUploadComplete && dialog.manager.uploadSucceeded
                    && !dialog.toastShown)
                dialog.onSucceeded()
            if (!dialog.manager.isUploading)
                dialog.retryStatusVisible = false
        }

        // The session ended before anything was sent (the replace question
        // was declined or withdrawn): nothing is left to follow. A restart
        // that parks the upload carries it on.
        function onUploadSessionFinished(sessionId, outcome, reason) {
            if (!dialog.visible || dialog.successView || dialog.cancelling || sessionId != dialog.uploadRequestId)
                return
            const atRest = !dialog.manager.uploadActive && !dialog.hasError && !dialog.completing
            const beforeDispatch = (outcome === 3 || outcome === 5) && !dialog.resetting
                                   && (atRest || dialog.resentBeforeWire)
            if (!beforeDispatch)
                return
            if (outcome === 3 && reason !== "")
                dialog.toastRequested(reason)
            dialog.visible = false
        }

        function onUploadRequestResent(previousId, requestId) {
            if (!dialog.uploadRequestId || previousId != dialog.uploadRequestId)
                return
            dialog.uploadRequestId = requestId
            dialog.resentBeforeWire = dialog.waitingForMachine || dialog.connecting || dialog.resetting
        }

        // Refused requests never start: the reason is all there is to show.
        function onUploadRequestRefused(requestId, reason) {
            if (!dialog.visible || dialog.successView || requestId != dialog.uploadRequestId)
                return
            dialog.toastRequested(reason)
            dialog.visible = false
        }

        function onUploadRetryStatus(statusText) {
            dialog.retryStatusText = statusText
            dialog.retryStatusVisible = true
        }

        function onUploadPercentChanged() {
            dialog.retryStatusVisible = false
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            visible: !dialog.successView && dialog.manager !== null && dialog.manager.isScanning
            BusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
            JText { text: qsTr("Scanning SD card...") }
        }

        ColumnLayout {
            visible: !dialog.successView && dialog.manager !== null && dialog.manager.isCleaningUp
            Layout.fillWidth: true
            JText { text: qsTr("Cleaning up old files...") }
            JText { text: qsTr("Cleanup"); color: Theme.toneD2 }
            ProgressBar {
                Layout.fillWidth: true
                visible: dialog.manager !== null && dialog.manager.uploadPercent >= 0
                value: dialog.manager ? dialog.manager.uploadPercent / 100 : 0
            }
        }

        ColumnLayout {
            objectName: "uploadSuccessView"
            visible: dialog.successView
            Layout.fillWidth: true
            spacing: 8

            JText {
                objectName: "uploadCompleteText"
                text: qsTr("Upload complete.")
                font: Theme.sectionTitle
            }

            JText {
                objectName: "uploadUnverifiedText"
                visible: dialog.successUnverified
                text: qsTr("The upload finished but couldn't be verified.")
            }

            CheckBox {
                id: dontShowAgain
                objectName: "uploadDontShowAgain"
                text: qsTr("Don't show this again")
            }
        }

        JText {
            objectName: "uploadFileName"
            visible: !dialog.successView && dialog.fileName !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            font: Theme.sectionTitle
            text: dialog.fileName
        }

        JText {
            objectName: "uploadStatusText"
            visible: !dialog.successView
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            textFormat: Text.PlainText
            text: dialog.retryStatusVisible ? dialog.retryStatusText
                  : dialog.manager ? dialog.manager.uploadStateMessage : ""
        }

        ColumnLayout {
            objectName: "uploadWaitingBlock"
            visible: !dialog.successView && (dialog.waitingForMachine || dialog.resetting || dialog.connecting)
            Layout.fillWidth: true

            RowLayout {
                BusyIndicator {
                    running: parent.visible && !dialog.connectionTimedOut
                    implicitWidth: 24
                    implicitHeight: 24
                }

                JText {
                    objectName: "uploadWaitingText"
                    text: dialog.resetting ? qsTr("Resetting machine, please wait...")
                        : dialog.connectionTimedOut ? qsTr("Can't reach the plotter. Try rebooting it, then retry.")
                        : dialog.connecting ? (dialog.isWifiUpload ? qsTr("Checking WiFi connection...")
                                                                   : qsTr("Checking USB connection..."))
                        : qsTr("Connecting to plotter...")
                }
            }

            ProgressBar {
                Layout.fillWidth: true
                visible: (dialog.connecting || dialog.waitingForMachine) && !dialog.connectionTimedOut
                value: {
                    const clock = dialog.connecting ? connectClock : waitClock
                    return clock.elapsedMs / clock.timeoutMs
                }
            }
        }

        JText {
            objectName: "uploadSizeSkipText"
            visible: !dialog.successView && dialog.manager !== null && dialog.manager.uploadVerifySkippedForSize
                     && (dialog.uploading || dialog.verifying || dialog.completing)
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: qsTr("This file is larger than 10 MB — its size is verified, but the full checksum is skipped.")
        }

        ColumnLayout {
            objectName: "uploadErrorBlock"
            visible: !dialog.successView && dialog.hasError && dialog.manager.lastUploadError !== ""
            Layout.fillWidth: true
            spacing: 6

            JText {
                text: qsTr("Upload did not complete successfully")
                color: "#c0392b"
                font.bold: true
            }

            TextEdit {
                objectName: "uploadErrorText"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
                text: dialog.manager ? dialog.manager.lastUploadError : ""
            }

            JText {
                objectName: "uploadRecoveryHint"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                text: dialog.recoveryHint(dialog.manager ? dialog.manager.lastUploadError : "")
            }
        }

        ColumnLayout {
            visible: !dialog.successView && (dialog.uploading || dialog.verifying)
            Layout.fillWidth: true

            ProgressBar {
                objectName: "uploadProgressBar"
                Layout.fillWidth: true
                from: 0
                to: 100
                value: dialog.manager ? Math.max(0, dialog.manager.uploadPercent) : 0
            }

            JText {
                objectName: "uploadPercentText"
                text: dialog.percentText
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Item { Layout.fillWidth: true }

            JPlotterCardButton {
                objectName: "plotNowButton"
                visible: dialog.successView
                available: dialog.canPlotNow
                text: qsTr("Plot Now")
                tooltipText: dialog.plotNowTip
                onClicked: dialog.plotNow()
            }

            Button {
                objectName: "uploadRetryButton"
                visible: dialog.hasError && !dialog.uploading && !dialog.resetting && !dialog.successView
                text: dialog.isWifiUpload ? qsTr("Retry") : qsTr("Restart machine & Retry")
                onClicked: {
                    waitClock.restart()
                    if (dialog.isWifiUpload)
                        dialog.manager.retryWifiUpload()
                    else
                        dialog.manager.resetAndRetryUpload()
                }
            }

            Button {
                objectName: "uploadCloseButton"
                text: dialog.closeButtonText
                onClicked: {
                    if (dialog.successView)
                        dialog.visible = false
                    else
                        dialog.rejectDialog()
                }
            }
        }
    }
}
