pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Tools view: one card per toolset ("Ungrouped Tools", the built-in
// toolsets, then the user's), each opening to its tools. Picking a tool
// selects it in the library; "Use This Toolset" hands a toolset to the
// Prepare view. The palette panels' requests (import, export, duplicate,
// rename, delete) are carried out here; the toolset and tool operations
// live in the card menus (JToolsetCardMenu, JToolCardMenu).
ScrollView {
    id: view

    property JSettings settings: App.settings
    property RvToolLibrary library: App.toolLibrary
    property PlotterConfigManager machine: App.plotterConfig
    // The toolset the Prepare view uses ("" for "Ungrouped Tools").
    property string prepareToolsetID: ""
    readonly property int machineType: machine ? machine.machineType : 0
    property var cards: []
    // Open cards by toolset id ("" is "Ungrouped Tools").
    property var expanded: ({})
    readonly property alias messageDialog: messageDialog
    readonly property alias collisionDialog: collisionDialog
    readonly property alias renameDialog: renameDialog
    readonly property alias deleteDialog: deleteDialog
    readonly property alias toolEditor: toolEditor
    readonly property alias toolsetActions: toolsetActions
    readonly property alias toolActions: toolActions

    signal showViewRequested(string viewId)
    // A card's "Edit Toolset": the tool form edits the whole toolset.
    signal editToolsetRequested(string groupingId)

    function rebuild() {
        const list = [{
                "id": "",
                "name": "Ungrouped Tools",
                "tools": library ? library.model : null
            }];
        const combined = library ? library.combinedGroupingModel : null;
        const rows = combined ? combined.rowCount() : 0;
        for (let row = 0; row < rows; ++row) {
            const grouping = combined.groupingAt(row);
            if (grouping)
                list.push({
                    "id": "" + grouping.uuid(),
                    "name": grouping.name,
                    "tools": grouping.toolModel
                });
        }
        cards = list;
    }

    function isExpanded(id) {
        return expanded[id] === true;
    }

    function setExpanded(id, open) {
        const next = Object.assign({}, expanded);
        next[id] = open;
        expanded = next;
    }

    function pickTool(toolID, groupingID) {
        if (!library.setSelectedToolInGrouping(toolID, groupingID))
            library.setSelectedToolID(toolID);
        revealTimer.restart();
    }

    function useToolset(card) {
        library.requestUseToolset(card.id);
        if (settings)
            settings.setLastSelectedToolsetForID(machineType, card.id, card.name);
        showViewRequested("prepare");
    }

    function toolNamed(tools, name) {
        const count = tools ? tools.numTools() : 0;
        for (let i = 0; i < count; ++i) {
            const tool = tools.getTool(i);
            if (tool && tool.name === name)
                return tool;
        }
        return null;
    }

    // The tool of that name: first among the library's own tools (picked
    // without opening a toolset), else in the first toolset that holds it,
    // built-in before user, which alone is opened. `toolsetOnly` opens the
    // toolset without picking. Nothing found leaves the view as it is.
    function showTool(name, toolsetOnly) {
        rebuild();
        if (!toolsetOnly) {
            const own = toolNamed(library.model, name);
            if (own) {
                library.setSelectedToolID(own.uniqueID);
                return true;
            }
        }
        for (let i = 1; i < cards.length; ++i) {
            const tool = toolNamed(cards[i].tools, name);
            if (!tool)
                continue;
            const open = {};
            open[cards[i].id] = true;
            expanded = open;
            if (!toolsetOnly)
                pickTool(tool.uniqueID, cards[i].id);
            else
                toolEditor.openToolsetByID(cards[i].id);
            return true;
        }
        return false;
    }

    // Opens the toolset's card alone and asks for the toolset editor.
    function editToolset(groupingId) {
        const open = {};
        open[groupingId] = true;
        expanded = open;
        editToolsetRequested(groupingId);
        revealTimer.restart();
    }

    // --- Palette requests ---------------------------------------------------

    function report(ok, failure) {
        if (!ok)
            messageDialog.show("Palettes", failure);
        return ok;
    }

    function chooseImportFile() {
        importDialog.open();
    }

    // A palette file whose UUID is taken asks first whether to replace that
    // palette or to import a copy.
    function importPalette(filePath) {
        const collision = library.checkPaletteImportCollision(filePath);
        if (collision.collision) {
            collisionDialog.ask(filePath, collision.existingName, collision.existingIsReadOnly);
            return;
        }
        report(library.importPaletteFromFile(filePath), "Couldn't import the palette file.");
    }

    function importPaletteResolved(filePath, overwrite) {
        report(library.importPaletteFromFileWithOverwrite(filePath, overwrite), "Couldn't import the palette file.");
    }

    function exportPalette(palette) {
        exportDialog.paletteObject = palette;
        exportDialog.open();
    }

    function exportPaletteTo(palette, filePath) {
        return report(library.exportPaletteToFile(palette, filePath), "Couldn't save the palette file.");
    }

    function duplicatePalette(palette) {
        return report(library.duplicatePalette(palette) !== null, "Couldn't duplicate the palette.");
    }

    function renamePalette(palette) {
        renameDialog.ask(palette);
    }

    function renamePaletteTo(palette, name) {
        const trimmed = name.trim();
        if (trimmed === "" || trimmed === palette.name)
            return true;
        return report(palette.renameAndSave(trimmed), "Couldn't rename the palette.");
    }

    function deletePalette(palette, row) {
        deleteDialog.ask(palette, row);
    }

    function deletePaletteAt(row) {
        library.userPalettesModel.removePalette(row);
    }

    contentWidth: availableWidth
    clip: true
    Component.onCompleted: rebuild()
    onEditToolsetRequested: groupingId => toolEditor.openToolsetByID(groupingId)

    Connections {
        target: view.library ? view.library.combinedGroupingModel : null

        function onRowsInserted() {
            Qt.callLater(view.rebuild);
        }
        function onRowsRemoved() {
            Qt.callLater(view.rebuild);
        }
        function onModelReset() {
            Qt.callLater(view.rebuild);
        }
        function onDataChanged() {
            Qt.callLater(view.rebuild);
        }
    }

    // The form sits below every card: once the layout has placed the tool
    // or toolset just picked, scroll it into view, or a long toolset would
    // hide it.
    Timer {
        id: revealTimer

        interval: 50
        onTriggered: {
            const flick = view.contentItem;
            const top = toolEditor.mapToItem(flick.contentItem, 0, 0).y;
            flick.contentY = Math.max(0, Math.min(top - 12, flick.contentHeight - flick.height));
        }
    }

    ColumnLayout {
        width: view.availableWidth
        spacing: 8

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: toolsetButtons.implicitHeight

            RowLayout {
                id: toolsetButtons

                anchors.fill: parent
                spacing: 8

                Item {
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "newToolset"
                    text: "NEW TOOLSET"
                    enabled: view.library !== null
                    onClicked: toolsetActions.newToolset()
                }
                Button {
                    objectName: "importToolset"
                    text: "IMPORT"
                    enabled: view.library !== null
                    onClicked: toolsetActions.chooseImportFile()
                }
            }

            JToolsetCardMenu {
                id: toolsetActions

                host: view
            }
            JToolCardMenu {
                id: toolActions

                host: view
                toolsets: toolsetActions
            }
        }

        Repeater {
            model: view.cards

            ColumnLayout {
                id: toolsetCard

                required property var modelData
                readonly property bool open: view.isExpanded(modelData.id)

                objectName: "toolsetCard_" + (modelData.id === "" ? "ungrouped" : modelData.id)
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 4
                    color: Theme.toneL1

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 8

                        AbstractButton {
                            id: opener

                            objectName: "expand"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            onClicked: view.setExpanded(toolsetCard.modelData.id, !toolsetCard.open)

                            contentItem: RowLayout {
                                Text {
                                    text: toolsetCard.open ? "\u25BE" : "\u25B8"
                                    font.pixelSize: 14
                                    color: Theme.toneD2
                                }
                                Text {
                                    objectName: "toolsetName"
                                    Layout.fillWidth: true
                                    text: toolsetCard.modelData.name
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                    color: Theme.toneD1
                                    elide: Text.ElideRight
                                }
                            }
                        }

                        JToolButton {
                            objectName: "toolsetMenuButton"
                            text: "\u22EF"
                            Accessible.name: "Toolset actions"
                            enabled: view.library !== null
                            onClicked: toolsetActions.popupFor(toolsetCard.modelData)
                        }

                        Button {
                            objectName: "useToolset"
                            visible: toolsetCard.modelData.id !== ""
                            text: "Use This Toolset"
                            enabled: view.library !== null
                                     && view.library.canUseGroupingInPrepare(toolsetCard.modelData.id,
                                                                            view.prepareToolsetID, view.machineType)
                            onClicked: view.useToolset(toolsetCard.modelData)
                        }
                    }
                }

                Repeater {
                    model: toolsetCard.open ? toolsetCard.modelData.tools : null

                    AbstractButton {
                        id: toolRow

                        required property int index
                        required property string name
                        required property string uniqueID
                        readonly property bool selected: view.library !== null && view.library.selectedToolID === uniqueID

                        objectName: "tool_" + name
                        Layout.fillWidth: true
                        implicitHeight: 34
                        hoverEnabled: true
                        onClicked: view.pickTool(uniqueID, toolsetCard.modelData.id)

                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: toolActions.popupFor(toolsetCard.modelData.tools.getTool(toolRow.index),
                                                           toolsetCard.modelData)
                        }

                        contentItem: Text {
                            leftPadding: 28
                            text: toolRow.name
                            textFormat: Text.PlainText
                            font: Theme.descriptionText
                            color: toolRow.selected ? Theme.toneW : Theme.toneD1
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            color: toolRow.selected ? Theme.toneBlue : (toolRow.hovered ? Theme.toneL1 : "transparent")
                        }
                    }
                }
            }
        }

        // The form of the selected tool, or of a whole toolset.
        JToolEditor {
            id: toolEditor

            objectName: "toolEditor"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 12
        }
    }

    // --- Dialogs --------------------------------------------------------------

    JMessageDialog {
        id: messageDialog

        function show(title, text) {
            messageDialog.title = title;
            messageDialog.text = text;
            open();
        }

        objectName: "paletteMessage"
        textFormat: Text.PlainText
    }

    JMessageDialog {
        id: collisionDialog

        property string filePath
        property bool existingIsReadOnly: false

        function ask(path, existingName, readOnly) {
            filePath = path;
            existingIsReadOnly = readOnly;
            text = "The palette \"%1\" has the same ID as this file.".arg(existingName)
                    + (readOnly ? " It is built in and can't be replaced." : " Replace it, or import a copy?");
            open();
        }

        objectName: "paletteCollision"
        title: "Palette Already Exists"
        textFormat: Text.PlainText

        footer: JDialogFooter {
            rejectName: "cancel"
            rejectText: "Cancel"

            acceptName: "replace"
            acceptText: "Replace"
            acceptEnabled: !collisionDialog.existingIsReadOnly
            acceptRole: DialogButtonBox.ActionRole
            onAcceptClicked: {
                collisionDialog.close();
                view.importPaletteResolved(collisionDialog.filePath, true);
            }

            JDialogButtonHover {
                objectName: "importCopy"
                text: "Import as Copy"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    collisionDialog.close();
                    view.importPaletteResolved(collisionDialog.filePath, false);
                }
            }
        }
    }

    JRenameDialog {
        id: renameDialog

        objectName: "paletteRename"
        title: "Rename Palette"
        onRenamed: (palette, name) => view.renamePaletteTo(palette, name)
    }

    JMessageDialog {
        id: deleteDialog

        property RvPaletteWrapper paletteObject: null
        property int row: -1

        function ask(target, paletteRow) {
            paletteObject = target;
            row = paletteRow;
            text = "Delete the palette \"%1\"? Its file is removed.".arg(target ? target.name : "");
            open();
        }

        objectName: "paletteDelete"
        title: "Delete Palette"
        textFormat: Text.PlainText
        onAccepted: view.deletePaletteAt(row)

        footer: JDialogFooter {
            rejectText: "Cancel"

            acceptName: "delete"
            acceptText: "Delete"
        }
    }

    FileDialog {
        id: importDialog

        objectName: "paletteImportDialog"
        title: "Import Palette"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Palette files (*.json)"]
        onAccepted: view.importPalette(LocalPath.fromUrl(selectedFile))
    }

    JSaveFileDialog {
        id: exportDialog

        property RvPaletteWrapper paletteObject: null

        objectName: "paletteExportDialog"
        title: "Export Palette"
        acceptLabel: qsTr("Save")
        nameFilters: ["Palette files (*.json)"]
        defaultSuffix: "json"
        onChosen: path => view.exportPaletteTo(paletteObject, path)
    }
}
