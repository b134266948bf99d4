import QtQuick
import QtCore
import QtTest
import RivvelVantor
import RivvelVantorUi

// The Tools view against the real tool library, on the Canvero 1824.
TestCase {
    id: testCase

    property var view: null

    name: "ToolsView"
    when: windowShown
    visible: true
    width: 700
    height: 900

    Component {
        id: viewComponent

        JToolsView {
            width: 680
            height: 880
        }
    }

    SignalSpy {
        id: showViewSpy

        signalName: "showViewRequested"
    }

    SignalSpy {
        id: useSpy

        target: App.toolLibrary
        signalName: "useToolsetRequested"
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.settings.removeLastSelectedToolsetNameForID(1);
        App.toolLibrary.setSelectedGroupingID("");
        App.toolLibrary.setSelectedToolID("");
        view = createTemporaryObject(viewComponent, testCase);
        verify(view);
        waitForRendering(view);
        showViewSpy.target = view;
        showViewSpy.clear();
        useSpy.clear();
    }

    function cardNamed(name) {
        const entry = view.cards.find(card => card.name === name);
        verify(entry, name);
        return entry;
    }

    function cardItem(entry) {
        const item = findChild(view, "toolsetCard_" + (entry.id === "" ? "ungrouped" : entry.id));
        verify(item);
        return item;
    }

    // The first toolset card (built-in before user) that holds a tool of the name.
    function firstCardHolding(name) {
        for (let i = 1; i < view.cards.length; ++i) {
            const tools = view.cards[i].tools;
            for (let t = 0; t < tools.numTools(); ++t) {
                if (tools.getTool(t).name === name)
                    return {"card": view.cards[i], "tool": tools.getTool(t)};
            }
        }
        return null;
    }

    function test_cards() {
        compare(view.cards[0].name, "Ungrouped Tools");
        compare(view.cards[0].tools, App.toolLibrary.model);
        compare(view.cards[1].name, "Pilot G2");
        verify(!findChild(cardItem(view.cards[0]), "useToolset").visible);
    }

    // A card opens to its tools; picking one selects it within its toolset.
    function test_pickingAToolSelectsItInItsToolset() {
        const card = cardNamed("Micron - 0.5/0.8");
        const item = cardItem(card);
        mouseClick(findChild(item, "expand"));
        verify(view.isExpanded(card.id));
        waitForRendering(view);
        const tool = card.tools.getTool(0);
        const row = findChild(item, "tool_" + tool.name);
        verify(row);
        mouseClick(row);
        compare(App.toolLibrary.selectedToolID, tool.uniqueID);
        compare(App.toolLibrary.selectedGroupingID, card.id);
        verify(row.selected);
        // The pick scrolls the tool's form into view a moment later, which
        // can take the card's header out of sight: let it, then scroll back
        // to the header as a user would.
        wait(200);
        const flick = view.contentItem;
        flick.contentY = Math.max(0, item.mapToItem(flick.contentItem, 0, 0).y);
        waitForRendering(view);
        mouseClick(findChild(item, "expand"));
        verify(!view.isExpanded(card.id));
    }

    // Picking a tool in a long toolset scrolls its form into view.
    function test_pickingAToolRevealsItsForm() {
        const card = cardNamed("Pilot G2");
        const item = cardItem(card);
        mouseClick(findChild(item, "expand"));
        waitForRendering(view);
        const tool = card.tools.getTool(1);
        mouseClick(findChild(item, "tool_" + tool.name));
        const flick = view.contentItem;
        tryVerify(() => {
            const top = view.toolEditor.mapToItem(flick, 0, 0).y;
            return flick.contentY > 0 && top >= 0 && top < flick.height / 2;
        });
    }

    // The toolset Prepare already uses is not offered again.
    function test_useThisToolset() {
        const card = cardNamed("Loaded Brush (Wet)");
        const button = findChild(cardItem(card), "useToolset");
        view.prepareToolsetID = card.id;
        verify(!button.enabled);
        view.prepareToolsetID = "";
        verify(button.enabled);
        mouseClick(button);
        compare(useSpy.count, 1);
        compare(useSpy.signalArguments[0][0], card.id);
        compare(App.toolLibrary.selectedGroupingID, card.id);
        compare(App.settings.lastSelectedToolsetIDForID(1), card.id);
        compare(App.settings.lastSelectedToolsetNameForID(1), "Loaded Brush (Wet)");
        compare(showViewSpy.count, 1);
        compare(showViewSpy.signalArguments[0][0], "prepare");
    }

    function test_showToolOpensTheFirstToolsetHoldingIt() {
        const name = cardNamed("Micron - 0.5/0.8").tools.getTool(2).name;
        const found = firstCardHolding(name);
        view.setExpanded(view.cards[1].id, true);
        verify(view.showTool(name, false));
        compare(Object.keys(view.expanded).filter(id => view.expanded[id]), [found.card.id]);
        compare(App.toolLibrary.selectedToolID, found.tool.uniqueID);
        compare(App.toolLibrary.selectedGroupingID, found.card.id);
    }

    function test_showToolsetOnlyOpensWithoutPicking() {
        const name = cardNamed("Balance Pigment (Wet)").tools.getTool(0).name;
        const found = firstCardHolding(name);
        verify(view.showTool(name, true));
        verify(view.isExpanded(found.card.id));
        compare(App.toolLibrary.selectedToolID, "");
    }

    // The library's own tools come first and open no toolset.
    function test_showToolFindsTheLibrarysOwnToolFirst() {
        verify(App.toolLibrary.createNewTool("Views Own Pen"));
        verify(view.showTool("Views Own Pen", false));
        compare(App.toolLibrary.selectedTool.name, "Views Own Pen");
        compare(Object.keys(view.expanded).length, 0);
    }

    function test_showToolWithoutAMatchChangesNothing() {
        view.setExpanded(view.cards[1].id, true);
        verify(!view.showTool("No Such Tool Anywhere", false));
        verify(view.isExpanded(view.cards[1].id));
        compare(App.toolLibrary.selectedToolID, "");
    }

    function test_namesFromFilesArePlainText() {
        verify(App.toolLibrary.createNewGrouping("<b>Bold</b> set"));
        tryVerify(() => view.cards.some(card => card.name === "<b>Bold</b> set"));
        const label = findChild(cardItem(cardNamed("<b>Bold</b> set")), "toolsetName");
        compare(label.textFormat, Text.PlainText);
    }

    // --- palette requests ---

    function folder() {
        return StandardPaths.writableLocation(StandardPaths.TempLocation).toString().replace("file://", "");
    }

    function userPaletteNamed(name) {
        const model = App.toolLibrary.userPalettesModel;
        for (let row = 0; row < model.rowCount(); ++row) {
            if (model.getPaletteAt(row).name === name)
                return {"palette": model.getPaletteAt(row), "row": row};
        }
        return null;
    }

    // A built-in palette's file collides with it; it can't be replaced, so a
    // copy is imported. Then duplicate, rename and delete the copies.
    function test_paletteRequests() {
        const builtIn = App.toolLibrary.defaultPalettesModel.getPaletteAt(1);
        verify(builtIn);
        const path = folder() + "/views-palette.json";
        verify(view.exportPaletteTo(builtIn, path));

        const users = App.toolLibrary.userPalettesModel;
        const before = users.rowCount();
        view.importPalette(path);
        const collision = view.collisionDialog;
        tryVerify(() => collision.opened);
        verify(collision.existingIsReadOnly);
        verify(collision.text.indexOf(builtIn.name) >= 0);
        verify(!findChild(collision.footer, "replace").enabled);
        mouseClick(findChild(collision.footer, "importCopy"));
        compare(users.rowCount(), before + 1);
        const imported = users.getPaletteAt(before);
        verify(imported.uuid() + "" !== builtIn.uuid() + "");

        verify(view.duplicatePalette(imported));
        compare(users.rowCount(), before + 2);
        const copy = users.getPaletteAt(before + 1);
        compare(copy.name, imported.name + " (Copy)");

        view.renamePalette(copy);
        tryVerify(() => view.renameDialog.opened);
        const field = findChild(view.renameDialog.contentItem, "nameField") || view.renameDialog.contentItem;
        field.text = "Views Renamed";
        view.renameDialog.accept();
        compare(copy.name, "Views Renamed");

        const renamed = userPaletteNamed("Views Renamed");
        view.deletePalette(renamed.palette, renamed.row);
        tryVerify(() => view.deleteDialog.opened);
        view.deleteDialog.accept();
        compare(users.rowCount(), before + 1);
        verify(userPaletteNamed("Views Renamed") === null);

        users.removePalette(before);
        compare(users.rowCount(), before);
    }

    // A new palette file imports without asking.
    function test_importOfANewPaletteFile() {
        const users = App.toolLibrary.userPalettesModel;
        const before = users.rowCount();
        verify(view.duplicatePalette(App.toolLibrary.defaultPalettesModel.getPaletteAt(1)));
        const copy = users.getPaletteAt(before);
        const path = folder() + "/views-new-palette.json";
        verify(view.exportPaletteTo(copy, path));
        users.removePalette(before);
        compare(users.rowCount(), before);
        view.importPalette(path);
        verify(!view.collisionDialog.opened);
        compare(users.rowCount(), before + 1);
        users.removePalette(before);
    }

    // The file dialogs hand over URLs: a name with a space reaches the disk as
    // the plain path, on export and on import.
    function test_paletteDialogsTurnFileUrlsIntoPaths() {
        const users = App.toolLibrary.userPalettesModel;
        const before = users.rowCount();
        verify(view.duplicatePalette(App.toolLibrary.defaultPalettesModel.getPaletteAt(1)));
        const url = "file://" + folder() + "/views%20spaced%20palette.json";
        const exportDialog = findChild(view, "paletteExportDialog");
        exportDialog.paletteObject = users.getPaletteAt(before);
        exportDialog.selectedFile = url;
        exportDialog.accepted();
        users.removePalette(before);

        view.importPalette(folder() + "/views spaced palette.json");
        compare(users.rowCount(), before + 1, "the export wrote the decoded path");
        users.removePalette(before);

        const importDialog = findChild(view, "paletteImportDialog");
        importDialog.selectedFile = url;
        importDialog.accepted();
        verify(!view.messageDialog.opened);
        compare(users.rowCount(), before + 1, "the import read the decoded path");
        users.removePalette(before);
    }

    function test_failedRequestsAreReported() {
        verify(!view.exportPaletteTo(App.toolLibrary.defaultPalettesModel.getPaletteAt(1), "/proc/no-such-folder/x.json"));
        tryVerify(() => view.messageDialog.opened);
        compare(view.messageDialog.text, "Couldn't save the palette file.");
        view.messageDialog.close();
    }
}
