import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

TestCase {
    id: testCase

    name: "GenerationPanel"
    when: windowShown
    visible: true
    width: 480
    height: 900

    // The panel reads the application's current machine; the tests select
    // the machines whose facts they need.
    Component {
        id: panelComponent

        JGenerationPanel {
            width: 480
            height: 900
        }
    }

    // Machines by the facts the panel reads.
    readonly property int canvero: 1  // curves, a free park source, installs over a setup block
    readonly property int ovoline: 4  // no curves, the park source fixed
    readonly property int scriveno: 8  // installs on the writing surface, feeds and ejects paper

    property var panel: null

    function init() {
        App.versionManager.setSelectedMachine(canvero);
        App.settings.hiddenLineRemoval = false;
        App.settings.keepOrientation = false;
        App.settings.useCurves = true;
        App.settings.parkHeightSource = 0;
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
        App.versionManager.setSelectedMachine(scriveno);
        const toggle = row(data.tag);
        const before = App.settings[data.tag];
        compare(toggle.control.checked, before);
        mouseClick(toggle.control);
        compare(App.settings[data.tag], !before);
        compare(toggle.control.checked, !before);
        App.settings[data.tag] = before;
    }

    function test_switchWritesItsSettingAndFollowsIt() {
        App.settings.splitColorFiles = false;
        const split = row("splitColorFiles");
        mouseClick(split.control);
        compare(App.settings.splitColorFiles, true);
        App.settings.splitColorFiles = false;
        compare(split.control.checked, false);
        mouseClick(split.control);
        compare(App.settings.splitColorFiles, true);
    }

    function test_hiddenLineRemovalLocksOrientation() {
        App.settings.keepOrientation = true;
        const keep = row("keepOrientation");
        verify(keep.control.enabled);
        mouseClick(row("hiddenLineRemoval").control);
        compare(App.settings.hiddenLineRemoval, true);
        verify(!keep.control.enabled);
        compare(keep.control.checked, true);
        compare(App.settings.keepOrientation, true);
        mouseClick(keep.control);
        compare(App.settings.keepOrientation, true);
    }

    function test_curvesWithoutCurveSupport() {
        const curves = row("useCurves");
        compare(curves.control.checked, true);
        App.versionManager.setSelectedMachine(ovoline);
        compare(curves.control.checked, false);
        verify(!curves.control.enabled);
        compare(App.settings.useCurves, true);
        compare(curves.tooltipText, "This machine does not support G-Code curve commands, so curves are always\nbroken down into line segments.");
        App.versionManager.setSelectedMachine(canvero);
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
        App.versionManager.setSelectedMachine(data.type);
        compare(row("paperIndexingEnabled").visible, data.indexing);
        compare(row("endOfJobEject").visible, data.eject);
    }

    function test_parkHeightAndItsWarning() {
        const park = row("parkHeightSource");
        const warning = row("parkHeightWarning");
        compare(park.control.model, ["Pen-up travel", "Setup/Install"]);
        App.versionManager.setSelectedMachine(ovoline);
        verify(!park.visible);
        App.versionManager.setSelectedMachine(canvero);
        verify(park.visible);

        App.settings.parkHeightSource = 1;
        compare(park.control.currentIndex, 1);
        verify(!warning.visible);
        // A switch puts the machine's default park source back.
        App.versionManager.setSelectedMachine(scriveno);
        App.settings.parkHeightSource = 1;
        verify(warning.visible);
        verify(park.tooltipText.indexOf("On this machine the pen is installed on the writing surface") >= 0);

        park.control.currentIndex = 0;
        park.control.activated(0);
        compare(App.settings.parkHeightSource, 0);
        verify(!warning.visible);
    }

    // The plain tooltips, word for word; the machine decides two of them.
    function test_tooltipTexts_data() {
        return [
            {tag: "groupByColor", text: "Group Tools to minimize the number of\nTool changes during plotting. When disabled,\nretain the assigned order even if extra\nTool changes are required."},
            {tag: "useCurves", text: "By default, G-Code curve commands will be used whenever appropriate.\nIf this is turned off, all curves will be broken down into G-Code line segments."},
            {tag: "splitCommands", text: "Splitting up long moves increases the plotter's responsiveness to a request to pause while plotting,\nbut may increase the size of generated G-Code files."},
            {tag: "noRapids", text: "By default, pen-up motions and tool lift use machine maximum Rapid speed (G0).\nTurn this option on to use the slower feedrate speeds (G1) for all motion."},
            {tag: "noRapidsZ", text: "When enabled, Z-axis motion (pen lift/lower) uses slower feedrate speeds (G1) instead of rapid speed (G0).\nThis is automatically applied if 'Disable Rapids' above is enabled."},
            {tag: "toolChangePauseBeforeInstall", text: "When on, tool changes pause with the pen raised before it lowers to the install height. Resume to lower the pen and install the tool. Prevents pens from resting on the build surface (and leaking) while you get ready. Off by default."},
            {tag: "penDebounce", text: "Adds a 0.1 s settle dwell after pen down and pen up\nto reduce bounce marks. Adds about 0.2 s per stroke;\ndisable to speed up dense drawings."},
            {tag: "parkHeightSource", text: "Retract height used when a plot is paused with the pause button.\nChoose Pen-up travel for a quick, low park; choose Setup/Install for extra clearance to re-setup a pen mid-pause.\nBrush tools always park at their travel height regardless of this setting."},
            {tag: "parkHeightSource on the writing surface", name: "parkHeightSource", onSurface: true, text: "Retract height used when a plot is paused with the pause button.\nKeep Pen-up travel for a safe park clear of the page. On this machine the pen is installed on the writing surface, so Setup/Install parks the pen on the page and may mark the paper.\nBrush tools always park at their travel height regardless of this setting."},
            {tag: "parkHeightWarning", onSurface: true, text: "On this machine the pen is installed on the writing surface, so \u201cSetup/Install\u201d parks the pen on the page and may mark the paper when paused. Use \u201cPen-up travel\u201d."}
        ];
    }

    function test_tooltipTexts(data) {
        App.versionManager.setSelectedMachine(data.onSurface === true ? scriveno : canvero);
        const found = row(data.name || data.tag);
        compare(data.tag === "parkHeightWarning" ? found.text : found.tooltipText, data.text);
    }

    function test_reorderingChoices() {
        const reorder = row("pathReorderMode");
        compare(reorder.control.model, ["Off", "Optimize speed & quality", "Optimize speed only"]);
        reorder.control.currentIndex = 2;
        reorder.control.activated(2);
        compare(App.settings.pathReorderMode, 2);
        App.settings.pathReorderMode = 1;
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
