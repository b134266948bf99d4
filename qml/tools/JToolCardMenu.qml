pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import RivvelVantorUi

// The menu of one tool in the Tools view: duplicate, copy, move, export and
// delete. Tools of built-in toolsets are only copied out and exported; what
// changes a toolset or the ungrouped tools writes their files at once. A
// refused operation changes nothing and says why in the view's message
// dialog.
Item {
    id: actions

    // The Tools view and its toolset operations (toolset lookups, messages).
    required property var host
    required property var toolsets
    readonly property RvToolLibrary library: host.library
    property RvTool tool: null
    // The card of the tool: {"id", "name", "tools"}; "" is "Ungrouped Tools".
    property var card: null
    // Tools of the user's toolsets and ungrouped tools can be changed here.
    readonly property bool cardIsEditable: card !== null && (card.id === "" || toolsets.userRow(card.id) >= 0)
    // Other user toolsets, for the direct "Move to …" entries.
    property var moveTargets: []
    readonly property alias menu: menu
    readonly property alias targetDialog: targetDialog
    readonly property alias deleteDialog: deleteDialog

    function say(text) {
        host.messageDialog.show("Tools", text);
        return false;
    }

    function popupFor(target, entry) {
        // Re-reads which entries apply even when the same card asks again.
        card = null;
        tool = target;
        card = entry;
        moveTargets = userToolsets().filter(choice => choice.value !== entry.id);
        menu.popup();
    }

    function userToolsets() {
        const model = library.groupingModel;
        const list = [];
        for (let row = 0; row < model.numGroupings(); ++row) {
            const grouping = model.getGroupingAt(row);
            if (grouping)
                list.push({"text": grouping.name, "value": "" + grouping.uuid()});
        }
        return list;
    }

    // Copies and moves go to the ungrouped tools or a user toolset: a file
    // written for a built-in toolset would be dropped at the next start.
    function targetChoices(excludedID) {
        return [{"text": "Ungrouped Tools", "value": ""}].concat(userToolsets()).filter(
                    choice => choice.value !== excludedID);
    }

    // A tool that joined the ungrouped tools gets its file now, as the
    // toolsets that change get theirs.
    function saveNewestUngroupedTool() {
        const tools = library.model;
        return library.saveToFile(tools.getTool(tools.numTools() - 1));
    }

    function saveToolset(id) {
        const grouping = toolsets.groupingFor(id);
        return grouping !== null && grouping.saveToFile();
    }

    function duplicate(target, entry) {
        if (!library.beginOperation())
            return toolsets.sayBusy();
        const duplicated = entry.tools.duplicateToolWithinGrouping(target);
        library.endOperation();
        if (!duplicated)
            return say("Couldn't duplicate the tool.");
        const saved = entry.id === "" ? saveNewestUngroupedTool() : saveToolset(entry.id);
        return saved || say("The copy was made but its file couldn't be saved. It is saved again when the program quits.");
    }

    function copyTo(target, targetID) {
        if (library.operationInProgress)
            return toolsets.sayBusy();
        if (!library.copyToolToGroupingByID(target.uniqueID, targetID))
            return say("Couldn't copy the tool.");
        if (targetID === "" && !saveNewestUngroupedTool())
            return say("The copy was made but its file couldn't be saved. It is saved again when the program quits.");
        host.setExpanded(targetID, true);
        return true;
    }

    function moveTo(target, sourceID, targetID) {
        if (library.operationInProgress)
            return toolsets.sayBusy();
        if (!library.moveToolToGroupingByID(target.uniqueID, sourceID, targetID))
            return say("Couldn't move the tool.");
        // A move out of a toolset into the ungrouped tools writes no file.
        const saved = targetID === "" ? saveNewestUngroupedTool() && saveToolset(sourceID) : true;
        host.setExpanded(targetID, true);
        return saved || say("The tool was moved but a file couldn't be saved. It is saved again when the program quits.");
    }

    // The context-menu move into a user toolset: the tool leaves every user
    // toolset that holds it, and those toolsets' files must forget it too.
    function moveToToolset(target, targetID) {
        if (library.operationInProgress)
            return toolsets.sayBusy();
        const toolID = target.uniqueID;
        const holders = userToolsets().filter(choice => {
            const grouping = toolsets.groupingFor(choice.value);
            return choice.value !== targetID && grouping.containsToolID(toolID);
        }).map(choice => choice.value);
        if (!library.moveToolToGroup(toolID, targetID))
            return say("Couldn't move the tool.");
        const saved = holders.every(id => saveToolset(id));
        host.setExpanded(targetID, true);
        return saved || say("The tool was moved but a file couldn't be saved. It is saved again when the program quits.");
    }

    function exportTo(target, filePath) {
        const version = toolsets.appVersion();
        if (!target || !library.exportToolToFile(target, filePath, version[0], version[1], version[2]))
            return say("Couldn't save the tool file.");
        return true;
    }

    function remove(target, entry) {
        if (!target.isCustom)
            return say("Built-in tools can't be deleted.");
        if (entry.id === "")
            return library.deleteToolPermanently(target) || say("Couldn't delete the tool.");
        const grouping = toolsets.groupingFor(entry.id);
        if (!grouping || toolsets.userRow(entry.id) < 0 || !grouping.removeToolByID(target.uniqueID))
            return say("Couldn't delete the tool.");
        return grouping.saveToFile()
                || say("The tool was deleted but the toolset file couldn't be saved. It is saved again when the program quits.");
    }

    JMenu {
        id: menu

        objectName: "toolCardMenu"

        JPlainMenuItem {
            objectName: "duplicate"
            text: "Duplicate"
            visible: actions.cardIsEditable
            onTriggered: actions.duplicate(actions.tool, actions.card)
        }
        JPlainMenuItem {
            objectName: "copyTo"
            text: "Copy to\u2026"
            onTriggered: targetDialog.askFor("copy")
        }
        JPlainMenuItem {
            objectName: "moveTo"
            text: "Move to\u2026"
            visible: actions.cardIsEditable
            onTriggered: targetDialog.askFor("move")
        }
        Instantiator {
            model: actions.cardIsEditable && actions.card.id !== "" ? actions.moveTargets : []

            delegate: JPlainMenuItem {
                required property var modelData

                objectName: "moveToToolset_" + modelData.value
                text: "Move to " + modelData.text
                onTriggered: actions.moveToToolset(actions.tool, modelData.value)
            }
            // After "Duplicate", "Copy to…" and "Move to…".
            onObjectAdded: (index, object) => menu.insertItem(3 + index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        JPlainMenuItem {
            objectName: "export"
            text: "Export\u2026"
            onTriggered: {
                exportDialog.target = actions.tool;
                exportDialog.open();
            }
        }
        JPlainMenuItem {
            objectName: "delete"
            text: "Delete"
            visible: actions.cardIsEditable && actions.tool !== null && actions.tool.isCustom
            onTriggered: deleteDialog.ask(actions.tool, actions.card)
        }
    }

    JToolsetChoiceDialog {
        id: targetDialog

        property string action: "copy"

        function askFor(kind) {
            action = kind;
            const move = kind === "move";
            ask(move ? "Move Tool" : "Copy Tool", "%1 \"%2\" to:".arg(move ? "Move" : "Copy").arg(actions.tool.name),
                actions.targetChoices(move ? actions.card.id : null), move ? "Move" : "Copy");
        }

        objectName: "toolTargetDialog"
        onChosen: targetID => action === "move" ? actions.moveTo(actions.tool, actions.card.id, targetID)
                                                : actions.copyTo(actions.tool, targetID)
    }

    JMessageDialog {
        id: deleteDialog

        property var target: null
        property var entry: null

        function ask(toolObject, card) {
            target = toolObject;
            entry = card;
            text = "Delete the tool \"%1\"? This can't be undone.".arg(toolObject.name);
            open();
        }

        objectName: "toolDelete"
        title: "Delete Tool"
        textFormat: Text.PlainText
        onAccepted: actions.remove(target, entry)

        footer: JDialogFooter {
            rejectText: "Cancel"

            acceptName: "delete"
            acceptText: "Delete"
        }
    }

    JSaveFileDialog {
        id: exportDialog

        property var target: null

        objectName: "toolExportDialog"
        title: "Export Tool"
        acceptLabel: qsTr("Save")
        nameFilters: ["Tool files (*.json)"]
        defaultSuffix: "json"
        onChosen: path => actions.exportTo(target, path)
    }
}
