import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The views of the main window: tabs, shortcuts and what the views ask of
// each other.
TestCase {
    id: testCase

    property var views: null

    name: "MainViews"
    when: windowShown
    visible: true
    width: 700
    height: 900

    Component {
        id: viewsComponent

        JMainViews {
            width: 680
            height: 880
        }
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.settings.showControl = false;
        App.settings.removeLastSelectedToolsetNameForID(1);
        App.toolLibrary.setSelectedGroupingID("");
        views = createTemporaryObject(viewsComponent, testCase);
        verify(views);
        testCase.forceActiveFocus();
    }

    function tab(id) {
        return findChild(views, "tab_" + id);
    }

    function shownTabs() {
        return views.views.map(entry => entry.id).filter(id => tab(id).visible);
    }

    // Control shows, and is loaded, only while the settings show machine control.
    function test_controlFollowsTheSetting() {
        compare(shownTabs(), ["prepare", "text", "tools", "settings"]);
        verify(!findChild(views, "view_control").active);
        App.settings.showControl = true;
        compare(shownTabs(), ["prepare", "text", "tools", "control", "settings"]);
        verify(findChild(views, "view_control").active);
        verify(views.showView("control"));
        verify(views.viewItem("control").visible);
        App.settings.showControl = false;
        compare(views.currentView, "prepare");
    }

    function test_tabsShowTheirViews_data() {
        return [{tag: "tools", id: "tools"}, {tag: "text", id: "text"}, {tag: "settings", id: "settings"},
                {tag: "prepare", id: "prepare"}];
    }

    function test_tabsShowTheirViews(data) {
        mouseClick(tab(data.id));
        compare(views.currentView, data.id);
        verify(views.viewItem(data.id).visible);
        for (const other of ["prepare", "text", "tools", "settings"]) {
            if (other !== data.id)
                verify(!views.viewItem(other).visible, other);
        }
    }

    // By place in the list: Ctrl+4 is Control, which does nothing while
    // hidden; Ctrl+Alt+1 is the preview's.
    function test_shortcuts_data() {
        return [
            {tag: "Ctrl+3", key: Qt.Key_3, modifiers: Qt.ControlModifier, expected: "tools"},
            {tag: "Ctrl+5", key: Qt.Key_5, modifiers: Qt.ControlModifier, expected: "settings"},
            {tag: "Ctrl+2", key: Qt.Key_2, modifiers: Qt.ControlModifier, expected: "text"},
            {tag: "Ctrl+4", key: Qt.Key_4, modifiers: Qt.ControlModifier, expected: "control"},
            {tag: "Ctrl+4 hidden", key: Qt.Key_4, modifiers: Qt.ControlModifier, expected: "tools", hidden: true},
            {tag: "Ctrl+Alt+1", key: Qt.Key_1, modifiers: Qt.ControlModifier | Qt.AltModifier, expected: "tools"},
            {tag: "Ctrl+1", key: Qt.Key_1, modifiers: Qt.ControlModifier, expected: "prepare"}
        ];
    }

    function test_shortcuts(data) {
        views.showView("tools");
        App.settings.showControl = !data.hidden;
        keyClick(data.key, data.modifiers);
        compare(views.currentView, data.expected);
    }

    function test_hiddenViewCantBeShown() {
        verify(!views.showView("control"));
        compare(views.currentView, "prepare");
    }

    // "Use This Toolset" in the Tools view brings Prepare forward with it.
    function test_useThisToolsetShowsPrepareWithIt() {
        views.showView("tools");
        const tools = views.viewItem("tools");
        const card = tools.cards.find(entry => entry.name === "Micron - 0.5/0.8");
        tools.useToolset(card);
        compare(views.currentView, "prepare");
        const prepare = views.viewItem("prepare");
        compare(prepare.toolSettings.selectedGroupingId, card.id);
        compare(views.prepareToolsetID, card.id);
        compare(tools.prepareToolsetID, card.id);
        verify(!App.toolLibrary.canUseGroupingInPrepare(card.id, tools.prepareToolsetID, 1));
    }

    function test_showToolSwitchesToToolsAndOpensTheToolset() {
        const tools = views.viewItem("tools");
        const card = tools.cards.find(entry => entry.name === "Pilot G2");
        const name = card.tools.getTool(0).name;
        views.showTool(name, true);
        compare(views.currentView, "tools");
        tryVerify(() => tools.isExpanded(card.id));
    }
}
