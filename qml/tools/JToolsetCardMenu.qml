import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import RivvelVantor
import RivvelVantorUi

// The Tools view's toolset operations: "NEW TOOLSET" and "IMPORT" above the
// cards, and the menu of one card. Toolsets are made, renamed and removed
// together with their files; built-in toolsets can be edited, duplicated and
// exported, but take no new tools and are never renamed or deleted. A
// refused operation changes nothing and says why in the view's message
// dialog.
Item {
    id: actions

    // The Tools view: its cards, message dialog and toolset-mode request.
    required property var host
    readonly property RvToolLibrary library: host.library
    // The card the menu is open for: {"id", "name", "tools"}; "" is
    // "Ungrouped Tools".
    property var card: null
    readonly property bool cardIsUser: card !== null && userRow(card.id) >= 0
    readonly property bool cardIsToolset: card !== null && card.id !== ""
    readonly property alias menu: menu
    readonly property alias newToolDialog: newToolDialog
    readonly property alias renameDialog: renameDialog
    readonly property alias deleteDialog: deleteDialog
    readonly property alias collisionDialog: collisionDialog

    function say(text) {
        host.messageDialog.show("Toolsets", text);
        return false;
    }

    function sayBusy() {
        return say("Another operation is in progress. Try again when it has finished.");
    }

    function appVersion() {
        return [App.appVersionMajor, App.appVersionMinor, App.appVersionPatch];
    }

    // The row of a user toolset, or -1 (built-in toolsets and "Ungrouped Tools").
    function userRow(id) {
        const model = library ? library.groupingModel : null;
        const count = model ? model.numGroupings() : 0;
        for (let row = 0; row < count; ++row) {
            const grouping = model.getGroupingAt(row);
            if (grouping && "" + grouping.uuid() === id)
                return row;
        }
        return -1;
    }

    function groupingFor(id) {
        for (const model of [library.groupingModel, library.defaultGroupingModel]) {
            for (let row = 0; row < model.numGroupings(); ++row) {
                const grouping = model.getGroupingAt(row);
                if (grouping && "" + grouping.uuid() === id)
                    return grouping;
            }
        }
        return null;
    }

    function chooseImportFile() {
        importDialog.open();
    }

    function popupFor(entry) {
        // Re-reads which entries apply even when the same card asks again.
        card = null;
        card = entry;
        menu.popup();
    }

    // The newest user toolset gets its file; when that fails it goes again,
    // so that nothing is left that would vanish at the next start.
    function keepNewestToolset(failure) {
        const model = library.groupingModel;
        const row = model.numGroupings() - 1;
        const grouping = model.getGroupingAt(row);
        if (!grouping.saveToFile()) {
            model.removeGrouping(row);
            return say(failure);
        }
        host.setExpanded("" + grouping.uuid(), true);
        return true;
    }

    function newToolset() {
        if (!library.createNewGrouping(library.generateUniqueGroupingName("New Toolset")))
            return say("Couldn't create the toolset.");
        return keepNewestToolset("Couldn't save the toolset file, so no toolset was made.");
    }

    // A file of a toolset still in the library, under the same name, asks
    // whether to replace that toolset or to import a copy.
    function importToolset(filePath) {
        if (library.checkImportCollision(filePath) === 1) {
            collisionDialog.ask(filePath);
            return true;
        }
        return finishImport(library.importGroupingFromFile(filePath));
    }

    // An exported tool joins the card's toolset (whose file is written with
    // it) or the ungrouped tools, with a file of its own.
    function importTool(entry, filePath) {
        if (entry.id === "") {
            if (!library.importToolFromFile(filePath))
                return say("Couldn't import the tool file.");
            return keepNewestUngroupedTool();
        }
        const grouping = userRow(entry.id) >= 0 ? groupingFor(entry.id) : null;
        if (!grouping || !library.importToolFromFile(filePath, grouping))
            return say("Couldn't import the tool file.");
        host.setExpanded(entry.id, true);
        return true;
    }

    function keepNewestUngroupedTool() {
        const tools = library.model;
        const tool = tools.getTool(tools.numTools() - 1);
        if (!library.saveToFile(tool)) {
            library.deleteToolPermanently(tool);
            return say("Couldn't save the tool file, so the tool was taken out again.");
        }
        host.setExpanded("", true);
        return true;
    }

    function importResolved(filePath, overwrite) {
        return finishImport(library.importGroupingFromFileWithOverwrite(filePath, overwrite));
    }

    function finishImport(groupingID) {
        if (groupingID === "")
            return say("Couldn't import the toolset file.");
        library.setSelectedGroupingID(groupingID);
        host.setExpanded(groupingID, true);
        return true;
    }

    // "Pens" becomes "Pens Copy", then "Pens Copy 2", "Pens Copy 3", …
    function duplicateName(name) {
        const base = name === "" ? "Unnamed Set" : name;
        const taken = library.getGroupingNames();
        let candidate = base + " Copy";
        for (let n = 2; taken.indexOf(candidate) >= 0; ++n)
            candidate = base + " Copy " + n;
        return candidate;
    }

    function duplicate(entry) {
        const source = groupingFor(entry.id);
        if (!source)
            return say("The toolset is no longer there.");
        if (library.operationInProgress)
            return sayBusy();
        if (!library.duplicateGrouping(source, duplicateName(source.name)))
            return say("Couldn't duplicate the toolset.");
        return keepNewestToolset("Couldn't save the toolset file, so the toolset wasn't duplicated.");
    }

    // Where a new tool starts: an empty tool or the first tool of a built-in toolset.
    function newToolStarts() {
        const starts = [{"text": "Empty Tool", "value": 0}];
        const builtIn = library.defaultGroupingModel;
        for (let row = 0; row < builtIn.numGroupings(); ++row)
            starts.push({"text": builtIn.getGroupingAt(row).name, "value": row + 1});
        return starts;
    }

    function newTool(entry, start) {
        const count = entry.id === "" ? library.numTools() : entry.tools.numTools();
        const toolID = library.createToolFromDefaultGrouping(start, "New Tool " + (count + 1), entry.id);
        if (toolID === "")
            return say("Couldn't create the tool.");
        // A toolset's file is written with the tool; an ungrouped tool has its own.
        if (entry.id === "" && !keepNewestUngroupedTool())
            return false;
        host.setExpanded(entry.id, true);
        host.pickTool(toolID, entry.id);
        return true;
    }

    function renameTo(entry, name) {
        const row = userRow(entry.id);
        if (row < 0)
            return say("Only your own toolsets can be renamed.");
        const model = library.groupingModel;
        const grouping = model.getGroupingAt(row);
        const trimmed = name.trim();
        if (trimmed === "" || trimmed === grouping.name)
            return true;
        if (library.groupingNameExists(trimmed))
            return say("A toolset named \"%1\" already exists.".arg(trimmed));
        const previous = grouping.name;
        model.renameGrouping(row, trimmed);
        if (!grouping.saveToFile()) {
            model.renameGrouping(row, previous);
            return say("Couldn't save the toolset file, so the name is unchanged.");
        }
        return true;
    }

    function remove(entry) {
        const row = userRow(entry.id);
        if (row < 0)
            return say("Only your own toolsets can be deleted.");
        return library.groupingModel.removeGrouping(row);
    }

    function exportTo(entry, filePath) {
        const grouping = groupingFor(entry.id);
        const version = appVersion();
        if (!grouping || !library.exportGroupingToFile(grouping, filePath, version[0], version[1], version[2]))
            return say("Couldn't save the toolset file.");
        return true;
    }

    JMenu {
        id: menu

        objectName: "toolsetCardMenu"

        JPlainMenuItem {
            objectName: "editToolset"
            text: "Edit Toolset"
            visible: actions.cardIsToolset
            onTriggered: actions.host.editToolset(actions.card.id)
        }
        JPlainMenuItem {
            objectName: "newTool"
            text: "New Tool\u2026"
            // Built-in toolsets take no tools of their own.
            visible: actions.card !== null && (actions.card.id === "" || actions.cardIsUser)
            onTriggered: newToolDialog.ask("New Tool", "Start the new tool from:", actions.newToolStarts(), "Create")
        }
        JPlainMenuItem {
            objectName: "importTool"
            text: "Import Tool…"
            visible: actions.card !== null && (actions.card.id === "" || actions.cardIsUser)
            onTriggered: {
                toolImportDialog.entry = actions.card;
                toolImportDialog.open();
            }
        }
        JPlainMenuItem {
            objectName: "duplicate"
            text: "Duplicate"
            visible: actions.cardIsToolset
            onTriggered: actions.duplicate(actions.card)
        }
        JPlainMenuItem {
            objectName: "rename"
            text: "Rename"
            visible: actions.cardIsUser
            onTriggered: renameDialog.ask(actions.card)
        }
        JPlainMenuItem {
            objectName: "export"
            text: "Export\u2026"
            visible: actions.cardIsToolset
            onTriggered: {
                exportDialog.entry = actions.card;
                exportDialog.open();
            }
        }
        JPlainMenuItem {
            objectName: "delete"
            text: "Delete"
            visible: actions.cardIsUser
            onTriggered: deleteDialog.ask(actions.card)
        }
    }

    JToolsetChoiceDialog {
        id: newToolDialog

        objectName: "newToolDialog"
        onChosen: start => actions.newTool(actions.card, start)
    }

    JRenameDialog {
        id: renameDialog

        objectName: "toolsetRename"
        title: "Rename Toolset"
        onRenamed: (entry, name) => actions.renameTo(entry, name)
    }

    JMessageDialog {
        id: deleteDialog

        property var entry: null

        function ask(target) {
            entry = target;
            text = "Delete the toolset \"%1\" and its tools? Its file is removed.".arg(target.name);
            open();
        }

        objectName: "toolsetDelete"
        title: "Delete Toolset"
        textFormat: Text.PlainText
        onAccepted: actions.remove(entry)

        footer: JDialogFooter {
            rejectText: "Cancel"

            acceptName: "delete"
            acceptText: "Delete"
        }
    }

    JMessageDialog {
        id: collisionDialog

        property string filePath

        function ask(path) {
            filePath = path;
            open();
        }

        objectName: "toolsetCollision"
        title: "Toolset Already Exists"
        text: "A toolset of the same name from this file is already in your library. Replace it, or import a copy?"

        footer: JDialogFooter {
            rejectName: "cancel"
            rejectText: "Cancel"

            acceptName: "replace"
            acceptText: "Replace"
            acceptRole: DialogButtonBox.ActionRole
            onAcceptClicked: {
                collisionDialog.close();
                actions.importResolved(collisionDialog.filePath, true);
            }

            JDialogButtonHover {
                objectName: "importCopy"
                text: "Import as Copy"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    collisionDialog.close();
                    actions.importResolved(collisionDialog.filePath, false);
                }
            }
        }
    }

    FileDialog {
        id: importDialog

        objectName: "toolsetImportDialog"
        title: "Import Toolset"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Toolset files (*.json)"]
        onAccepted: actions.importToolset(LocalPath.fromUrl(selectedFile))
    }

    FileDialog {
        id: toolImportDialog

        property var entry: null

        objectName: "toolImportDialog"
        title: "Import Tool"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Tool files (*.json)"]
        onAccepted: actions.importTool(entry, LocalPath.fromUrl(selectedFile))
    }

    JSaveFileDialog {
        id: exportDialog

        property var entry: null

        objectName: "toolsetExportDialog"
        title: "Export Toolset"
        acceptLabel: qsTr("Save")
        nameFilters: ["Toolset files (*.json)"]
        defaultSuffix: "json"
        onChosen: path => actions.exportTo(entry, path)
    }
}
