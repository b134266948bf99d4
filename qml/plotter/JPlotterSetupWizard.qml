import QtQuick
import RivvelVantor
import RivvelVantorUi
import "PlotterAddress.js" as PlotterAddress

// "Set Up Your Plotter": names the plotter, sends the WiFi network's name
// and password to it over USB (or as a setup file for its card), restarts it
// and finds it again on the network. CONNECT stores the address found and
// starts the WiFi connection.
//
// The link manager, the discovery, the settings and the URL opener are the
// application's context objects unless a host passes its own. The timers'
// intervals are properties so tests can shorten them.
JWizardDialog {
    id: wizard

    enum Phase {
        ConnectUsb,
        Sending,
        Sent,
        Rebooting,
        Searching,
        Found,
        NotFound,
        Error
    }

    property JNetworkManager manager: App.networkManager
    property JPlotterDiscovery discovery: App.plotterDiscovery
    property JSettings settings: App.settings
    property JUrlOpener opener: App.urlOpener

    property int searchRetryIntervalMs: 3000
    property int searchDeadlineMs: 45000
    property int rebootWaitMs: discovery ? discovery.defaultRebootWaitMs() : 15000
    property int scanTimeoutMs: discovery ? discovery.defaultScanTimeoutMs() : 30000
    property int usbConnectIntervalMs: 3000

    readonly property string defaultPlotterName: "RivvelPlotter"
    readonly property int maxNameLength: 32
    readonly property string usbWifiMode: "STA>AP"
    readonly property string setupFileName: "wifi_setup.txt"

    // The wizard's record, reset on every opening.
    property string plotterName
    property string plotterHostname
    property bool useSDCard: false
    property string wifiSSID
    property string wifiPassword
    property int settingSuccesses: 0
    property bool verificationComplete: false
    property string foundIP
    property bool manualIp: false
    property bool verificationFailed: false
    property bool switchToUsbRequested: false
    property int phase: JPlotterSetupWizard.ConnectUsb
    property bool manualEntryOpen: false
    // Why the last send failed, and why the last save of the setup file did.
    property string sendFailure
    property string saveProblem
    // The setup file went to the plotter's card over USB and its upload runs,
    // as the request of that id (0 until the link gave one).
    property bool awaitingSetupUpload: false
    property var setupUploadRequestId: 0
    property string setupFileContent
    readonly property bool saveDialogOpen: saveDialog.visible

    readonly property string usbReadiness: manager ? manager.usbSetupReadiness : "searching"
    readonly property bool serialOpen: manager ? manager.serialOpen : false
    readonly property string nameProblem: manager ? manager.plotterNameProblem(plotterName) : ""
    readonly property string hostnamePreview: manager ? manager.deriveHostname(plotterName) : ""
    readonly property bool routeReady: useSDCard || usbReadiness === "ready"
    readonly property bool usbBlocked: !useSDCard && usbReadiness === "firmwareUpdateRequired"
    // Filled by the WiFi page as the user types.
    property string ssidField
    property string passwordField
    readonly property string credentialsProblem: credentialsProblemOf(ssidField, passwordField)

    // Ask the main window to show a short message.
    signal toastRequested(string text)
    // Closes the rich tooltips open in this window.
    signal closeRichToolTips

    function utf8Length(text) {
        let bytes = 0
        for (const ch of text) {
            const code = ch.codePointAt(0)
            bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4
        }
        return bytes
    }

    function credentialsProblemOf(ssid, password) {
        if (ssid.length === 0)
            return qsTr("Enter your WiFi network name.")
        if (utf8Length(ssid) > 32)
            return qsTr("That WiFi network name is too long.")
        if (password.length === 0)
            return qsTr("Your plotter needs a WiFi network with a password. Networks without a password, or that ask for a username, aren't supported yet.")
        const characters = Array.from(password)
        if (characters.length < 8)
            return qsTr("WiFi passwords are at least 8 characters.")
        if (characters.length > 63)
            return qsTr("WiFi passwords are at most 63 characters.")
        if (!/^[\x20-\x7e]*$/.test(password))
            return qsTr("WiFi passwords can only use standard keyboard characters.")
        return ""
    }

    function nextOffered() {
        if (currentIndex === 0)
            return routeReady && nameProblem.length === 0
        if (currentIndex === 1)
            return credentialsProblem.length === 0 && !usbBlocked
        return false
    }

    function pageButtons() {
        let mask = JWizardDialog.Cancel
        if (currentIndex === 1)
            mask |= JWizardDialog.Back
        if (nextOffered())
            mask |= JWizardDialog.Next
        if (currentIndex === 2 && phase === JPlotterSetupWizard.Found)
            mask |= JWizardDialog.Accept
        if (currentIndex === 2 && phase === JPlotterSetupWizard.Error)
            mask |= JWizardDialog.Back
        return mask
    }

    function openFirmwareUpdatePage() {
        if (opener && settings)
            opener.openWebLink(settings.firmwareUpdatePageUrl)
    }

    // While the wizard is open on the USB route, a plotter that needs new
    // firmware gets its port released for the firmware updater.
    function applyUsbHoldRule() {
        if (visible && !useSDCard && usbReadiness === "firmwareUpdateRequired")
            manager.holdUsbForFirmwareUpdate()
    }

    function resetRecord() {
        currentIndex = 0
        plotterName = settings && settings.plotterName.length > 0 ? settings.plotterName : defaultPlotterName
        plotterHostname = settings ? settings.plotterHostname : ""
        useSDCard = false
        wifiSSID = settings ? settings.setupWifiSsid : ""
        wifiPassword = ""
        ssidField = wifiSSID
        passwordField = ""
        settingSuccesses = 0
        verificationComplete = false
        foundIP = ""
        manualIp = false
        switchToUsbRequested = false
        verificationFailed = false
        stopSearchTimers()
        manualEntryOpen = false
        sendFailure = ""
        saveProblem = ""
        awaitingSetupUpload = false
        setupUploadRequestId = 0
        setupFileContent = ""
        phase = JPlotterSetupWizard.ConnectUsb
        // The link manager goes back to null at shutdown.
        if (manager)
            manager.resetWizardSessionEspTracking()
        applyUsbHoldRule()
        pagesReset()
    }
    // The pages put their fields back to the record.
    signal pagesReset

    function stopSearchTimers() {
        retryTimer.stop()
        deadlineTimer.stop()
    }

    // --- Sending -------------------------------------------------------------

    function startSend() {
        settingSuccesses = 0
        sendFailure = ""
        saveProblem = ""
        awaitingSetupUpload = false
        if (useSDCard) {
            phase = JPlotterSetupWizard.Sending
            cardSend()
        } else if (usbReadiness !== "ready") {
            phase = JPlotterSetupWizard.ConnectUsb
        } else {
            phase = JPlotterSetupWizard.Sending
            usbSend()
        }
    }

    function usbSend() {
        manager.applyWifiCredentials(wifiSSID, wifiPassword, plotterHostname, usbWifiMode)
    }

    function cardSend() {
        saveProblem = ""
        const content = manager.buildWifiSetupFile(wifiSSID, wifiPassword, plotterHostname)
        // A refusal arrives as wifiCredentialsApplied(false, …).
        if (content.length === 0)
            return
        if (serialOpen) {
            awaitingSetupUpload = true
            setupUploadRequestId = manager.uploadWifiSetupFile(content)
            return
        }
        setupFileContent = content
        let folder = settings ? settings.exportFilesDialogPath.toString() : ""
        while (folder.endsWith("/"))
            folder = folder.slice(0, -1)
        saveDialog.currentFolder = folder
        saveDialog.selectedFile = folder + "/" + setupFileName
        saveDialog.open()
    }

    function saveSetupFile(fileUrl) {
        if (!manager.saveTextFile(fileUrl, setupFileContent)) {
            saveProblem = qsTr("Couldn't save the WiFi setup file there. Choose another folder and try again.")
            return
        }
        saveProblem = ""
        settingSuccesses = 1
        phase = JPlotterSetupWizard.Sent
    }

    function finishSending(success, reason) {
        awaitingSetupUpload = false
        setupUploadRequestId = 0
        sendFailure = success ? "" : reason
        phase = success ? JPlotterSetupWizard.Sent : JPlotterSetupWizard.Error
    }

    // --- Restart and search --------------------------------------------------

    function startRebootWait() {
        phase = JPlotterSetupWizard.Rebooting
        rebootTimer.restart()
    }

    function rebootPlotter() {
        manager.restartMachineConsented()
        startRebootWait()
    }

    function startSearch() {
        phase = JPlotterSetupWizard.Searching
        verificationFailed = false
        verificationComplete = false
        foundIP = ""
        if (discovery) {
            discovery.startTimedScan(scanTimeoutMs)
            discovery.verifyPlotterByHostnameResolution(plotterHostname)
        }
        retryTimer.restart()
        deadlineTimer.restart()
    }

    function hostnameMatches(hostname) {
        const found = hostname.toLowerCase()
        const chosen = plotterHostname.toLowerCase()
        return chosen.length > 0 && found.startsWith(chosen)
    }

    function markFound(ipAddress) {
        foundIP = ipAddress
        verificationComplete = true
        phase = JPlotterSetupWizard.Found
        stopSearchTimers()
        if (discovery)
            discovery.stopScan()
    }

    // The address goes into the link's URLs: only an address or host name.
    function useManualAddress(address) {
        if (PlotterAddress.problem(address) !== "")
            return
        foundIP = PlotterAddress.trimmed(address)
        manualIp = true
        verificationComplete = true
        phase = JPlotterSetupWizard.Found
    }

    function searching() {
        return visible && phase === JPlotterSetupWizard.Searching && !verificationComplete
    }

    // --- Closing -------------------------------------------------------------

    function finishClose() {
        if (switchToUsbRequested)
            toastRequested(qsTr("Switched to USB. Connect the USB cable to continue."))
        reject()
    }

    function attemptClose() {
        if (manager.wizardSessionHasUncommittedEspChanges()) {
            discardDialog.open()
            return
        }
        finishClose()
    }

    function switchToUsb() {
        switchToUsbRequested = true
        attemptClose()
    }

    function connectToPlotter() {
        manager.resetWizardSessionEspTracking()
        switchToUsbRequested = false
        if (foundIP.length > 0) {
            settings.plotterIP = foundIP
            manager.reconnectFromOffline()
        }
        accept()
    }

    dialogTitle: qsTr("Set Up Your Plotter")
    minimumWidth: 720
    minimumHeight: 600
    acceptButtonText: qsTr("CONNECT")
    buttonMask: pageButtons()
    returnPressesNext: !discardDialog.visible && !saveDialogOpen

    onShown: resetRecord()

    // Every way of closing: automatic USB connection never stays paused
    // behind the wizard, and nothing keeps searching.
    onHidden: {
        rebootTimer.stop()
        stopSearchTimers()
        discardDialog.close()
        if (discovery)
            discovery.stopScan()
        closeRichToolTips()
        if (manager)
            manager.releaseUsbHold(false)
    }

    onNextClicked: {
        if (currentIndex === 0) {
            if (manager.plotterNameProblem(plotterName).length > 0)
                return
            settings.plotterName = plotterName
            plotterHostname = manager.deriveHostname(plotterName)
            nextPage()
        } else if (currentIndex === 1) {
            if (credentialsProblemOf(ssidField, passwordField).length > 0 || usbBlocked)
                return
            wifiSSID = ssidField
            wifiPassword = passwordField
            settings.setupWifiSsid = wifiSSID
            startSend()
            nextPage()
        }
    }
    onBackClicked: previousPage()
    onCancelClicked: {
        if (discovery)
            discovery.stopScan()
        attemptClose()
    }
    onAcceptClicked: connectToPlotter()

    JPlotterSetupWizardNamePage {
        wizard: wizard
    }

    JPlotterSetupWizardWifiPage {
        wizard: wizard
    }

    JPlotterSetupWizardSendPage {
        wizard: wizard
    }

    Connections {
        target: wizard.manager
        ignoreUnknownSignals: true

        function onUsbSetupReadinessChanged() {
            if (!wizard.visible)
                return
            wizard.applyUsbHoldRule()
            if (wizard.currentIndex === 2 && wizard.phase === JPlotterSetupWizard.ConnectUsb
                    && wizard.usbReadiness === "ready") {
                wizard.phase = JPlotterSetupWizard.Sending
                wizard.usbSend()
            }
        }

        function onWifiCredentialsProgress(completedSteps, totalSteps) {
            if (wizard.visible && wizard.phase === JPlotterSetupWizard.Sending)
                wizard.settingSuccesses = completedSteps
        }

        function onWifiCredentialsApplied(success, failureReason) {
            if (wizard.visible && wizard.phase === JPlotterSetupWizard.Sending)
                wizard.finishSending(success, failureReason)
        }

        // The setup file sent to the card over USB: its upload's end ends the send.
        function onUploadCompleted(result) {
            if (wizard.awaitingSetupUpload && wizard.phase === JPlotterSetupWizard.Sending)
                wizard.finishSending(result, result ? "" : qsTr("The WiFi setup file couldn't be copied to the plotter's card."))
        }

        // Only the refusal of the setup file's own request ends the send:
        // another upload's refusal says nothing about it.
        function onUploadRequestRefused(requestId, reason) {
            if (wizard.awaitingSetupUpload && wizard.phase === JPlotterSetupWizard.Sending
                    && requestId == wizard.setupUploadRequestId)
                wizard.finishSending(false, reason)
        }

        function onUploadRequestResent(previousId, requestId) {
            if (wizard.awaitingSetupUpload && previousId == wizard.setupUploadRequestId)
                wizard.setupUploadRequestId = requestId
        }

        function onSettingError() {
            if (wizard.awaitingSetupUpload && wizard.phase === JPlotterSetupWizard.Sending)
                wizard.finishSending(false, qsTr("The WiFi setup file couldn't be written."))
        }
    }

    Connections {
        target: wizard.discovery
        ignoreUnknownSignals: true

        function onPlotterFound(hostname, ipAddress, friendlyName) {
            if (wizard.searching() && wizard.hostnameMatches(hostname))
                wizard.markFound(ipAddress)
        }

        function onPlotterVerified(ipAddress) {
            if (wizard.searching())
                wizard.markFound(ipAddress)
        }

        function onPlotterVerificationFailed(reason) {
            console.info("Hostname-resolution verification failed:", reason)
        }
    }

    Timer {
        id: usbConnectTimer
        interval: wizard.usbConnectIntervalMs
        repeat: true
        triggeredOnStart: true
        running: wizard.visible && wizard.manager !== null && !wizard.useSDCard && !wizard.serialOpen
                 && (wizard.currentIndex === 0
                     || (wizard.currentIndex === 2 && wizard.phase === JPlotterSetupWizard.ConnectUsb))
        onTriggered: wizard.manager.requestUsbConnectionForSetup()
    }

    Timer {
        id: rebootTimer
        interval: wizard.rebootWaitMs
        onTriggered: wizard.startSearch()
    }

    Timer {
        id: retryTimer
        interval: wizard.searchRetryIntervalMs
        repeat: true
        onTriggered: {
            if (wizard.discovery)
                wizard.discovery.verifyPlotterByHostnameResolution(wizard.plotterHostname)
        }
    }

    Timer {
        id: deadlineTimer
        interval: wizard.searchDeadlineMs
        onTriggered: {
            wizard.verificationFailed = true
            wizard.phase = JPlotterSetupWizard.NotFound
            retryTimer.stop()
            if (wizard.discovery)
                wizard.discovery.stopScan()
        }
    }

    JSaveFileDialog {
        id: saveDialog
        objectName: "wifiSetupSaveDialog"
        title: qsTr("Save WiFi Setup File")
        acceptLabel: qsTr("Save")
        defaultSuffix: "txt"
        nameFilters: [qsTr("Text files (*.txt)")]
        onChosen: path => wizard.saveSetupFile(LocalPath.toUrl(path))
    }

    JMessageDialog {
        id: discardDialog
        objectName: "discardWifiChangesDialog"
        width: 520
        title: qsTr("Discard WiFi setup changes?")
        text: qsTr("You've changed the plotter's WiFi configuration during this setup session. Closing now leaves those partial changes in place — the plotter may not be reachable until you complete setup again or undo the changes manually.")
              + "\n\n" + qsTr("Close anyway?")
        textFormat: Text.PlainText
        // Closing leaves the plotter half set up: only a click says so.
        enterPressesDefault: false
        footer: JDialogFooter {
            rejectName: "discardCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "discardOkButton"
            acceptText: qsTr("OK")
        }
        onAccepted: {
            wizard.manager.resetWizardSessionEspTracking()
            wizard.finishClose()
        }
        // Staying open: a later Cancel is not a switch to USB.
        onRejected: wizard.switchToUsbRequested = false
    }
}
