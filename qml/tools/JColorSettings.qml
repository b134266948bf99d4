pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import "JColorSettingsMath.js" as DragMath
import RivvelVantorUi

// The "setup" tab: which tool of the chosen toolset draws each colour, layer
// or group of the page, which keys are skipped, and in which order the keys
// are drawn. The assignment manager holds every assignment; the rows only
// show it and are set from it again after every change that can move them.
Item {
    id: panel

    // Collaborators, the application's (App) unless a host sets them.
    property SvgConverter converter: App.svgConverter
    property RvToolLibrary library: App.toolLibrary
    property BezierGrouping grouping: App.bezierGrouping
    property JSettings settings: App.settings
    property ColorMap colorNames: App.colorMap
    // The preview item, redrawn after a re-render in tool colours.
    property BezierRenderer renderer: null

    // The tool list of the toolset chosen in the tool settings.
    property RvToolModel selectedModel: null
    property bool isShuttingDown: false
    property bool advancedMode: true

    readonly property RvToolAssignmentManager manager: library ? library.toolAssignmentManager : null
    readonly property CollectionModelManager keyModel: converter ? converter.activeCollectionModel : null
    readonly property int groupingInt: converter ? converter.groupingInt : 0
    readonly property string groupingString: converter ? converter.groupingIntToString(groupingInt) : ""
    readonly property bool documentLoaded: converter !== null && converter.loadedFileString !== ""

    // One entry per key: key, hidden, entry (chooser index).
    readonly property alias rowModel: rowModel
    // "None; skip this task", then the tools of selectedModel.
    readonly property alias toolEntries: toolEntries
    readonly property alias restoreTimer: restoreTimer
    readonly property alias list: list
    // The tool each hidden key had, by key, to give back when it is shown.
    property var rememberedTools: ({})
    // Drag: the row being dragged (-1 for none) and the gap it would go to.
    property int dragSource: -1
    property int insertionIndex: -1
    // Bumped when the user renames a colour, so the rows read names again.
    property int namesRevision: 0

    // "View/Edit Tool" and "View/Edit Toolset": the host opens the tool
    // library and looks the tool up by name.
    signal viewToolRequested(string toolName, bool toolsetOnly)

    enabled: settings === null || settings.allowMulticolor

    function toolAt(row) {
        return selectedModel && row >= 0 && row < selectedModel.numTools() ? selectedModel.getTool(row) : null;
    }

    function toolList() {
        const tools = [];
        const count = selectedModel ? selectedModel.numTools() : 0;
        for (let row = 0; row < count; ++row)
            tools.push(selectedModel.getTool(row));
        return tools;
    }

    function entryOfTool(tool) {
        const index = toolList().indexOf(tool);
        return index < 0 ? 0 : index + 1;
    }

    function currentKeys() {
        const keys = [];
        const count = keyModel ? keyModel.rowCount() : 0;
        for (let row = 0; row < count; ++row)
            keys.push(keyModel.getCollectionString(row));
        return keys;
    }

    // Rows showing a tool follow its edits; one handler per tool of the list.
    property var watchedTools: []
    function watchTools(tools) {
        for (const tool of watchedTools)
            tool.toolChanged.disconnect(toolEdited);
        for (const tool of tools)
            tool.toolChanged.connect(toolEdited);
        watchedTools = tools;
    }

    function rebuildToolEntries() {
        watchTools(toolList());
        toolEntries.clear();
        toolEntries.append({
            "name": DragMath.skipText,
            "swatch": "transparent",
            "isSkip": true
        });
        for (const tool of toolList())
            toolEntries.append({
                "name": tool.name,
                "swatch": DragMath.swatchColor(tool.color),
                "isSkip": false
            });
        toolEntriesRebuilt();
    }
    signal toolEntriesRebuilt

    function rebuildRows() {
        rebuildToolEntries();
        rowModel.clear();
        for (const key of currentKeys())
            rowModel.append({
                "key": key,
                "hidden": grouping ? !grouping.getGroupingVisibility(key) : false,
                "entry": 0
            });
    }

    function requestRestore() {
        restoreTimer.restart();
    }

    // Sets every row from the manager, after putting the keys in its order.
    function restore() {
        if (!library || !manager || !selectedModel || !keyModel)
            return;
        const stored = manager.getGroupingOrder(groupingInt);
        if (stored.length > 0 && keyModel.replaceIfDifferent(DragMath.mergedOrder(stored, currentKeys())))
            rebuildRows();
        const ids = toolList().map(tool => tool.uniqueID);
        for (let row = 0; row < rowModel.count; ++row) {
            const key = rowModel.get(row).key;
            if (manager.isSkipped(key)) {
                rowModel.setProperty(row, "entry", 0);
                rowModel.setProperty(row, "hidden", true);
                continue;
            }
            if (grouping)
                rowModel.setProperty(row, "hidden", !grouping.getGroupingVisibility(key));
            const entry = DragMath.entryForToolId(ids, "" + manager.getToolAssignment(key));
            if (entry >= 0)
                rowModel.setProperty(row, "entry", entry);
        }
    }

    // The preview draws keys on or off at once; in tool colours a new
    // assignment needs the page rendered again.
    function redraw() {
        if (renderer)
            renderer.update();
    }

    function redrawInToolColors() {
        if (grouping && grouping.useToolColors && converter)
            converter.reinitRender();
        redraw();
    }

    // Gives unassigned keys tools; forced, every key is given one anew.
    function autoAssignTools(force) {
        if (!converter)
            return;
        converter.fillUnassignedKeys(force);
        requestRestore();
        redrawInToolColors();
    }

    function toolsetChanged() {
        if (isShuttingDown)
            return;
        rebuildRows();
        const stranded = manager !== null && selectedModel !== null && !manager.hasResolvableAssignments(toolList());
        const autoAssign = settings !== null && settings.autoAssignOnToolsetChange;
        if (selectedModel && documentLoaded && (autoAssign || stranded))
            autoAssignTools(false);
        else
            requestRestore();
    }

    function assign(row, tool) {
        const key = rowModel.get(row).key;
        manager.createToolAssignment(key, tool);
        if (grouping)
            grouping.setRenderEnablement(key, 1);
        rowModel.setProperty(row, "entry", entryOfTool(tool));
        rowModel.setProperty(row, "hidden", false);
    }

    // The user picked an entry of a row's chooser.
    function choose(row, entry) {
        if (entry <= 0) {
            converter.setKeySkipped(rowModel.get(row).key, true);
            rowModel.setProperty(row, "entry", 0);
            rowModel.setProperty(row, "hidden", true);
            redraw();
            return;
        }
        const tool = toolAt(entry - 1);
        if (!tool || !manager)
            return;
        assign(row, tool);
        redrawInToolColors();
    }

    // A click on a key's name: hiding is a lasting skip that remembers the
    // tool; showing gives it back, or lets the controller fill the key.
    function toggleVisibility(row) {
        if (!grouping)
            return;
        const key = rowModel.get(row).key;
        grouping.toggleGroupingVisibility(key);
        if (!grouping.getGroupingVisibility(key)) {
            const tool = toolAt(rowModel.get(row).entry - 1);
            const remembered = Object.assign({}, rememberedTools);
            if (tool)
                remembered[key] = tool.uniqueID;
            rememberedTools = remembered;
            rowModel.setProperty(row, "entry", 0);
            rowModel.setProperty(row, "hidden", true);
            converter.setKeySkipped(key, true);
            redraw();
            return;
        }
        rowModel.setProperty(row, "hidden", false);
        const entry = DragMath.entryForToolId(toolList().map(t => t.uniqueID), rememberedTools[key] || "");
        if (entry > 0 && manager) {
            assign(row, toolAt(entry - 1));
            redrawInToolColors();
            return;
        }
        converter.setKeySkipped(key, false);
        requestRestore();
        redraw();
    }

    function assignToAll(tool) {
        if (!tool || !manager)
            return;
        for (let row = 0; row < rowModel.count; ++row)
            assign(row, tool);
        redrawInToolColors();
    }

    // A tool the rows show was edited: its name or colour may differ. The
    // rows that showed it show it again, by object.
    function toolEdited() {
        const shown = [];
        for (let row = 0; row < rowModel.count; ++row)
            shown.push(toolAt(rowModel.get(row).entry - 1));
        rebuildToolEntries();
        for (let row = 0; row < rowModel.count; ++row) {
            if (shown[row])
                rowModel.setProperty(row, "entry", entryOfTool(shown[row]));
        }
    }

    function drop(source, insertion) {
        if (!DragMath.dropMoves(insertion, source, rowModel.count) || !keyModel)
            return false;
        const destination = DragMath.dropDestination(insertion, source);
        if (!keyModel.moveRow(source, destination))
            return false;
        if (manager)
            manager.updateGroupingOrder(groupingInt, source, destination);
        return true;
    }

    function macroLocations(tool, action) {
        const palette = library ? library.selectedPaletteID : "";
        if (!tool || palette === "")
            return "None";
        return DragMath.locationList(tool["getPalette" + action + "Locations"](palette));
    }

    onSelectedModelChanged: toolsetChanged()
    Component.onDestruction: watchTools([])
    Component.onCompleted: rebuildRows()

    ListModel {
        id: rowModel
    }

    ListModel {
        id: toolEntries
    }

    Timer {
        id: restoreTimer

        objectName: "restoreTimer"
        interval: 150
        onTriggered: panel.restore()
    }

    Connections {
        target: panel.converter
        ignoreUnknownSignals: true

        function onActiveCollectionModelChanged() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onGroupingIntChanged() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        // Another page: its keys are drawn again unless skipped. The load
        // fills and asks for a restore itself.
        function onLoadedFileStringChanged() {
            if (!panel.documentLoaded || !panel.grouping || !panel.manager)
                return;
            for (const key of panel.currentKeys()) {
                if (!panel.manager.isSkipped(key))
                    panel.grouping.setRenderEnablement(key, 1);
            }
        }
    }

    Connections {
        target: panel.keyModel
        ignoreUnknownSignals: true

        function onModelReset() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onRowsInserted() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onRowsRemoved() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onRowsMoved() {
            panel.rebuildRows();
            panel.requestRestore();
        }
    }

    Connections {
        target: panel.selectedModel
        ignoreUnknownSignals: true

        function onModelReset() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onRowsInserted() {
            panel.rebuildRows();
            panel.requestRestore();
        }
        function onRowsRemoved() {
            panel.rebuildRows();
            panel.requestRestore();
        }
    }

    Connections {
        target: panel.manager
        ignoreUnknownSignals: true

        function onToolAssignmentsRestored() {
            panel.requestRestore();
        }
    }

    // The wheel closes an open tool options menu and scrolls on.
    MouseArea {
        anchors.fill: parent
        z: 10
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            optionsMenu.close();
            wheel.accepted = false;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            spacing: 8

            Text {
                id: keyTitle

                objectName: "keyColumnTitle"
                Layout.preferredWidth: 180
                text: DragMath.keyColumnTitle(panel.groupingInt)
                font: Theme.sectionTitle
                color: Theme.toneD2

                HoverHandler {
                    id: keyTitleHover
                }
                JToolTip {
                    text: DragMath.keyColumnTooltip(panel.groupingInt)
                    active: keyTitleHover.hovered
                }
            }
            Text {
                objectName: "toolColumnTitle"
                Layout.fillWidth: true
                text: "Assigned Tools From Toolset:"
                font: Theme.sectionTitle
                color: Theme.toneD2
                elide: Text.ElideRight

                HoverHandler {
                    id: toolTitleHover
                }
                JToolTip {
                    text: "Tool assigned to color, this will determine what color location will be used in your palette"
                    active: toolTitleHover.hovered
                }
            }
        }

        ListView {
            id: list

            objectName: "keyRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            model: rowModel
            interactive: panel.dragSource < 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: JColorSettingsRow {
                width: list.width
                host: panel
            }

            Rectangle {
                objectName: "insertionLine"
                visible: panel.dragSource >= 0 && panel.insertionIndex >= 0
                x: 0
                y: DragMath.insertionLineY(panel.insertionIndex) - list.contentY
                z: 5
                width: list.width
                height: 3
                color: Theme.toneBlue
            }
        }

        Text {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: rowModel.count > 0
            text: DragMath.footerText(panel.groupingInt)
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.toneD3
        }
    }

    JMenu {
        id: optionsMenu

        property RvTool tool: null
        readonly property bool showsMacros: tool !== null && tool.enableMacros === true

        function openFor(item, row) {
            tool = panel.toolAt(panel.rowModel.get(row).entry - 1);
            if (!tool)
                return;
            popup(item, 0, item.height);
        }

        objectName: "toolOptionsMenu"
        font: Theme.descriptionText

        MenuItem {
            objectName: "macroHeading"
            text: "Macro Locations:"
            enabled: false
            visible: optionsMenu.showsMacros
            height: visible ? implicitHeight : 0
        }
        Repeater {
            model: [["Prime/Wash:", "Prime"], ["Pre-Refill:", "PreRefill"], ["Refill:", "Refill"], ["Post-Refill:", "PostRefill"]]

            MenuItem {
                required property var modelData

                objectName: "macro_" + modelData[1]
                text: modelData[0] + " " + (optionsMenu.showsMacros ? panel.macroLocations(optionsMenu.tool, modelData[1]) : "")
                enabled: false
                visible: optionsMenu.showsMacros
                height: visible ? implicitHeight : 0
            }
        }
        MenuSeparator {
            visible: optionsMenu.showsMacros
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "assignToAll"
            text: "Assign this tool to all"
            onTriggered: panel.assignToAll(optionsMenu.tool)
        }
        MenuItem {
            objectName: "viewTool"
            text: "View/Edit Tool"
            onTriggered: panel.viewToolRequested(optionsMenu.tool.name, false)
        }
        MenuItem {
            objectName: "viewToolset"
            text: "View/Edit Toolset"
            onTriggered: panel.viewToolRequested(optionsMenu.tool.name, true)
        }
    }

    JColorNameDialog {
        id: colorNameDialog

        colorNames: panel.colorNames
        onNameSaved: panel.namesRevision += 1
    }

    function openOptionsMenu(item, row) {
        optionsMenu.openFor(item, row);
    }

    function openColorName(key) {
        colorNameDialog.ask(key.slice(-6).toUpperCase());
    }

    // What a row shows for its key: a colour's name, or the layer's or
    // group's display name.
    function keyDisplayName(key) {
        void namesRevision;
        if (DragMath.groupingIndex(groupingInt) === 0)
            return colorNames ? colorNames.getColorName(key.slice(-6)) : key;
        return converter ? converter.collectionDisplayName(key) : key;
    }
}
