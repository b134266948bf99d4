import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// Runs against the real profile manager, whose machine is the Canvero 1824.
TestCase {
    id: testCase

    readonly property string builtIn: "00000000-0000-0000-0001-000000000001"
    property var selector: null

    name: "ProfileSelector"
    when: windowShown
    visible: true
    width: 700
    height: 600

    Component {
        id: selectorComponent

        JProfileSelector {
            width: 500
            featureLevel: 2
        }
    }

    function init() {
        for (let row = App.profileManager.profileListModel.count() - 1; row >= 0; --row) {
            if (!App.profileManager.isDefaultAtIndex(row))
                verify(App.profileManager.deleteProfile(App.profileManager.uuidAtIndex(row)));
        }
        App.profileManager.selectProfile(builtIn);
        selector = createTemporaryObject(selectorComponent, testCase);
        verify(selector);
    }

    // A user profile for this machine whose XY feed differs from the built-in one.
    function addFasterProfile(name) {
        App.settings.xyFeedrate = 2750;
        verify(App.profileManager.saveCurrentAsProfile(name, [1]));
        const uuid = App.profileManager.selectedProfileUuid;
        App.profileManager.selectProfile(builtIn);
        return uuid;
    }

    function pick(row) {
        selector.combo.currentIndex = row;
        selector.combo.activated(row);
    }

    function test_onlyInternalFlavours_data() {
        return [{tag: "public", level: 0, shown: false}, {tag: "private", level: 1, shown: true},
                {tag: "dev", level: 2, shown: true}];
    }

    function test_onlyInternalFlavours(data) {
        selector.featureLevel = data.level;
        compare(selector.visible, data.shown);
    }

    function test_showsTheSelectionAndItsUnsavedState() {
        compare(selector.combo.currentIndex, 0);
        compare(selector.combo.displayText, "Machine Default");
        App.settings.xyFeedrate = 2100;
        compare(selector.combo.displayText, "Machine Default *");

        const reset = findChild(selector.menu, "resetChanges");
        verify(reset.enabled);
        verify(!findChild(selector.menu, "deleteProfile").enabled);
        reset.triggered();
        compare(App.settings.xyFeedrate, 2000);
        compare(selector.combo.displayText, "Machine Default");
        verify(!reset.enabled);
    }

    function test_switchDialogListsChangesAndCancelReturns() {
        addFasterProfile("Faster");
        compare(App.profileManager.profileListModel.count(), 2);
        pick(1);
        const dialog = selector.switchDialog;
        tryCompare(dialog, "opened", true);
        compare(dialog.targetName, "Faster");
        const table = findChild(dialog, "changeTable");
        compare(table.changeCount, 1);
        compare(table.rows[0].text, "Machine Options");
        compare(table.rows[1].setting, "XY Feedrate");
        compare(table.rows[1].current, "2000");
        compare(table.rows[1].proposed, "2750");
        compare(findChild(dialog, "switchButton").text, "Switch");
        verify(!findChild(dialog, "unsavedWarning").visible);

        mouseClick(findChild(dialog, "cancelButton"));
        tryCompare(dialog, "visible", false);
        tryCompare(selector.combo, "currentIndex", 0);
        compare(App.profileManager.selectedProfileUuid, builtIn);
    }

    function test_switchingDiscardsUnsavedChanges() {
        const faster = addFasterProfile("Faster");
        App.settings.zFeedrate = 1234;
        pick(1);
        const dialog = selector.switchDialog;
        tryCompare(dialog, "opened", true);
        verify(findChild(dialog, "unsavedWarning").visible);
        const button = findChild(dialog, "switchButton");
        compare(button.text, "Switch and Discard Changes");
        mouseClick(button);
        tryCompare(dialog, "visible", false);
        compare(App.profileManager.selectedProfileUuid, faster);
        compare(App.settings.xyFeedrate, 2750);
        compare(selector.combo.currentIndex, 1);
        compare(selector.combo.displayText, "Faster");

        // Escape after an earlier switch still counts as cancelling.
        pick(0);
        tryCompare(dialog, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(dialog, "visible", false);
        tryCompare(selector.combo, "currentIndex", 1);
        compare(App.profileManager.selectedProfileUuid, faster);
    }

    function test_profileWithoutChangesIsSelectedAtOnce() {
        verify(App.profileManager.saveCurrentAsProfile("Twin", [1]));
        const twin = App.profileManager.selectedProfileUuid;
        App.profileManager.selectProfile(builtIn);
        pick(1);
        verify(!selector.switchDialog.visible);
        compare(App.profileManager.selectedProfileUuid, twin);
    }

    function test_saveAsAndDelete() {
        findChild(selector.menu, "saveAsNew").triggered();
        const dialog = selector.saveDialog;
        tryCompare(dialog, "opened", true);
        const field = findChild(dialog, "nameField");
        compare(field.text, "Machine Default");
        compare(field.selectedText, "Machine Default");
        const save = findChild(dialog, "saveButton");
        field.text = "   ";
        verify(!save.enabled);
        field.text = "  Mine  ";
        verify(save.enabled);
        field.forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryCompare(dialog, "visible", false);
        compare(App.profileManager.selectedProfileName, "Mine");
        compare(selector.combo.displayText, "Mine");
        compare(selector.combo.currentIndex, 1);

        const remove = findChild(selector.menu, "deleteProfile");
        verify(remove.enabled);
        remove.triggered();
        compare(App.profileManager.selectedProfileUuid, "");
        compare(selector.combo.currentIndex, -1);
        compare(selector.combo.displayText, "-- none --");
    }
}
