import QtQuick
import QtCore
import QtTest
import RivvelVantor
import RivvelVantorUi

// The Tools view's toolset and tool menus against the real tool library on
// the Canvero 1824: what each entry changes and which files it writes or
// removes; refused operations say so and change nothing.
TestCase {
    id: testCase

    property var view: null
    property var toolsets: null
    property var tools: null
    property int userToolsetsBefore: 0
    property int ungroupedBefore: 0

    name: "ToolsetMenus"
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
        id: editSpy

        signalName: "editToolsetRequested"
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.toolLibrary.setSelectedGroupingID("");
        App.toolLibrary.setSelectedToolID("");
        userToolsetsBefore = App.toolLibrary.groupingModel.numGroupings();
        ungroupedBefore = App.toolLibrary.numTools();
        view = createTemporaryObject(viewComponent, testCase);
        verify(view);
        toolsets = view.toolsetActions;
        tools = view.toolActions;
        editSpy.target = view;
        editSpy.clear();
        waitForRendering(view);
    }

    // Each test leaves the library's lists as it found them, files included.
    function cleanup() {
        if (App.toolLibrary.operationInProgress)
            App.toolLibrary.endOperation();
        for (const dialog of [toolsets.menu, tools.menu, view.messageDialog, toolsets.collisionDialog, toolsets.renameDialog,
                              toolsets.deleteDialog, toolsets.newToolDialog, tools.targetDialog])
            dialog.close();
        const model = App.toolLibrary.groupingModel;
        while (model.numGroupings() > userToolsetsBefore)
            model.removeGrouping(model.numGroupings() - 1);
        while (App.toolLibrary.numTools() > ungroupedBefore)
            verify(App.toolLibrary.removeTool(App.toolLibrary.numTools() - 1));
    }

    function folder() {
        return StandardPaths.writableLocation(StandardPaths.TempLocation).toString().replace("file://", "");
    }

    function userNamed(name) {
        const model = App.toolLibrary.groupingModel;
        for (let row = 0; row < model.numGroupings(); ++row) {
            if (model.getGroupingAt(row).name === name)
                return model.getGroupingAt(row);
        }
        return null;
    }

    function userNames() {
        return App.toolLibrary.getGroupingNames().slice(userToolsetsBefore);
    }

    function makeToolset(name) {
        verify(App.toolLibrary.createNewGrouping(name));
        const grouping = userNamed(name);
        verify(grouping.saveToFile());
        return grouping;
    }

    function cardFor(id) {
        tryVerify(() => view.cards.some(card => card.id === id), 2000, "card " + id);
        return view.cards.find(card => card.id === id);
    }

    function fileOf(grouping) {
        return panelFiles.toolsetFile("" + grouping.uuid());
    }

    function menuItem(menu, objectName) {
        for (let i = 0; i < menu.count; ++i) {
            if (menu.itemAt(i).objectName === objectName)
                return menu.itemAt(i);
        }
        return null;
    }

    function choose(actions, entry, objectName) {
        actions.popupFor(entry);
        tryVerify(() => actions.menu.opened);
        const item = menuItem(actions.menu, objectName);
        verify(item && item.visible && item.enabled, objectName);
        // The entry's own signal: a click's position depends on where the
        // window system puts the menu.
        item.triggered();
        tryVerify(() => !actions.menu.visible);
    }

    function chooseForTool(tool, entry, objectName) {
        tools.popupFor(tool, entry);
        tryVerify(() => tools.menu.opened);
        const item = menuItem(tools.menu, objectName);
        verify(item && item.visible && item.enabled, objectName);
        item.triggered();
        tryVerify(() => !tools.menu.visible);
    }

    function expectMessage(text) {
        tryVerify(() => view.messageDialog.opened);
        compare(view.messageDialog.text, text);
        view.messageDialog.close();
    }

    function visibleEntries(menu) {
        const names = [];
        for (let i = 0; i < menu.count; ++i) {
            if (menu.itemAt(i).visible)
                names.push(menu.itemAt(i).objectName);
        }
        return names;
    }

    // --- toolsets ---

    function test_newToolsetWritesItsFile() {
        mouseClick(findChild(view, "newToolset"));
        mouseClick(findChild(view, "newToolset"));
        const names = userNames();
        compare(names.length, 2);
        compare(names[0], "New Toolset");
        verify(names[1] !== names[0]);
        for (const name of names) {
            const grouping = userNamed(name);
            verify(panelFiles.exists(fileOf(grouping)), name);
            verify(view.isExpanded("" + grouping.uuid()));
        }
    }

    function test_duplicateNames_data() {
        return [
            {"tag": "user toolset", "source": "Pens", "builtIn": false, "names": ["Pens Copy", "Pens Copy 2", "Pens Copy 3"]},
            {"tag": "empty name", "source": "", "builtIn": false, "names": ["Unnamed Set Copy", "Unnamed Set Copy 2"]},
            {"tag": "built-in toolset", "source": "Pilot G2", "builtIn": true, "names": ["Pilot G2 Copy", "Pilot G2 Copy 2"]},
        ];
    }

    function test_duplicateNames(data) {
        let sourceID = "";
        if (data.builtIn) {
            sourceID = view.cards.find(card => card.name === data.source).id;
        } else {
            sourceID = "" + makeToolset(data.source).uuid();
        }
        for (let i = 0; i < data.names.length; ++i)
            choose(toolsets, cardFor(sourceID), "duplicate");
        const copies = userNames().filter(name => name !== data.source);
        compare(copies, data.names);
        for (const name of copies) {
            const copy = userNamed(name);
            verify(panelFiles.exists(fileOf(copy)), name);
            compare(copy.toolCount, data.builtIn ? view.cards.find(card => card.id === sourceID).tools.numTools() : 0);
        }
    }

    function test_renameWritesTheFileAndRefusesATakenName() {
        const pens = makeToolset("Pens");
        makeToolset("Brushes");
        choose(toolsets, cardFor("" + pens.uuid()), "rename");
        tryVerify(() => toolsets.renameDialog.opened);
        toolsets.renameDialog.contentItem.text = "  Inks  ";
        toolsets.renameDialog.accept();
        compare(pens.name, "Inks");
        verify(panelFiles.read(fileOf(pens)).indexOf("\"name\": \"Inks\"") >= 0);

        verify(!toolsets.renameTo(cardFor("" + pens.uuid()), "Brushes"));
        expectMessage("A toolset named \"Brushes\" already exists.");
        compare(pens.name, "Inks");
        verify(panelFiles.read(fileOf(pens)).indexOf("\"name\": \"Inks\"") >= 0);
    }

    function test_deleteRemovesTheToolsetAndItsFile() {
        const pens = makeToolset("Pens");
        const file = fileOf(pens);
        const id = "" + pens.uuid();
        verify(panelFiles.exists(file));
        choose(toolsets, cardFor(id), "delete");
        tryVerify(() => toolsets.deleteDialog.opened);
        toolsets.deleteDialog.accept();
        verify(userNamed("Pens") === null);
        verify(!panelFiles.exists(file));
        tryVerify(() => !view.cards.some(card => card.id === id));
    }

    // Export carries the application version; the file of a toolset still in
    // the library asks before it replaces it or comes in as a copy.
    function test_exportAndImport() {
        const pens = makeToolset("Pens");
        verify(App.toolLibrary.createToolFromDefaultGrouping(1, "Fine Liner", "" + pens.uuid()) !== "");
        const path = folder() + "/menus-toolset.json";
        verify(toolsets.exportTo(cardFor("" + pens.uuid()), path));
        const exported = JSON.parse(panelFiles.read(path));
        compare(exported.name, "Pens");
        verify(exported.versionNumber !== undefined);
        compare(exported.tools.length, 1);

        verify(toolsets.importToolset(path));
        tryVerify(() => toolsets.collisionDialog.opened);
        mouseClick(findChild(toolsets.collisionDialog.footer, "replace"));
        compare(userNames(), ["Pens"]);
        compare(App.toolLibrary.selectedGroupingID, "" + pens.uuid());

        verify(toolsets.importToolset(path));
        tryVerify(() => toolsets.collisionDialog.opened);
        mouseClick(findChild(toolsets.collisionDialog.footer, "importCopy"));
        compare(userNames(), ["Pens", "Pens"]);
        const copy = App.toolLibrary.groupingModel.getGroupingAt(App.toolLibrary.groupingModel.numGroupings() - 1);
        verify("" + copy.uuid() !== "" + pens.uuid());
        compare(App.toolLibrary.selectedGroupingID, "" + copy.uuid());
        verify(panelFiles.exists(fileOf(copy)));
    }

    function test_badImportFileChangesNothing() {
        const path = folder() + "/menus-not-a-toolset.json";
        verify(panelFiles.write(path, "[1, 2"));
        verify(!toolsets.importToolset(path));
        expectMessage("Couldn't import the toolset file.");
        compare(userNames(), []);
        verify(!toolsets.exportTo(cardFor(view.cards[1].id), "/proc/no-such-folder/x.json"));
        expectMessage("Couldn't save the toolset file.");
    }

    // Built-in toolsets are edited, duplicated and exported, not renamed,
    // deleted or given tools; "Ungrouped Tools" only takes new tools.
    function test_entriesFollowTheCard() {
        const builtIn = view.cards[1];
        toolsets.popupFor(builtIn);
        compare(visibleEntries(toolsets.menu), ["editToolset", "duplicate", "export"]);
        toolsets.menu.close();
        toolsets.popupFor(view.cards[0]);
        compare(visibleEntries(toolsets.menu), ["newTool", "importTool"]);
        toolsets.menu.close();
        const pens = makeToolset("Pens");
        toolsets.popupFor(cardFor("" + pens.uuid()));
        compare(visibleEntries(toolsets.menu),
                ["editToolset", "newTool", "importTool", "duplicate", "rename", "export", "delete"]);
        toolsets.menu.close();

        choose(toolsets, builtIn, "editToolset");
        compare(editSpy.count, 1);
        compare(editSpy.signalArguments[0][0], builtIn.id);
        verify(view.isExpanded(builtIn.id));
    }

    // The card's button opens its menu; a right click on a tool opens the tool's.
    function test_menusOpenFromTheCards() {
        const card = view.cards[1];
        const item = findChild(view, "toolsetCard_" + card.id);
        mouseClick(findChild(item, "toolsetMenuButton"));
        tryVerify(() => toolsets.menu.opened);
        compare(toolsets.card.id, card.id);
        toolsets.menu.close();
        tryVerify(() => !toolsets.menu.visible);

        view.setExpanded(card.id, true);
        const tool = card.tools.getTool(0);
        let row = null;
        tryVerify(() => (row = findChild(item, "tool_" + tool.name)) !== null);
        waitForRendering(view);
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton);
        tryVerify(() => tools.menu.opened);
        compare(tools.tool, tool);
        compare(tools.card.id, card.id);
    }

    // --- tools ---

    function test_newToolsStartEmptyOrFromABuiltInToolset() {
        const pens = makeToolset("Pens");
        const card = cardFor("" + pens.uuid());
        choose(toolsets, card, "newTool");
        tryVerify(() => toolsets.newToolDialog.opened);
        compare(toolsets.newToolDialog.choices[0].text, "Empty Tool");
        compare(toolsets.newToolDialog.choices[1].text, view.cards[1].name);
        toolsets.newToolDialog.chooser.currentIndex = 1;
        toolsets.newToolDialog.accept();
        compare(pens.toolCount, 1);
        const fromBuiltIn = pens.toolModel.getTool(0);
        compare(fromBuiltIn.name, "New Tool 1");
        compare(fromBuiltIn.toolWidth, view.cards[1].tools.getTool(0).toolWidth);
        compare(App.toolLibrary.selectedToolID, fromBuiltIn.uniqueID);
        verify(panelFiles.read(fileOf(pens)).indexOf("New Tool 1") >= 0);

        verify(toolsets.newTool(view.cards[0], 0));
        const ungrouped = App.toolLibrary.getTool(App.toolLibrary.numTools() - 1);
        compare(ungrouped.name, "New Tool " + App.toolLibrary.numTools());
        verify(panelFiles.exists(ungrouped.fileName()));
    }

    function test_duplicateCopyMoveAndDeleteWriteTheFiles() {
        const pens = makeToolset("Pens");
        const inks = makeToolset("Inks <b>bold</b>");
        verify(App.toolLibrary.createToolFromDefaultGrouping(0, "Liner", "" + pens.uuid()) !== "");
        const liner = pens.toolModel.getTool(0);
        const pensCard = cardFor("" + pens.uuid());

        chooseForTool(liner, pensCard, "duplicate");
        compare(pens.toolCount, 2);
        const copyName = pens.toolModel.getTool(1).name;
        verify(panelFiles.read(fileOf(pens)).indexOf(copyName) >= 0);

        // Copy to the ungrouped tools: the copy has its own file.
        chooseForTool(liner, pensCard, "copyTo");
        tryVerify(() => tools.targetDialog.opened);
        compare(tools.targetDialog.choices.map(choice => choice.text).slice(0, 1), ["Ungrouped Tools"]);
        tools.targetDialog.chooser.currentIndex = 0;
        tools.targetDialog.accept();
        compare(App.toolLibrary.numTools(), ungroupedBefore + 1);
        verify(panelFiles.exists(App.toolLibrary.getTool(App.toolLibrary.numTools() - 1).fileName()));

        // "Move to" a toolset: both toolsets' files follow.
        tools.popupFor(liner, pensCard);
        const entry = menuItem(tools.menu, "moveToToolset_" + inks.uuid());
        verify(entry);
        compare(entry.text, "Move to Inks <b>bold</b>");
        compare(entry.contentItem.textFormat, Text.PlainText);
        entry.triggered();
        compare(pens.toolCount, 1);
        compare(inks.toolCount, 1);
        verify(panelFiles.read(fileOf(inks)).indexOf("\"Liner\"") >= 0);
        verify(panelFiles.read(fileOf(pens)).indexOf("\"Liner\"") < 0);

        // "Move to…" the ungrouped tools, then delete it there.
        const moved = inks.toolModel.getTool(0);
        chooseForTool(moved, cardFor("" + inks.uuid()), "moveTo");
        tryVerify(() => tools.targetDialog.opened);
        tools.targetDialog.chooser.currentIndex = 0;
        tools.targetDialog.accept();
        compare(inks.toolCount, 0);
        verify(panelFiles.read(fileOf(inks)).indexOf("\"Liner\"") < 0);
        const ungrouped = App.toolLibrary.getTool(App.toolLibrary.numTools() - 1);
        compare(ungrouped.name, "Liner");
        const file = ungrouped.fileName();
        verify(panelFiles.exists(file));
        chooseForTool(ungrouped, view.cards[0], "delete");
        tryVerify(() => tools.deleteDialog.opened);
        tools.deleteDialog.accept();
        verify(!panelFiles.exists(file));

        // Delete within a toolset rewrites its file.
        const copy = pens.toolModel.getTool(0);
        chooseForTool(copy, pensCard, "delete");
        tryVerify(() => tools.deleteDialog.opened);
        tools.deleteDialog.accept();
        compare(pens.toolCount, 0);
        verify(panelFiles.read(fileOf(pens)).indexOf(copyName) < 0);
    }

    function test_builtInToolsAreOnlyCopiedAndExported() {
        const builtIn = view.cards[1];
        const tool = builtIn.tools.getTool(0);
        tools.popupFor(tool, builtIn);
        compare(visibleEntries(tools.menu), ["copyTo", "export"]);
        tools.menu.close();
        // Exported through its dialog over an older file: replaced once the user agrees.
        const path = folder() + "/menus-tool.json";
        verify(panelFiles.write(path, "{}"));
        chooseForTool(tool, builtIn, "export");
        const exportDialog = findChild(tools, "toolExportDialog");
        tryVerify(() => exportDialog.visible);
        exportDialog.selectedFile = "file://" + path;
        exportDialog.close();
        exportDialog.accepted();
        const replace = findChild(exportDialog, "saveReplaceDialog");
        tryVerify(() => replace.visible);
        compare(panelFiles.read(path), "{}");
        replace.accept();
        compare(JSON.parse(panelFiles.read(path)).name, tool.name);

        // "Import Tool…" brings it into the ungrouped tools with a file of
        // its own, or into a user toolset whose file is written with it.
        verify(toolsets.importTool(view.cards[0], path));
        compare(App.toolLibrary.numTools(), ungroupedBefore + 1);
        const imported = App.toolLibrary.getTool(ungroupedBefore);
        compare(imported.name, tool.name);
        verify(imported.uniqueID !== tool.uniqueID);
        verify(panelFiles.exists(imported.fileName()));
        const pens = makeToolset("Pens");
        verify(toolsets.importTool(cardFor("" + pens.uuid()), path));
        compare(pens.toolCount, 1);
        verify(panelFiles.read(fileOf(pens)).indexOf(tool.name) >= 0);
    }

    function test_refusedOperationsSaySoAndChangeNothing() {
        const pens = makeToolset("Pens");
        verify(App.toolLibrary.createToolFromDefaultGrouping(0, "Liner", "" + pens.uuid()) !== "");
        const card = cardFor("" + pens.uuid());
        verify(App.toolLibrary.beginOperation());

        verify(!toolsets.duplicate(card));
        expectMessage("Another operation is in progress. Try again when it has finished.");
        compare(userNames(), ["Pens"]);

        verify(!tools.duplicate(pens.toolModel.getTool(0), card));
        expectMessage("Another operation is in progress. Try again when it has finished.");
        compare(pens.toolCount, 1);

        verify(!tools.copyTo(pens.toolModel.getTool(0), ""));
        expectMessage("Another operation is in progress. Try again when it has finished.");
        compare(App.toolLibrary.numTools(), ungroupedBefore);
        App.toolLibrary.endOperation();

        verify(!tools.exportTo(pens.toolModel.getTool(0), "/proc/no-such-folder/x.json"));
        expectMessage("Couldn't save the tool file.");
    }
}
