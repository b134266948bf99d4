import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The setup wizard driven as a user drives it, against the real link manager
// ("networkManager"), the real network discovery and the simulated controller ("rig"): over USB it sends
// the four WiFi settings and the restart, then finds the plotter on the
// network and connects to it; without USB it saves the setup file.
TestCase {
    id: testCase
    name: "SetupWizard"
    when: windowShown

    readonly property string password: "correct horse 9"

    SignalSpy {
        id: verifiedSpy
        target: App.plotterDiscovery
        signalName: "plotterVerified"
    }

    Component {
        id: wizardComponent
        JPlotterSetupWizard {
            rebootWaitMs: 50
            searchRetryIntervalMs: 100
            searchDeadlineMs: 400
            usbConnectIntervalMs: 100
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function init() {
        rig.resetSettings()
        App.plotterDiscovery.stopScan()
        verifiedSpy.clear()
        webLinks.take()
    }

    // Every test leaves the plotter unplugged, with its shipped firmware.
    function cleanup() {
        rig.unplugPlotter()
        tryCompare(App.networkManager, "serialOpen", false, 10000)
        rig.setFirmwareName("Tovera Firmware v2.11.5")
        App.networkManager.releaseUsbHold(false)
        App.networkManager.resetWizardSessionEspTracking()
    }

    function openWizard() {
        const wizard = createTemporaryObject(wizardComponent, testCase)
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

    function fillFirstTwoPages(wizard) {
        typeInto(item(wizard, "plotterNameField"), "My Plotter")
        compare(item(wizard, "hostnamePreview").text, "Hostname: my-plotter")
        tryVerify(() => item(wizard, "wizardNextButton").visible, 20000, "the route is ready")
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 1)
        typeInto(item(wizard, "ssidField"), "Home Net")
        typeInto(item(wizard, "passwordField"), password)
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 2)
    }

    // Through the send over USB to the plotter's restart.
    function sendOverUsb(wizard) {
        rig.plugPlotter()
        tryCompare(App.networkManager, "usbSetupReadiness", "ready", 20000)
        fillFirstTwoPages(wizard)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Sent, 10000)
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

    function test_namePageOffersNextWhenTheRouteIsReadyAndTheNameFits() {
        const wizard = openWizard()
        compare(item(wizard, "plotterNameField").text, "RivvelPlotter")
        const field = item(wizard, "plotterNameField")
        typeInto(field, "My Plotter")
        compare(item(wizard, "hostnamePreview").text, "Hostname: my-plotter")
        verify(!item(wizard, "wizardNextButton").visible, "no plotter on USB yet")

        mouseClick(item(wizard, "cardRouteButton"))
        verify(item(wizard, "wizardNextButton").visible)
        verify(item(wizard, "cardRouteNote").visible)

        typeInto(field, "My Plotter-")
        compare(item(wizard, "hostnamePreview").text,
                "Plotter names can use letters, numbers, spaces, and hyphens (up to 32), and can't start or end with a space or hyphen.")
        verify(!item(wizard, "wizardNextButton").visible)
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 0)

        typeInto(field, "A".repeat(40))
        compare(field.text, "A".repeat(32))
        compare(item(wizard, "hostnamePreview").text, "Hostname: " + "a".repeat(32))
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 1)
        compare(App.settings.plotterName, "A".repeat(32))
        compare(wizard.plotterHostname, "a".repeat(32))
    }

    // A plotter with old firmware: the wizard lets go of its port for the
    // updater until the user checks again, and closing ends the hold.
    // The link manager refuses what no controller takes, whoever asks; the
    // wizard shows its reason. The host name here stands for one kept from
    // elsewhere: the name page itself never derives one this long.
    function test_aHostNameTheControllerCantTakeIsRefusedWithItsReason() {
        const wizard = openWizard()
        rig.plugPlotter()
        tryCompare(App.networkManager, "usbSetupReadiness", "ready", 20000)
        typeInto(item(wizard, "plotterNameField"), "My Plotter")
        tryVerify(() => item(wizard, "wizardNextButton").visible, 20000, "the route is ready")
        keyClick(Qt.Key_Return)
        compare(wizard.currentIndex, 1)
        wizard.plotterHostname = "h".repeat(10000)
        typeInto(item(wizard, "ssidField"), "Home Net")
        typeInto(item(wizard, "passwordField"), password)
        keyClick(Qt.Key_Return)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Error, 10000)
        const failure = item(wizard, "sendFailureText")
        verify(failure.visible)
        compare(failure.text, "The plotter's host name can be at most 32 characters long.")
        compare(App.networkManager.wizardSessionHasUncommittedEspChanges(), false)
    }

    function test_oldFirmwareIsHeldForTheUpdater() {
        rig.setFirmwareName("Tovera Firmware v2.10.0")
        const wizard = openWizard()
        rig.plugPlotter()
        tryCompare(App.networkManager, "usbSetupReadiness", "heldForFirmwareUpdate", 20000)
        compare(App.networkManager.serialOpen, false)
        compare(item(wizard, "usbStatusText").text, "Firmware update required.")
        compare(item(wizard, "firmwareVersionText").text,
                "Your plotter runs firmware v2.10.0. Setting up WiFi over USB needs v2.11.5 or newer.")
        verify(!item(wizard, "wizardNextButton").visible)
        wizard.openFirmwareUpdatePage()
        compare(webLinks.take(), [App.settings.firmwareUpdatePageUrl])

        // Updated meanwhile: Check Again ends the hold and opens the port again.
        rig.setFirmwareName("Tovera Firmware v2.11.5")
        mouseClick(item(wizard, "checkAgainButton"))
        tryCompare(App.networkManager, "serialOpen", true, 10000)
        tryCompare(App.networkManager, "usbSetupReadiness", "ready", 20000)
        compare(App.networkManager.detectedFirmwareVersion, "v2.11.5")

        App.networkManager.holdUsbForFirmwareUpdate()
        compare(App.networkManager.usbSetupReadiness, "heldForFirmwareUpdate")
        keyClick(Qt.Key_Escape)
        tryVerify(() => App.networkManager.usbSetupReadiness !== "heldForFirmwareUpdate", 5000,
                  "closing gives automatic USB connection back")
    }

    function test_cardRouteWithoutUsbSavesTheSetupFile() {
        const wizard = openWizard()
        mouseClick(item(wizard, "cardRouteButton"))
        fillFirstTwoPages(wizard)
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(wizard.saveDialogOpen)
        compare(item(wizard, "sendingText").text, "Creating your WiFi setup file…")

        const saveDialog = findChild(wizard, "wifiSetupSaveDialog")
        compare(saveDialog.selectedFile.toString(), App.settings.exportFilesDialogPath.toString() + "/wifi_setup.txt")

        // A cancelled save can be started again.
        saveDialog.reject()
        tryCompare(wizard, "saveDialogOpen", false)
        mouseClick(item(wizard, "retrySaveFileButton"))
        verify(wizard.saveDialogOpen)

        // A place that can't be written: the wizard says so and stays.
        wizard.saveSetupFile(rig.folderUrl() + "/missing/folder/wifi_setup.txt")
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(item(wizard, "saveProblemText").visible)

        // A typed folder that isn't there: the save dialog says so and nothing is written.
        saveDialog.selectedFile = rig.folderUrl() + "/missing/wifi_setup.txt"
        saveDialog.close()
        saveDialog.accepted()
        const problem = findChild(saveDialog, "saveProblemDialog")
        tryVerify(() => problem.visible)
        verify(problem.text.indexOf("does not exist") >= 0, problem.text)
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        compare(rig.readFile("missing/wifi_setup.txt"), "")
        problem.close()
        mouseClick(item(wizard, "retrySaveFileButton"))
        verify(wizard.saveDialogOpen)

        saveDialog.selectedFile = rig.folderUrl() + "/wifi_setup.txt"
        saveDialog.close()
        saveDialog.accepted()
        compare(wizard.phase, JPlotterSetupWizard.Sent)
        compare(rig.readFile("wifi_setup.txt"),
                "mode: join\nssid: Home Net\npassword: " + password + "\nhostname: my-plotter\n")
        verify(item(wizard, "plotterRebootedButton").visible)
        compare(App.settings.plotterName, "My Plotter")
        compare(App.settings.plotterHostname, "my-plotter")
        compare(App.settings.setupWifiSsid, "Home Net")

        mouseClick(item(wizard, "plotterRebootedButton"))
        tryCompare(wizard, "phase", JPlotterSetupWizard.Searching)
    }

    // With the plotter on USB the card route copies the setup file to its card
    // and goes on when the upload has ended.
    function test_cardRouteOverUsbCopiesTheSetupFileToTheCard() {
        const wizard = openWizard()
        rig.plugPlotter()
        tryCompare(App.networkManager, "usbSetupReadiness", "ready", 20000)
        mouseClick(item(wizard, "cardRouteButton"))
        fillFirstTwoPages(wizard)
        compare(wizard.phase, JPlotterSetupWizard.Sending)
        verify(!wizard.saveDialogOpen)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Sent, 30000)
        compare(rig.cardFile("wifi_setup.txt"),
                "mode: join\nssid: Home Net\npassword: " + password + "\nhostname: my-plotter\n")
        verify(item(wizard, "rebootPlotterButton").visible)
    }

    function test_usbRouteProvisionsRestartsAndConnects() {
        const wizard = openWizard()
        rig.plugPlotter()
        tryCompare(App.networkManager, "usbSetupReadiness", "ready", 20000)
        const progress = spyOn(App.networkManager, "wifiCredentialsProgress")
        const sentBefore = rig.usbLines().length
        fillFirstTwoPages(wizard)

        tryCompare(wizard, "phase", JPlotterSetupWizard.Sent, 10000)
        compare(progress.count, 5)
        for (let i = 0; i < 5; ++i)
            compare([progress.signalArguments[i][0], progress.signalArguments[i][1]], [i, 4], "progress " + i)
        // The last line may still be on its way to the controller when the
        // wizard counts it as sent.
        const settingLines = () => rig.usbLines().slice(sentBefore).filter(
            line => line.startsWith("$WiFi/") || line.startsWith("$Hostname=") || line.startsWith("$STA/"))
        tryVerify(() => settingLines().length >= 4, 5000)
        compare(settingLines(), ["$WiFi/Mode=STA>AP\n", "$Hostname=my-plotter\n",
                               "$STA/SSID=Home Net\n", "$STA/Password=" + password + "\n"])

        // Settings went out: closing now asks first, and the user stays.
        mouseClick(item(wizard, "wizardCancelButton"))
        const dialog = findChild(wizard, "discardWifiChangesDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Discard WiFi setup changes?")
        keyClick(Qt.Key_Return)
        compare(wizard.phase, JPlotterSetupWizard.Sent, "Return doesn't reach the wizard while it asks")
        mouseClick(findChild(dialog.footer, "discardCancelButton"))
        tryCompare(dialog, "visible", false)
        verify(wizard.visible)

        mouseClick(item(wizard, "rebootPlotterButton"))
        tryVerify(() => rig.usbLines().indexOf("$ESP444=Restart\n") >= 0, 5000, "the restart went over USB")
        // The plotter restarts onto the network: its USB link goes.
        rig.unplugPlotter()
        tryCompare(App.networkManager, "serialOpen", false, 10000)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Searching, 5000)
        verify(App.plotterDiscovery.scanning)
        tryVerify(() => rig.hostLookups().indexOf("my-plotter.local") >= 0, 5000, "the host name is looked up")

        // Another plotter answers on the network: found, but not the one set up.
        verify(rig.announce("other-plotter", rig.otherPlotterAddress()))
        tryCompare(App.plotterDiscovery.discoveredPlotters, "length", 1, 5000)
        compare(wizard.phase, JPlotterSetupWizard.Searching)
        // The plotter names itself in its own letters and may add to the name.
        verify(rig.announce("My-Plotter-2", rig.controllerAddress()))
        tryCompare(wizard, "phase", JPlotterSetupWizard.Found, 5000)
        verify(!App.plotterDiscovery.scanning, "a found plotter ends the scan")
        rig.answerHostLookups(rig.otherPlotterAddress())
        verifiedSpy.wait(5000)
        compare(wizard.foundIP, rig.controllerAddress(), "the first answer wins")

        const accepted = spyOn(wizard, "accepted")
        mouseClick(item(wizard, "wizardAcceptButton"))
        compare(accepted.count, 1)
        compare(App.settings.plotterIP, rig.controllerAddress())
        verify(!App.networkManager.wizardSessionHasUncommittedEspChanges())
        tryVerify(() => rig.webSocketOpen(), 10000, "the WiFi link opens to the found plotter")
        App.networkManager.disconnectWebsocket()
    }

    // No plotter within the deadline: retry, type its address, or switch to
    // USB, which asks first because settings were sent.
    function test_searchDeadlineGivesNotFoundWithItsWaysOut() {
        const wizard = openWizard()
        sendOverUsb(wizard)
        wizard.startRebootWait()
        tryCompare(wizard, "phase", JPlotterSetupWizard.NotFound, 5000)
        verify(wizard.verificationFailed)
        verify(item(wizard, "plotterNotFoundTip").known)

        mouseClick(item(wizard, "retrySearchButton"))
        compare(wizard.phase, JPlotterSetupWizard.Searching)
        verify(!wizard.verificationFailed)
        tryCompare(wizard, "phase", JPlotterSetupWizard.NotFound, 5000)
        verify(!App.plotterDiscovery.scanning, "the deadline ends the scan")
        verify(rig.hostLookups().length > 0)
        rig.answerHostLookups(rig.otherPlotterAddress())
        verifiedSpy.wait(5000)
        compare(wizard.phase, JPlotterSetupWizard.NotFound, "a late answer changes nothing")

        mouseClick(item(wizard, "enterIpButton"))
        const field = item(wizard, "manualIpField")
        typeInto(field, "10.0.0")
        verify(!item(wizard, "useAddressButton").enabled)
        typeInto(field, "10.0.0.5")
        mouseClick(item(wizard, "useAddressButton"))
        compare(wizard.phase, JPlotterSetupWizard.Found)
        compare(item(wizard, "foundTitle").text, "Using 10.0.0.5")
        verify(item(wizard, "wifiVsUsbSpeedTip").known)

        wizard.phase = JPlotterSetupWizard.NotFound
        const tip = item(wizard, "plotterNotFoundTip")
        tip.showFull()
        tryCompare(tip.popup, "opened", true)
        const toasts = spyOn(wizard, "toastRequested")
        const rejected = spyOn(wizard, "rejected")
        // As the "Switch to USB" button does (a click would close the tooltip first).
        wizard.switchToUsb()
        const dialog = findChild(wizard, "discardWifiChangesDialog")
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.footer, "discardOkButton"))
        compare(rejected.count, 1)
        compare(toasts.count, 1)
        compare(toasts.signalArguments[0][0], "Switched to USB. Connect the USB cable to continue.")
        verify(!App.networkManager.wizardSessionHasUncommittedEspChanges())
        tryCompare(tip.popup, "visible", false)
        compare(App.settings.plotterIP, "0.0.0.0", "nothing stored without CONNECT")
    }

    function test_closingBeforeASendClosesAtOnce() {
        const wizard = openWizard()
        const rejected = spyOn(wizard, "rejected")
        // A scan the Plotters card started, say.
        App.plotterDiscovery.startScan()
        verify(App.plotterDiscovery.scanning)
        keyClick(Qt.Key_Escape)
        compare(rejected.count, 1)
        tryVerify(() => !App.plotterDiscovery.scanning, 5000, "closing stops the search")
    }
}
