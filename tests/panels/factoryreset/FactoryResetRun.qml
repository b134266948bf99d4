import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// Run alone in a child process: the settings panel's factory reset, asked
// and confirmed as a user would, against the real settings and, unless
// "resetWithQueue" is false, a real queue holding a job. The reset ends the
// process; coming back from it fails.
TestCase {
    id: testCase

    name: "FactoryResetRun"
    when: windowShown
    visible: true
    width: 700
    height: 1000

    Component {
        id: panelComponent

        JSettingsPanel {
            width: 680
            height: 980
            jobQueue: resetWithQueue ? testQueue : null
        }
    }

    function test_factoryReset() {
        App.settings.unitsInMM = !App.settings.unitsInMM;
        if (resetWithQueue) {
            verify(testQueue.enqueueSdPlotExisting("a.gcode"));
            compare(testQueue.count, 1);
        }
        const panel = createTemporaryObject(panelComponent, testCase);
        verify(panel);
        waitForRendering(panel);
        const button = findChild(panel, "factoryReset");
        verify(button);
        const point = button.mapToItem(panel.contentItem.contentItem, 0, 0);
        panel.contentItem.contentY = Math.max(0, point.y - 100);
        waitForRendering(panel);
        mouseClick(button);
        const dialog = panel.factoryResetDialog;
        tryVerify(() => dialog.opened);
        compare(dialog.title, "Factory Reset");
        compare(findChild(dialog.footer, "confirm").text, "Erase and Restart");
        mouseClick(findChild(dialog.footer, "confirm"));
        wait(1000);
        fail("the factory reset returned");
    }
}
