import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The tool settings card against the real tool library, on the Canvero 1824
// with its built-in toolsets, and a real document controller of its own
// that starts without a document.
TestCase {
    id: testCase

    readonly property string noPalette: "{00000000-0000-0000-0000-000000000000}"
    property var card: null

    name: "ToolSettings"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component {
        id: cardComponent

        JToolSettings {
            width: 560
        }
    }

    SignalSpy {
        id: fillSpy

        signalName: "fillRequested"
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.settings.cardToolsOpen = true;
        App.settings.removeLastSelectedToolsetNameForID(1);
        App.settings.removeLastSelectedPaletteForID(1);
        App.toolLibrary.setSelectedGroupingID("");
        App.toolLibrary.setSelectedPaletteID("");
        card = makeCard();
    }

    function makeCard() {
        const made = createTemporaryObject(cardComponent, testCase, {"converter": documents.make().converter});
        verify(made);
        fillSpy.target = made;
        fillSpy.clear();
        return made;
    }

    function indexNamed(name) {
        const index = card.toolsets.findIndex(entry => entry.name === name);
        verify(index >= 0, name);
        return index;
    }

    function test_listsUngroupedThenBuiltInThenUserToolsets() {
        const names = card.toolsets.map(entry => entry.name);
        compare(names[0], "Ungrouped Tools");
        compare(names.slice(1, 7), ["Pilot G2", "Micron - 0.5/0.8", "Loaded Brush (Wet)", "Loaded Brush (Scrape at Paint)",
                                   "Balance Pigment (Scrape at Basin)", "Balance Pigment (Wet)"]);
        compare(card.toolsets[0].id, "");
    }

    // Nothing stored and nothing chosen (a first start): the machine's own
    // toolset, so a document gets tools; it is not stored as a choice.
    function test_firstStartSelectsTheMachinesToolset() {
        compare(card.toolsets[card.toolsetChooser.currentIndex].name, App.plotterConfig.defaultToolsetName);
        compare(card.toolsetChooser.currentText, "Pilot G2");
        compare(App.toolLibrary.selectedGroupingID, card.selectedGroupingId);
        verify(App.toolLibrary.selectedGrouping.toolModel.rowCount() > 0);
        compare(App.settings.lastSelectedToolsetNameForID(1), "");
    }

    // A choice is stored for the machine and written into the library; its
    // tools are what the assignment offers.
    function test_choiceIsStoredAndSelected() {
        const index = indexNamed("Micron - 0.5/0.8");
        const entry = card.toolsets[index];
        card.toolsetChooser.activated(index);
        compare(card.toolsetChooser.currentIndex, index);
        compare(App.settings.lastSelectedToolsetIDForID(1), entry.id);
        compare(App.settings.lastSelectedToolsetNameForID(1), "Micron - 0.5/0.8");
        compare(App.toolLibrary.selectedGroupingID, entry.id);
        compare(card.toolModel, App.toolLibrary.selectedGrouping.toolModel);
        compare(card.selectedGroupingId, entry.id);

        card.toolsetChooser.activated(0);
        compare(App.settings.lastSelectedToolsetNameForID(1), "Ungrouped Tools");
        compare(App.toolLibrary.selectedGroupingID, "");
        compare(card.toolModel, App.toolLibrary.model);
    }

    // A rebuild (here a new card) restores the machine's stored toolset into
    // the library: by UUID, else by name.
    function test_rebuildRestoresTheStoredToolset_data() {
        return [{tag: "by id", byName: false}, {tag: "by name", byName: true}];
    }

    function test_rebuildRestoresTheStoredToolset(data) {
        const entry = card.toolsets[indexNamed("Pilot G2")];
        const storedId = data.byName ? "{0badc0de-0000-4000-8000-000000000000}" : entry.id;
        App.settings.setLastSelectedToolsetForID(1, storedId, "Pilot G2");
        App.toolLibrary.setSelectedGroupingID("");
        card = makeCard();
        compare(card.selectedGroupingId, entry.id);
        compare(App.toolLibrary.selectedGroupingID, entry.id);
    }

    function test_machineChangeRestoresThatMachinesToolset() {
        const micron = card.toolsets[indexNamed("Micron - 0.5/0.8")];
        App.settings.setLastSelectedToolsetForID(1, micron.id, micron.name);
        App.versionManager.setSelectedMachine(4);
        tryVerify(() => card.toolsets.some(entry => entry.name === "Sharpie - UltraFine"));
        tryCompare(card.toolsetChooser, "currentText", "Sharpie - UltraFine");
        App.versionManager.setSelectedMachine(1);
        tryCompare(card, "selectedGroupingId", micron.id);
        compare(App.toolLibrary.selectedGroupingID, micron.id);
    }

    // "Use This Toolset" elsewhere moves the chooser and asks for a fill that
    // keeps what was assigned.
    function test_useToolsetRequestedMovesTheChooser() {
        const entry = card.toolsets[indexNamed("Balance Pigment (Wet)")];
        App.toolLibrary.requestUseToolset(entry.id);
        compare(card.selectedGroupingId, entry.id);
        compare(fillSpy.count, 1);
        compare(fillSpy.signalArguments[0][0], false);
    }

    function test_autoAssignAsksForAForcedFill() {
        card.converter.groupingInt = 1;
        const button = findChild(card, "autoAssignTools");
        verify(button.enabled);
        mouseClick(button);
        compare(fillSpy.count, 1);
        compare(fillSpy.signalArguments[0][0], true);
        card.converter.groupingInt = 0;
    }

    function test_cardOpensAndClosesWithItsSetting() {
        const body = findChild(card, "toolSettingsBody");
        verify(body.visible);
        mouseClick(findChild(card, "toolSettingsHeader"));
        compare(App.settings.cardToolsOpen, false);
        verify(!body.visible);
        mouseClick(findChild(card, "toolSettingsHeader"));
        compare(App.settings.cardToolsOpen, true);
    }

    // The stored palette (else the machine's default) is selected once a run,
    // when the first document is open; "No Palette" is stored as the null UUID.
    function test_paletteRestoredOnTheFirstDocument_data() {
        return [{tag: "default", stored: ""}, {tag: "no palette", stored: noPalette}];
    }

    function test_paletteRestoredOnTheFirstDocument(data) {
        if (data.stored !== "")
            App.settings.setLastSelectedPaletteForID(1, data.stored);
        const expected = data.stored === noPalette ? "" : App.plotterConfig.defaultPaletteUUID;
        App.toolLibrary.setSelectedPaletteID("");
        verify(!card.paletteRestored);
        card.converter.loadDocuments([Qt.resolvedUrl("../qml/data/pages/red.svg")]);
        verify(card.paletteRestored);
        compare(App.toolLibrary.selectedPaletteID.toLowerCase(), expected.toLowerCase());

        App.toolLibrary.setSelectedPaletteID("");
        card.converter.loadDocuments([Qt.resolvedUrl("../qml/data/pages/green.svg")]);
        compare(App.toolLibrary.selectedPaletteID, "", "only the first document of a run restores");
    }

    function test_paletteChoiceIsStoredPerMachine() {
        const palettes = App.toolLibrary.combinedPaletteModel;
        const none = palettes.findPaletteIndexByUuid(noPalette);
        verify(none >= 0);
        const other = none === 0 ? 1 : 0;
        const otherId = "" + palettes.paletteAt(other).uuid();
        card.paletteChooser.activated(other);
        compare(App.settings.lastSelectedPaletteIDForID(1), otherId);
        compare(App.toolLibrary.selectedPaletteID, otherId);
        compare(card.paletteChooser.currentIndex, other);
        card.paletteChooser.activated(none);
        compare(App.settings.lastSelectedPaletteIDForID(1), noPalette);
        compare(App.toolLibrary.selectedPaletteID, "");
        compare(card.paletteChooser.currentIndex, none);
    }
}
