import QtQuick
import QtTest
import "../../qml/panels"

TestCase {
    id: testCase

    name: "GenerationPanel"
    when: windowShown
    visible: true
    width: 480
    height: 900

    QtObject {
        id: fakeMachine

        property int machineType: 1
        property bool supportsCurves: true
        property bool parkSourceUserSelectable: true
        property bool installHeightOnWorkSurface: false
    }

    Component {
        id: panelComponent

        JGenerationPanel {
            width: 480
            height: 900
            machine: fakeMachine
        }
    }

    property var panel: null

    function init() {
        fakeMachine.machineType = 1;
        fakeMachine.supportsCurves = true;
        fakeMachine.parkSourceUserSelectable = true;
        fakeMachine.installHeightOnWorkSurface = false;
        Settings.hiddenLineRemoval = false;
        Settings.keepOrientation = false;
        Settings.useCurves = true;
        Settings.parkHeightSource = 0;
        panel = createTemporaryObject(panelComponent, testCase);
        verify(panel);
    }

    function row(name) {
        const found = findChild(panel, name);
        verify(found, name);
        return found;
    }

    // Each switch is bound to its setting by name: a misspelt name shows off
    // and writes nothing.
    function test_everySwitchWritesItsSetting_data() {
        return ["hiddenLineRemoval", "connectNearbyEnds", "randomizeClosedStarts", "keepOrientation",
                "groupByColor", "useCurves", "splitColorFiles", "splitCommands", "noRapids", "noRapidsZ",
                "paperIndexingEnabled", "endOfJobEject", "toolChangePauseBeforeInstall"].map(name => ({tag: name}));
    }

    function test_everySwitchWritesItsSetting(data) {
        fakeMachine.machineType = 8;
        const toggle = row(data.tag);
        const before = Settings[data.tag];
        compare(toggle.control.checked, before);
        mouseClick(toggle.control);
        compare(Settings[data.tag], !before);
        compare(toggle.control.checked, !before);
        Settings[data.tag] = before;
    }

    function test_switchWritesItsSettingAndFollowsIt() {
        Settings.splitColorFiles = false;
        const split = row("splitColorFiles");
        mouseClick(split.control);
        compare(Settings.splitColorFiles, true);
        Settings.splitColorFiles = false;
        compare(split.control.checked, false);
        mouseClick(split.control);
        compare(Settings.splitColorFiles, true);
    }

    function test_hiddenLineRemovalLocksOrientation() {
        Settings.keepOrientation = true;
        const keep = row("keepOrientation");
        verify(keep.control.enabled);
        mouseClick(row("hiddenLineRemoval").control);
        compare(Settings.hiddenLineRemoval, true);
        verify(!keep.control.enabled);
        compare(keep.control.checked, true);
        compare(Settings.keepOrientation, true);
        mouseClick(keep.control);
        compare(Settings.keepOrientation, true);
    }

    function test_curvesWithoutCurveSupport() {
        const curves = row("useCurves");
        compare(curves.control.checked, true);
        fakeMachine.supportsCurves = false;
        compare(curves.control.checked, false);
        verify(!curves.control.enabled);
        compare(Settings.useCurves, true);
        compare(curves.tooltipText, "This machine does not support G-Code curve commands, so curves are always\nbroken down into line segments.");
        fakeMachine.supportsCurves = true;
        compare(curves.control.checked, true);
        verify(curves.control.enabled);
    }

    function test_paperHandlingFollowsTheMachine_data() {
        const rows = [];
        for (let type = 1; type <= 12; ++type)
            rows.push({tag: "machine " + type, type: type, indexing: [7, 8, 9].includes(type), eject: type === 8});
        return rows;
    }

    function test_paperHandlingFollowsTheMachine(data) {
        fakeMachine.machineType = data.type;
        compare(row("paperIndexingEnabled").visible, data.indexing);
        compare(row("endOfJobEject").visible, data.eject);
    }

    function test_parkHeightAndItsWarning() {
        const park = row("parkHeightSource");
        const warning = row("parkHeightWarning");
        compare(park.control.model, ["Pen-up travel", "Setup/Install"]);
        fakeMachine.parkSourceUserSelectable = false;
        verify(!park.visible);
        fakeMachine.parkSourceUserSelectable = true;
        verify(park.visible);

        Settings.parkHeightSource = 1;
        compare(park.control.currentIndex, 1);
        verify(!warning.visible);
        fakeMachine.installHeightOnWorkSurface = true;
        verify(warning.visible);
        verify(park.tooltipText.indexOf("On this machine the pen is installed on the writing surface") >= 0);

        park.control.currentIndex = 0;
        park.control.activated(0);
        compare(Settings.parkHeightSource, 0);
        verify(!warning.visible);
    }

    function test_reorderingChoices() {
        const reorder = row("pathReorderMode");
        compare(reorder.control.model, ["Off", "Optimize speed & quality", "Optimize speed only"]);
        reorder.control.currentIndex = 2;
        reorder.control.activated(2);
        compare(Settings.pathReorderMode, 2);
        Settings.pathReorderMode = 1;
        compare(reorder.control.currentIndex, 1);
    }

    function test_penDebounceOnlyInDev_data() {
        return [{tag: "public", level: 0, shown: false}, {tag: "private", level: 1, shown: false},
                {tag: "dev", level: 2, shown: true}];
    }

    function test_penDebounceOnlyInDev(data) {
        panel.featureLevel = data.level;
        compare(row("penDebounce").visible, data.shown);
    }
}
