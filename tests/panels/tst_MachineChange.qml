import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// A machine change reaches the profile selector and the generation panel
// through the real machine selection.
TestCase {
    id: testCase

    name: "MachineChange"
    when: windowShown
    visible: true
    width: 600
    height: 1000

    Column {
        id: column

        width: 500

        JProfileSelector {
            id: selector

            width: 500
            featureLevel: 2
        }

        JGenerationPanel {
            id: panel

            width: 500
            height: 900
        }
    }

    function cleanupTestCase() {
        App.versionManager.setSelectedMachine(1);
    }

    function row(name) {
        const found = findChild(panel, name);
        verify(found, name);
        return found;
    }

    // Each machine selects its own "Machine Default" (clean), or nothing.
    function test_machines_data() {
        return [
            {tag: "Ovoline", type: 4, profile: "Machine Default", curves: false, park: false, feed: false, eject: false},
            {tag: "Flaskette", type: 5, profile: "-- none --", curves: false, park: true, feed: false, eject: false},
            {tag: "Kestra 12", type: 7, profile: "-- none --", curves: true, park: true, feed: true, eject: false},
            {tag: "Scriveno 85", type: 8, profile: "Machine Default", curves: true, park: true, feed: true, eject: true},
            {tag: "Aquellon", type: 11, profile: "Machine Default", curves: true, park: false, feed: false, eject: false},
            {tag: "Canvero 1824", type: 1, profile: "Machine Default", curves: true, park: true, feed: false, eject: false}
        ];
    }

    function test_machines(data) {
        App.settings.useCurves = true;
        App.versionManager.setSelectedMachine(data.type);
        compare(App.plotterConfig.machineType, data.type);
        compare(selector.combo.displayText, data.profile);
        compare(selector.combo.currentIndex, data.profile === "-- none --" ? -1 : 0);
        compare(row("useCurves").control.checked, data.curves);
        compare(row("useCurves").control.enabled, data.curves);
        compare(App.settings.useCurves, true);
        compare(row("parkHeightSource").visible, data.park);
        compare(row("paperIndexingEnabled").visible, data.feed);
        compare(row("endOfJobEject").visible, data.eject);
    }

    // The Scriveno installs the pen on the writing surface.
    function test_parkWarningOnTheScriveno() {
        App.versionManager.setSelectedMachine(8);
        App.settings.parkHeightSource = 1;
        verify(row("parkHeightWarning").visible);
        App.versionManager.setSelectedMachine(1);
        App.settings.parkHeightSource = 1;
        verify(!row("parkHeightWarning").visible);
    }
}
