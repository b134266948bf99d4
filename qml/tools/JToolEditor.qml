import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// The tool form. It edits only a working copy that the library hands out:
// in tool mode a copy of the selected tool, in toolset mode a copy of the
// toolset's first tool standing for all of them, where settings the tools
// differ in read "Various". Save applies the copy to the real tool or to
// every tool of the toolset; Revert copies again; leaving with unsaved
// changes asks first.
ColumnLayout {
    id: editor

    property JSettings settings: App.settings
    property RvToolLibrary library: App.toolLibrary
    property PlotterConfigManager machine: App.plotterConfig
    property ZFieldBridge zBridge: App.zFieldBridge

    readonly property bool unitsInMM: settings ? settings.unitsInMM : true
    readonly property int machineType: machine ? machine.machineType : 0
    // The machine's names of its two drawing axes ("XY", "AB" on the egg,
    // "AX" on the bottle), and the library's label columns for the egg's
    // and the bottle's axes.
    readonly property string axisLetters: machine ? machine.motionAxisLetters : "XY"
    readonly property bool eggAxes: machine ? machine.drawsOnRotaryAxes : false
    readonly property bool bottleAxes: machine ? machine.drawsOnBottle : false

    // "" shows nothing, "tool" the selected tool, "toolset" a whole toolset.
    property string mode: ""
    property RvTool tool: null
    property RvToolGrouping grouping: null
    // The working copy, and a second untouched one the baseline is read from
    // again when the units or the Z display mode change.
    property RvTool copy: null
    property RvTool pristine: null
    property var displayBaseline: ({})
    // Toolset mode: the settings the tools differ in and the user left alone.
    property var various: ({})
    property var preparedVarious: ({})
    property string toolsetName: ""
    property var changes: []
    readonly property bool toolsetNameChanged: mode === "toolset" && grouping !== null
                                               && toolsetName.trim() !== grouping.name
    readonly property bool unsaved: changes.length > 0 || toolsetNameChanged
    readonly property bool toolsetNameTaken: toolsetNameChanged && library !== null
                                             && library.groupingNameExists(toolsetName)
    // Bumped after every edit: bindings that call the copy's functions
    // (ranges, toolset warnings) read it to be evaluated again.
    property int revision: 0
    // A tool of a built-in toolset: its edits last only for this run.
    readonly property bool builtInMember: mode === "tool" && revision >= 0 && isBuiltInMember(tool)
    property string lastError: ""
    // Where the shown tool was selected, to go back there on Cancel.
    property string shownToolID: ""
    property string shownGroupingID: ""
    property bool restoringSelection: false

    readonly property alias saveDialog: saveDialog
    readonly property alias leaveDialog: leaveDialog

    signal saved

    function isVarious(property) {
        return various[ToolMath.variousKey(property)] === true;
    }

    function isBuiltInMember(candidate) {
        const models = library ? library.defaultGroupingModel : null;
        if (!candidate || !models)
            return false;
        for (let row = 0; row < models.numGroupings(); ++row) {
            const set = models.getGroupingAt(row);
            if (set && set.containsToolID(candidate.uniqueID))
                return true;
        }
        return false;
    }

    function isBuiltInGrouping(set) {
        return set !== null && library !== null && library.defaultGroupingModel.getGroupingByID(set.uuid()) === set;
    }

    // --- Working copies ---------------------------------------------------

    function captureBaseline() {
        displayBaseline = pristine ? library.captureDisplayBaseline(pristine, unitsInMM, eggAxes, bottleAxes, preparedVarious) : ({});
        refresh();
    }

    function refresh() {
        revision += 1;
        if (!copy) {
            changes = [];
            return;
        }
        changes = mode === "toolset"
                ? library.getToolsetChanges(displayBaseline, copy, unitsInMM, eggAxes, bottleAxes, various)
                : library.getToolChanges(displayBaseline, copy, unitsInMM, eggAxes, bottleAxes);
    }

    function releaseCopies() {
        if (library) {
            library.releaseEditCopy(copy);
            library.releaseEditCopy(pristine);
        }
        copy = null;
        pristine = null;
    }

    function loadTool(next) {
        lastError = "";
        if (!next) {
            releaseCopies();
            mode = "";
            tool = null;
            grouping = null;
            various = {};
            preparedVarious = {};
            displayBaseline = {};
            refresh();
            return;
        }
        mode = "tool";
        tool = next;
        grouping = null;
        various = {};
        preparedVarious = {};
        shownToolID = next.uniqueID;
        shownGroupingID = library.selectedGroupingID;
        copy = library.replaceEditCopy(copy, next);
        pristine = library.replaceEditCopy(pristine, next);
        captureBaseline();
    }

    function prepareToolsetCopy(target) {
        const map = library.prepareToolsetEditCopy(grouping, target);
        const marked = Object.assign({}, map);
        marked["_toolsetMode"] = true;
        return marked;
    }

    function loadToolset(set) {
        lastError = "";
        const first = set && set.toolCount > 0 ? set.toolModel.getTool(0) : null;
        if (!first) {
            lastError = "This toolset has no tools to edit.";
            return false;
        }
        mode = "toolset";
        grouping = set;
        tool = null;
        shownToolID = "";
        shownGroupingID = library.selectedGroupingID;
        toolsetName = set.name;
        copy = library.replaceEditCopy(copy, first);
        pristine = library.replaceEditCopy(pristine, first);
        preparedVarious = prepareToolsetCopy(copy);
        prepareToolsetCopy(pristine);
        various = Object.assign({}, preparedVarious);
        captureBaseline();
        return true;
    }

    // --- Edits --------------------------------------------------------------

    function writeValue(property, value) {
        if (!copy)
            return;
        copy[property] = value;
        if (mode === "toolset")
            various = ToolMath.withoutVarious(various, property);
        refresh();
    }

    // After an edit made through one of the copy's own operations.
    function edited(variousKey) {
        if (mode === "toolset" && variousKey)
            various = ToolMath.withoutVarious(various, variousKey);
        refresh();
    }

    // A colour from the colour dialog. A toolset whose tools differ in colour
    // has no colour object in its copy: it gets the form's own.
    function applyColor(picked) {
        if (!copy)
            return;
        const target = copy.color ? copy.color : formColor;
        target.space = 0;
        target.a = Math.round(picked.r * 255);
        target.b = Math.round(picked.g * 255);
        target.c = Math.round(picked.b * 255);
        target.alpha = Math.round(picked.a * 255);
        if (!copy.color)
            copy.color = formColor;
        edited("color");
    }

    // --- Saving -------------------------------------------------------------

    // A refused name says why and saves nothing.
    function nameAccepted() {
        if (mode !== "toolset")
            return true;
        if (toolsetName.trim().length === 0) {
            lastError = "The toolset needs a name.";
            return false;
        }
        if (toolsetNameTaken) {
            lastError = "A toolset named \"%1\" already exists.".arg(toolsetName.trim());
            return false;
        }
        return true;
    }

    function requestSave() {
        lastError = "";
        if (!unsaved || !copy || !nameAccepted())
            return;
        if (mode === "toolset" && settings && settings.skipToolsetSaveConfirmation) {
            save();
            return;
        }
        saveDialog.ask(mode === "toolset" ? "Save Toolset" : "Save Tool",
                       mode === "toolset" ? toolsetName.trim() : copy.name,
                       ToolMath.confirmationRows(changes, mode === "toolset"), mode === "toolset");
    }

    function save() {
        lastError = "";
        if (!nameAccepted())
            return false;
        if (mode === "tool")
            return saveTool();
        if (mode === "toolset")
            return saveToolset();
        return false;
    }

    function saveTool() {
        if (!library.updateToolFromTool(tool, copy)) {
            lastError = "The tool could not be saved.";
            return false;
        }
        loadTool(tool);
        saved();
        return true;
    }

    function saveToolset() {
        const set = grouping;
        const name = toolsetName.trim();
        if (!library.applyToolsetEditCopy(set, copy, various)) {
            lastError = "The toolset could not be saved.";
            return false;
        }
        if (name !== set.name)
            set.setName(name);
        if (isBuiltInGrouping(set)) {
            library.recordDefaultGroupingOverride("" + set.uuid(), copy, name, various);
        } else if (!set.saveToFile()) {
            lastError = "The toolset could not be saved.";
            return false;
        }
        loadToolset(set);
        saved();
        return true;
    }

    function revert() {
        if (mode === "tool")
            loadTool(tool);
        else if (mode === "toolset")
            loadToolset(grouping);
    }

    // Runs the action at once when nothing is unsaved, else after the user
    // chose Save or Discard; Cancel gives false to `cancelled`.
    function guard(action, cancelled) {
        if (!unsaved || (settings && settings.alwaysDiscardToolChanges)) {
            action();
            return;
        }
        leaveDialog.ask(mode === "toolset" ? toolsetName.trim() : (copy ? copy.name : ""), action, cancelled);
    }

    function openToolset(set) {
        guard(() => loadToolset(set), null);
    }

    function openToolsetByID(groupingID) {
        const set = library ? (library.groupingModel.getGroupingByID(groupingID)
                               || library.defaultGroupingModel.getGroupingByID(groupingID)) : null;
        if (set)
            openToolset(set);
    }

    function followSelection() {
        if (restoringSelection || !library)
            return;
        const next = library.selectedTool;
        if (mode === "tool" && next === tool)
            return;
        if (mode === "toolset" && !next)
            return;
        guard(() => loadTool(next), () => {
            // Back to the tool still shown, where it was picked.
            restoringSelection = true;
            if (!library.setSelectedToolInGrouping(shownToolID, shownGroupingID))
                library.setSelectedToolID(shownToolID);
            restoringSelection = false;
        });
    }

    spacing: 10
    visible: mode !== ""
    Component.onCompleted: followSelection()
    Component.onDestruction: releaseCopies()
    onUnitsInMMChanged: captureBaseline()

    RvColor {
        id: formColor
    }

    Connections {
        target: editor.library

        function onSelectedToolIDChanged() {
            editor.followSelection();
        }
        // The built-in toolsets are read again (machine change, preset
        // reload): a form on one of them would hold a deleted object.
        function onDefaultGroupingModelAboutToChange() {
            if ((editor.mode === "tool" && editor.isBuiltInMember(editor.tool))
                    || (editor.mode === "toolset" && editor.isBuiltInGrouping(editor.grouping)))
                editor.loadTool(null);
        }
    }

    Connections {
        target: editor.settings
        ignoreUnknownSignals: true

        function onEnableAbsoluteZPositionsChanged() {
            editor.captureBaseline();
        }
    }

    // --- Header -------------------------------------------------------------

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            objectName: "title"
            Layout.fillWidth: true
            text: editor.mode === "toolset" ? "Edit Toolset" : "Edit Tool"
            font: Theme.sectionTitle
        }
        JText {
            objectName: "unsavedMark"
            visible: editor.unsaved
            text: "Unsaved changes"
            color: Theme.toneTangerine
        }
        Button {
            objectName: "revertButton"
            text: "Revert"
            enabled: editor.unsaved
            onClicked: editor.revert()
        }
        Button {
            objectName: "saveButton"
            text: "Save"
            highlighted: true
            enabled: editor.unsaved
            onClicked: editor.requestSave()
        }
    }

    JText {
        objectName: "builtInNote"
        Layout.fillWidth: true
        visible: editor.builtInMember
        wrapMode: Text.WordWrap
        text: "This tool belongs to a built-in toolset: saved changes last until the presets are reloaded or Vantor closes. To keep them, use \"Copy to…\" to make an editable copy."
        color: Theme.toneD2
    }

    JText {
        objectName: "errorText"
        Layout.fillWidth: true
        visible: editor.lastError.length > 0
        wrapMode: Text.WordWrap
        text: editor.lastError
        textFormat: Text.PlainText
        color: Theme.toneTangerine
    }

    JToolEditorIdentity {
        editor: editor
        Layout.fillWidth: true
    }
    JToolEditorHeights {
        editor: editor
        Layout.fillWidth: true
    }
    JToolEditorMotion {
        editor: editor
        Layout.fillWidth: true
    }
    JToolEditorRefill {
        editor: editor
        Layout.fillWidth: true
    }
    JToolMacroSetup {
        objectName: "macroSetup"
        editor: editor
        Layout.fillWidth: true
        visible: editor.mode === "tool" && editor.machine !== null && editor.machine.enablePalettes
    }

    JToolSaveDialog {
        id: saveDialog

        onConfirmed: skip => {
            if (skip && editor.settings)
                editor.settings.skipToolsetSaveConfirmation = true;
            editor.save();
        }
    }

    JToolLeaveDialog {
        id: leaveDialog

        onSaveChosen: action => {
            if (editor.save())
                action();
        }
    }
}
