import QtQuick
import QtTest
import "../../../qml/components"

// The setup wizard driven as a user drives it, against the real link manager
// ("networkManager") and the simulated controller ("rig"): over USB it sends
// the four WiFi settings and the restart, then finds the plotter on the
// network and connects to it; without USB it saves the setup file.
TestCase {
    id: testCase
    name: "SetupWizard"
    when: windowShown

    readonly property string password: "correct horse 9"

    // The network discovery as the wizard uses it; the test announces plotters.
    QtObject {
        id: fakeDiscovery
        property var asked: []
        signal plotterFound(string hostname, string ipAddress, string friendlyName)
        signal plotterVerified(string ipAddress)
        signal plotterVerificationFailed(string reason)
        function defaultRebootWaitMs() { return 15000 }
        function defaultScanTimeoutMs() { return 30000 }
        function startTimedScan(ms) { asked = asked.concat(["scan"]) }
        function stopScan() {}
        function verifyPlotterByHostnameResolution(hostname) { asked = asked.concat(["verify " + hostname]) }
    }

    QtObject {
        id: fakeOpener
        function openWebLink(url) {}
    }

    Component {
        id: wizardComponent
        JPlotterSetupWizard {
            discovery: fakeDiscovery
            opener: fakeOpener
            rebootWaitMs: 50
            searchRetryIntervalMs: 200
            searchDeadlineMs: 20000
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

    function openWizard() {
        rig.resetSettings()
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

    function test_1_cardRouteWithoutUsbSavesTheSetupFile() {
        compare(networkManager.serialOpen, false)
        const wizard = openWizard()
        mouseClick(item(wizard, "cardRouteButton"))
        fillFirstTwoPages(wizard)
        verify(wizard.saveDialogOpen)
        // What the save dialog hands over when the user accepts its proposal.
        wizard.saveSetupFile(rig.folderUrl() + "/wifi_setup.txt")
        compare(wizard.phase, JPlotterSetupWizard.Sent)
        compare(rig.readFile("wifi_setup.txt"),
                "mode: join\nssid: Home Net\npassword: " + password + "\nhostname: my-plotter\n")
        verify(item(wizard, "plotterRebootedButton").visible)
        compare(Settings.plotterName, "My Plotter")
        compare(Settings.plotterHostname, "my-plotter")
        compare(Settings.setupWifiSsid, "Home Net")
    }

    function test_2_usbRouteProvisionsRestartsAndConnects() {
        const wizard = openWizard()
        rig.plugPlotter()
        tryCompare(networkManager, "usbSetupReadiness", "ready", 20000)
        const progress = spyOn(networkManager, "wifiCredentialsProgress")
        const sentBefore = rig.usbLines().length
        fillFirstTwoPages(wizard)

        tryCompare(wizard, "phase", JPlotterSetupWizard.Sent, 10000)
        compare(progress.count, 5)
        for (let i = 0; i < 5; ++i)
            compare(progress.signalArguments[i], [i, 4], "progress " + i)
        const settingLines = rig.usbLines().slice(sentBefore).filter(
            line => line.startsWith("$WiFi/") || line.startsWith("$Hostname=") || line.startsWith("$STA/"))
        compare(settingLines, ["$WiFi/Mode=STA>AP\n", "$Hostname=my-plotter\n",
                                           "$STA/SSID=Home Net\n", "$STA/Password=" + password + "\n"])

        mouseClick(item(wizard, "rebootPlotterButton"))
        tryVerify(() => rig.usbLines().indexOf("$ESP444=Restart\n") >= 0, 5000, "the restart went over USB")
        // The plotter restarts onto the network: its USB link goes.
        rig.unplugPlotter()
        tryCompare(networkManager, "serialOpen", false, 10000)
        tryCompare(wizard, "phase", JPlotterSetupWizard.Searching, 5000)
        verify(fakeDiscovery.asked.indexOf("verify my-plotter") >= 0)

        fakeDiscovery.plotterFound("my-plotter", rig.controllerAddress(), "My Plotter")
        compare(wizard.phase, JPlotterSetupWizard.Found)
        mouseClick(item(wizard, "wizardAcceptButton"))
        compare(Settings.plotterIP, rig.controllerAddress())
        tryVerify(() => rig.webSocketOpen(), 10000, "the WiFi link opens to the found plotter")
    }
}
