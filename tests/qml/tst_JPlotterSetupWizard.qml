import QtQuick
import QtTest
import "../../qml/components"

// The setup wizard's pages and phases against small stand-ins of the link
// manager, the discovery and the settings that record what the wizard asks.
TestCase {
    id: testCase
    name: "JPlotterSetupWizard"
    when: windowShown

    Component {
        id: managerComponent
        QtObject {
            property string usbSetupReadiness: "searching"
            property bool serialOpen: false
            property string detectedFirmwareVersion: ""
            property string usbHoldFirmwareVersion: ""
            readonly property string minFirmwareVersionForProvisioning: "v2.11.5"
            property bool pendingChanges: false
            property var calls: []
            signal wifiCredentialsProgress(int completedSteps, int totalSteps)
            signal wifiCredentialsApplied(bool success, string failureReason)
            signal uploadCompleted(bool result)

            function record(call) { calls = calls.concat([call]) }
            function deriveHostname(name) {
                return name.toLowerCase().replace(/ /g, "-").replace(/[^a-z0-9-]/g, "").substring(0, 32)
            }
            function plotterNameProblem(name) {
                if (name.length === 0)
                    return "Enter a name for your plotter."
                return /^[A-Za-z0-9]([A-Za-z0-9 -]*[A-Za-z0-9])?$/.test(name) && name.length <= 32 ? "" : "long"
            }
            function applyWifiCredentials(ssid, password, hostname, mode) {
                pendingChanges = true
                record(["apply", ssid, password, hostname, mode].join("|"))
            }
            function buildWifiSetupFile(ssid, password, hostname) {
                record("build")
                return "mode: join\nssid: " + ssid + "\npassword: " + password + "\nhostname: " + hostname + "\n"
            }
            function uploadWifiSetupFile(content) { pendingChanges = true; record("upload") }
            function saveTextFile(url, content) { record("save " + url); return !url.toString().endsWith("/readonly/wifi_setup.txt") }
            function wizardSessionHasUncommittedEspChanges() { return pendingChanges }
            function resetWizardSessionEspTracking() { pendingChanges = false; record("resetTracking") }
            function holdUsbForFirmwareUpdate() { record("hold") }
            function releaseUsbHold(reconnect) { record("release " + reconnect) }
            function requestUsbConnectionForSetup() { record("connectForSetup") }
            function restartMachineConsented() { record("restart") }
            function reconnectFromOffline() { record("reconnect") }
        }
    }

    Component {
        id: discoveryComponent
        QtObject {
            property var calls: []
            signal plotterFound(string hostname, string ipAddress, string friendlyName)
            signal plotterVerified(string ipAddress)
            signal plotterVerificationFailed(string reason)
            function record(call) { calls = calls.concat([call]) }
            function defaultRebootWaitMs() { return 15000 }
            function defaultScanTimeoutMs() { return 30000 }
            function startTimedScan(ms) { record("scan " + ms) }
            function stopScan() { record("stop") }
            function verifyPlotterByHostnameResolution(hostname) { record("verify " + hostname) }
        }
    }

    Component {
        id: settingsComponent
        QtObject {
            property string plotterName: ""
            property string plotterHostname: ""
            property string setupWifiSsid: "Home Net"
            property string plotterIP: "0.0.0.0"
            property url exportFilesDialogPath: "file:///tmp/exports/"
            property string firmwareUpdatePageUrl: "https://example.com/firmware"
        }
    }

    Component {
        id: openerComponent
        QtObject {
            property var opened: []
            function openWebLink(url) { opened = opened.concat([url]) }
        }
    }

    Component {
        id: wizardComponent
        JPlotterSetupWizard {
            rebootWaitMs: 20
            searchRetryIntervalMs: 30
            searchDeadlineMs: 200
            usbConnectIntervalMs: 40
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    property var manager
    property var discovery
    property var settings
    property var opener

    function init() {
        manager = createTemporaryObject(managerComponent, testCase)
        discovery = createTemporaryObject(discoveryComponent, testCase)
        settings = createTemporaryObject(settingsComponent, testCase)
        opener = createTemporaryObject(openerComponent, testCase)
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function openWizard() {
        const wizard = createTemporaryObject(wizardComponent, testCase,
            { "manager": manager, "discovery": discovery, "settings": settings, "opener": opener })
        verify(wizard)
        wizard.show()
        wizard.requestActivate()
        tryVerify(() => wizard.active, 5000, "the wizard takes the keyboard")
        wait(0)
        return wizard
    }

    function item(wizard, name) {
        const found = findChild(wizard.contentItem, name)
        verify(found, name)
        return found
    }

    function typeInto(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (const ch of text)
            keyClick(ch)
    }

    function called(target, call) {
        return target.calls.indexOf(call) >= 0
    }

    // Through the first two pages on the USB route with a ready plotter.
    function reachSendPage(wizard) {
        manager.usbSetupReadiness = "ready"
        typeInto(item(wizard, "plotterNameField"), "My Plotter")
        mouseClick(item(wizard, "wizardNextButton"))
        compare(wizard.currentIndex, 1)
        typeInto(item(wizard, "passwordField"), "secret-pw")
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 2)
    }

    function test_credentialsCheck_data() {
        const two = "\u00e9"
        return [
            { "tag": "empty name", "ssid": "", "pw": "12345678", "problem": "Enter your WiFi network name." },
            { "tag": "11 two-byte characters", "ssid": two.repeat(11), "pw": "12345678", "problem": "" },
            { "tag": "17 two-byte characters", "ssid": two.repeat(17), "pw": "12345678",
              "problem": "That WiFi network name is too long." },
            { "tag": "32 ASCII characters", "ssid": "n".repeat(32), "pw": "12345678", "problem": "" },
            { "tag": "empty password", "ssid": "Home Net", "pw": "",
              "problem": "Your plotter needs a WiFi network with a password. Networks without a password, or that ask for a username, aren't supported yet." },
            { "tag": "7 characters", "ssid": "Home Net", "pw": "1234567", "problem": "WiFi passwords are at least 8 characters." },
            { "tag": "8 characters", "ssid": "Home Net", "pw": "1234567 ", "problem": "" },
            { "tag": "63 characters", "ssid": "Home Net", "pw": "~".repeat(63), "problem": "" },
            { "tag": "64 characters", "ssid": "Home Net", "pw": "x".repeat(64), "problem": "WiFi passwords are at most 63 characters." },
            { "tag": "tab", "ssid": "Home Net", "pw": "abc\tdefgh", "problem": "WiFi passwords can only use standard keyboard characters." },
            { "tag": "accented letter", "ssid": "Home Net", "pw": "abcd" + two + "fgh", "problem": "WiFi passwords can only use standard keyboard characters." }
        ]
    }

    function test_credentialsCheck(data) {
        const wizard = openWizard()
        compare(wizard.credentialsProblemOf(data.ssid, data.pw), data.problem)
    }

    function test_openingResetsAndHoldsAPlotterThatNeedsFirmware() {
        settings.plotterName = ""
        manager.usbSetupReadiness = "firmwareUpdateRequired"
        manager.pendingChanges = true
        const wizard = openWizard()
        compare(wizard.plotterName, "RivvelPlotter")
        compare(item(wizard, "plotterNameField").text, "RivvelPlotter")
        compare(wizard.phase, JPlotterSetupWizard.ConnectUsb)
        verify(called(manager, "resetTracking"))
        verify(called(manager, "hold"))
        verify(!item(wizard, "wizardNextButton").visible)

        // Held, the page says why and offers the updater's page and Check Again.
        manager.usbSetupReadiness = "heldForFirmwareUpdate"
        manager.usbHoldFirmwareVersion = "v2.10.0"
        compare(item(wizard, "firmwareVersionText").text,
                "Your plotter runs firmware v2.10.0. Setting up WiFi over USB needs v2.11.5 or newer.")
        mouseClick(item(wizard, "checkAgainButton"))
        verify(called(manager, "release true"))
        wizard.openFirmwareUpdatePage()
        compare(opener.opened, ["https://example.com/firmware"])
    }

    function test_namePageOffersNextWhenTheRouteIsReadyAndTheNameFits() {
        const wizard = openWizard()
        const field = item(wizard, "plotterNameField")
        typeInto(field, "My Plotter")
        compare(item(wizard, "hostnamePreview").text, "Hostname: my-plotter")
        verify(!item(wizard, "wizardNextButton").visible, "USB still searching")
        tryVerify(() => called(manager, "connectForSetup"), 2000, "asks for the USB link while searching")

        mouseClick(item(wizard, "cardRouteButton"))
        verify(item(wizard, "wizardNextButton").visible)
        verify(item(wizard, "cardRouteNote").visible)

        typeInto(field, "My Plotter-")
        compare(item(wizard, "hostnamePreview").text, "long")
        verify(!item(wizard, "wizardNextButton").visible)
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 0)

        typeInto(field, "A".repeat(40))
        compare(field.text, "A".repeat(32))
        compare(item(wizard, "hostnamePreview").text, "Hostname: " + "a".repeat(32))
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 1)
        compare(settings.plotterName, "A".repeat(32))
        compare(wizard.plotterHostname, "a".repeat(32))
    }

    function test_usbRouteSendsRebootsAndFindsThePlotter() {
        const wizard = openWizard()
        reachSendPage(wizard)
        compare(settings.setupWifiSsid, "Home Net")
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(called(manager, "apply|Home Net|secret-pw|my-plotter|STA>AP"))

        for (let step = 0; step <= 4; ++step) {
            manager.wifiCredentialsProgress(step, 4)
            compare(wizard.settingSuccesses, step)
        }
        manager.wifiCredentialsApplied(true, "")
        compare(wizard.phase, JPlotterSetupWizard.Sent)

        manager.serialOpen = true
        mouseClick(item(wizard, "rebootPlotterButton"))
        verify(called(manager, "restart"))
        compare(wizard.phase, JPlotterSetupWizard.Rebooting)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Searching)
        verify(called(discovery, "scan 30000"))
        tryVerify(() => discovery.calls.filter(c => c === "verify my-plotter").length >= 2, 1000,
                  "the host name is resolved again every retry")

        discovery.plotterFound("other-plotter", "127.0.0.9", "Other")
        compare(wizard.phase, JPlotterSetupWizard.Searching)
        discovery.plotterFound("My-Plotter-2", "127.0.0.5", "Mine")
        compare(wizard.phase, JPlotterSetupWizard.Found)
        compare(wizard.foundIP, "127.0.0.5")
        verify(called(discovery, "stop"))
        discovery.plotterVerified("127.0.0.7")
        compare(wizard.foundIP, "127.0.0.5", "the first answer wins")

        const accepted = spyOn(wizard, "accepted")
        mouseClick(item(wizard, "wizardAcceptButton"))
        compare(accepted.count, 1)
        compare(settings.plotterIP, "127.0.0.5")
        verify(called(manager, "reconnect"))
        tryVerify(() => called(manager, "release false"), 1000, "closing gives the USB port back")
    }

    function test_unpluggedPlotterSendsOnceReady() {
        const wizard = openWizard()
        reachSendPage(wizard)
        manager.calls = []
        // Back to the beginning with the plotter gone.
        manager.wifiCredentialsApplied(false, "Timed out waiting for plotter to acknowledge settings")
        compare(wizard.phase, JPlotterSetupWizard.Error)
        compare(item(wizard, "sendFailureText").text, "Timed out waiting for plotter to acknowledge settings")
        verify(item(wizard, "wizardBackButton").visible)
        manager.usbSetupReadiness = "searching"
        mouseClick(item(wizard, "tryAgainButton"))
        compare(wizard.phase, JPlotterSetupWizard.ConnectUsb)
        tryVerify(() => manager.calls.filter(c => c === "connectForSetup").length >= 2, 1000,
                  "asks for the USB link again and again")
        manager.usbSetupReadiness = "ready"
        manager.usbSetupReadinessChanged()
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(called(manager, "apply|Home Net|secret-pw|my-plotter|STA>AP"))
    }

    function test_searchDeadlineGivesNotFoundWithItsWaysOut() {
        const wizard = openWizard()
        reachSendPage(wizard)
        manager.wifiCredentialsApplied(true, "")
        wizard.startRebootWait()
        tryCompare(wizard, "phase", JPlotterSetupWizard.NotFound, 2000)
        verify(wizard.verificationFailed)

        mouseClick(item(wizard, "retrySearchButton"))
        compare(wizard.phase, JPlotterSetupWizard.Searching)
        verify(!wizard.verificationFailed)
        tryCompare(wizard, "phase", JPlotterSetupWizard.NotFound, 2000)
        // A late answer after the deadline changes nothing.
        discovery.plotterVerified("127.0.0.5")
        compare(wizard.phase, JPlotterSetupWizard.NotFound)

        mouseClick(item(wizard, "enterIpButton"))
        const field = item(wizard, "manualIpField")
        typeInto(field, "10.0.0")
        verify(!item(wizard, "useAddressButton").enabled)
        typeInto(field, "10.0.0.5")
        mouseClick(item(wizard, "useAddressButton"))
        compare(wizard.phase, JPlotterSetupWizard.Found)
        compare(item(wizard, "foundTitle").text, "Using 10.0.0.5")
    }

    // Both help markers have their contents, and a pinned one goes with the wizard.
    function test_richToolTipsCloseWithTheWizard() {
        const wizard = openWizard()
        wizard.currentIndex = 2
        wizard.phase = JPlotterSetupWizard.Found
        verify(item(wizard, "wifiVsUsbSpeedTip").known)
        wizard.phase = JPlotterSetupWizard.NotFound
        const tip = item(wizard, "plotterNotFoundTip")
        verify(tip.known)
        tip.showFull()
        tryCompare(tip.popup, "opened", true)
        compare(tip.content.heading, "Plotter Not Found")
        wizard.attemptClose()
        tryCompare(tip.popup, "visible", false)
    }

    function test_closingAfterASendAsksFirst_data() {
        return [
            { "tag": "cancel, confirmed", "way": "cancel", "confirm": true, "toast": "" },
            { "tag": "cancel, kept open", "way": "cancel", "confirm": false, "toast": "" },
            { "tag": "switch to USB, confirmed", "way": "usb", "confirm": true,
              "toast": "Switched to USB. Connect the USB cable to continue." }
        ]
    }

    function test_closingAfterASendAsksFirst(data) {
        const wizard = openWizard()
        reachSendPage(wizard)
        wizard.phase = JPlotterSetupWizard.NotFound
        const toasts = spyOn(wizard, "toastRequested")
        const rejected = spyOn(wizard, "rejected")
        mouseClick(item(wizard, data.way === "usb" ? "switchToUsbButton" : "wizardCancelButton"))
        const dialog = findChild(wizard, "discardWifiChangesDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Discard WiFi setup changes?")
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 2, "Return doesn't reach the wizard while it asks")
        if (dialog.visible)
            mouseClick(findChild(dialog.footer, data.confirm ? "discardOkButton" : "discardCancelButton"))
        tryCompare(dialog, "visible", false)
        compare(wizard.visible, !data.confirm)
        compare(rejected.count, data.confirm ? 1 : 0)
        compare(toasts.count, data.toast.length > 0 ? 1 : 0)
        if (data.toast.length > 0)
            compare(toasts.signalArguments[0][0], data.toast)
        compare(manager.wizardSessionHasUncommittedEspChanges(), !data.confirm)
        if (data.confirm)
            tryVerify(() => called(manager, "release false"), 1000, "closing gives the USB port back")
        else
            verify(!called(manager, "release false"))
    }

    function test_closingBeforeASendClosesAtOnce() {
        const wizard = openWizard()
        const rejected = spyOn(wizard, "rejected")
        const tips = spyOn(wizard, "closeRichToolTips")
        keyClick(Qt.Key_Escape)
        compare(rejected.count, 1)
        tryCompare(tips, "count", 1)
        verify(called(manager, "release false"))
        verify(called(discovery, "stop"))
    }

    function test_cardRouteSavesTheSetupFile() {
        settings.exportFilesDialogPath = "file:///tmp/readonly/"
        const wizard = openWizard()
        mouseClick(item(wizard, "cardRouteButton"))
        typeInto(item(wizard, "plotterNameField"), "My Plotter")
        keyClick(Qt.Key_Return)
        typeInto(item(wizard, "passwordField"), "secret-pw")
        keyClick(Qt.Key_Return)
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(called(manager, "build"))
        verify(wizard.saveDialogOpen)
        compare(item(wizard, "sendingText").text, "Creating your WiFi setup file…")

        // A save that fails says so and keeps the wizard where it was.
        wizard.saveSetupFile("file:///tmp/readonly/wifi_setup.txt")
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(item(wizard, "saveProblemText").text.length > 0)
        wizard.saveSetupFile("file:///tmp/exports/wifi_setup.txt")
        compare(wizard.phase, JPlotterSetupWizard.Sent)
        compare(wizard.settingSuccesses, 1)
        verify(item(wizard, "plotterRebootedButton").visible)
        verify(item(wizard, "sentSaveFileButton").visible)
    }

    function test_cardRouteOverUsbEndsWithTheUpload_data() {
        return [
            { "tag": "copied", "result": true, "phase": JPlotterSetupWizard.Sent },
            { "tag": "failed", "result": false, "phase": JPlotterSetupWizard.Error }
        ]
    }

    function test_cardRouteOverUsbEndsWithTheUpload(data) {
        manager.serialOpen = true
        const wizard = openWizard()
        mouseClick(item(wizard, "cardRouteButton"))
        keyClick(Qt.Key_Return)
        typeInto(item(wizard, "passwordField"), "secret-pw")
        keyClick(Qt.Key_Return)
        verify(called(manager, "upload"))
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        manager.uploadCompleted(data.result)
        compare(wizard.phase, data.phase)
    }
}
