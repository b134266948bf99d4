import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The tool form against the real tool library: it follows the selected
// tool, edits only its working copy, bounds what is typed, lists the changes
// and asks before unsaved changes are left.
TestCase {
    id: testCase

    property var editor: null
    property var pen: null

    name: "ToolEditor"
    when: windowShown
    visible: true
    width: 700
    height: 900

    Component {
        id: editorComponent

        JToolEditor {
            width: 680
        }
    }

    // A main-list tool of the library, made once.
    function ownTool(name) {
        const model = App.toolLibrary.model;
        for (let i = 0; i < model.numTools(); ++i) {
            if (model.getTool(i).name === name)
                return model.getTool(i);
        }
        verify(App.toolLibrary.createNewTool(name));
        return model.getTool(model.numTools() - 1);
    }

    function init() {
        App.settings.unitsInMM = true;
        App.settings.enableAbsoluteZPositions = false;
        App.settings.alwaysDiscardToolChanges = false;
        App.settings.parkHeightSource = 0;
        App.versionManager.setSelectedMachine(1);
        App.toolLibrary.setSelectedToolID("");
        pen = ownTool("Editor Pen");
        pen.xyFeedrate = 3000;
        pen.penUpHeight = 1.5;
        pen.type = 0;
        editor = createTemporaryObject(editorComponent, testCase);
        verify(editor);
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        compare(editor.mode, "tool");
    }

    function cleanup() {
        if (editor && editor.leaveDialog.opened)
            editor.leaveDialog.finish("discard");
        App.settings.unitsInMM = true;
    }

    function field(property) {
        const found = findChild(editor, "field_" + property);
        verify(found, property);
        return found;
    }

    // Types into a numeric field as a user would and leaves it.
    function type(property, text) {
        const target = field(property);
        target.input.text = text;
        return target.commit();
    }

    function rowNamed(name) {
        return editor.changes.find(row => row.settingName === name);
    }

    function test_formEditsOnlyAWorkingCopy() {
        verify(editor.copy !== pen);
        verify(!editor.unsaved);
        verify(type("xyFeedrate", "4500"));
        compare(editor.copy.xyFeedrate, 4500);
        compare(pen.xyFeedrate, 3000);
        verify(editor.unsaved);
        const row = rowNamed("XY Feedrate");
        verify(row);
        compare(row.originalValue, "3000 mm/min");
        compare(row.newValue, "4500 mm/min");

        editor.revert();
        verify(!editor.unsaved);
        compare(editor.copy.xyFeedrate, 3000);
        compare(field("xyFeedrate").input.text, "3000");
    }

    // The confirmation lists the rows without the name, which it shows above.
    function test_saveConfirmsThenWritesTheTool() {
        const name = findChild(findChild(editor, "text_name"), "input");
        name.text = "Editor Pen Two";
        name.editingFinished();
        verify(type("zFeedrate", "1200"));
        verify(rowNamed("Tool Name"));
        editor.requestSave();
        tryVerify(() => editor.saveDialog.opened);
        compare(editor.saveDialog.subject, "Editor Pen Two");
        compare(editor.saveDialog.rows.map(row => row.settingName), ["Z Feedrate"]);
        verify(!findChild(editor.saveDialog, "skipConfirmation").visible);
        editor.saveDialog.accept();
        compare(pen.zFeedrate, 1200);
        compare(pen.name, "Editor Pen Two");
        verify(!editor.unsaved);
        verify(editor.copy !== pen);
        pen.name = "Editor Pen";
    }

    // What the machine can't do is not written; its bound is.
    function test_boundsOfTheMachine_data() {
        const limits = [Math.min(App.plotterConfig.motionAxis1SpeedMax, App.plotterConfig.motionAxis2SpeedMax),
            App.plotterConfig.zSpeedMax, Math.min(App.plotterConfig.motionAxis1AccelMax, App.plotterConfig.motionAxis2AccelMax)];
        return [
            {"tag": "xy feed", "property": "xyFeedrate", "limit": limits[0]},
            {"tag": "z feed", "property": "zFeedrate", "limit": limits[1]},
            {"tag": "xy acceleration", "property": "xAccel", "limit": limits[2], "also": "yAccel"}
        ];
    }

    function test_boundsOfTheMachine(data) {
        const before = editor.copy[data.property];
        verify(!type(data.property, "" + (data.limit + 1)));
        compare(editor.copy[data.property], before);
        verify(field(data.property).refused);
        verify(type(data.property, "" + data.limit));
        compare(editor.copy[data.property], data.limit);
        if (data.also)
            compare(editor.copy[data.also], data.limit);
    }

    function test_heightsAndTouchdownStayInTheirRange() {
        const copy = editor.copy;
        const top = copy.displayFieldMax("displayPenUpHeight");
        verify(!type("displayPenUpHeight", "" + (top + 1)));
        compare(copy.penUpHeight, 1.5);
        verify(!type("displayPenUpHeight", "-1"));
        compare(copy.penUpHeight, 1.5);
        compare(findChild(field("displayPenUpHeight"), "range").text.indexOf("Not written"), 0);
        verify(type("displayPenUpHeight", "2"));
        compare(copy.penUpHeight, 2);

        App.settings.enableAdvancedMode = true;
        const fastest = copy.displayFieldMax("touchdownSpeed");
        verify(!type("touchdownSpeed", "" + (fastest + 10)));
        verify(type("touchdownSpeed", "" + fastest));
        compare(copy.touchdownSpeed, fastest);
        App.settings.enableAdvancedMode = false;
    }

    // Inches: 1.5 mm shows 0.059 in, and 0.0787 in is written as millimetres.
    function test_inchesShowAndWriteMillimetres() {
        App.settings.unitsInMM = false;
        compare(field("displayPenUpHeight").input.text, "0.059");
        compare(findChild(field("xyFeedrate"), "unit").text, "in/min");
        compare(findChild(field("xAccel"), "unit").text, "in/s²");
        verify(type("displayPenUpHeight", "0.0787"));
        fuzzyCompare(editor.copy.penUpHeight, 1.99898, 0.0001);
        const row = rowNamed("Pen Up/Park Height");
        verify(row, JSON.stringify(editor.changes));
        compare(row.originalValue, "0.059 in");
        compare(row.newValue, "0.079 in");
        // Leaving a field with the text it shows writes nothing back.
        editor.revert();
        field("xyFeedrate").commit();
        compare(editor.copy.xyFeedrate, 3000);
        // Below the shown precision: no change.
        editor.writeValue("displayPenUpHeight", 1.5004);
        verify(!editor.unsaved);
    }

    // Each machine names the heights its own way and shows only those it
    // uses; a changed height's row carries the same name.
    function test_heightLabels_data() {
        const hidden = "";
        return [
            {"tag": "Canvero pen", "machine": 2, "type": 0,
                "labels": ["Pen Up/Park Height", "Draw Depth", "Setup Block Height", "Z Offset", hidden, hidden]},
            {"tag": "Canvero brush", "machine": 2, "type": 4,
                "labels": ["Pen Up/Park", hidden, "Setup Tool Height", "Painting height", "Water dip offset",
                    "Paint dip offset"]},
            {"tag": "Scriveno pen", "machine": 8, "type": 0,
                "labels": ["Pen Up/Park Height", "Pressure Depth", hidden, hidden, hidden, hidden]},
            {"tag": "Scriveno brush", "machine": 8, "type": 4,
                "labels": ["Pen Up/Park Height", "Pressure Depth", hidden, hidden, hidden, hidden]},
            {"tag": "Aquellon pen", "machine": 11, "type": 0,
                "labels": ["Travel/Park Height", hidden, hidden, hidden, "Water dip offset", "Paint dip offset"]},
            {"tag": "Aquellon brush", "machine": 11, "type": 4,
                "labels": ["Travel/Park Height", hidden, hidden, hidden, "Water dip offset", "Paint dip offset"]}
        ];
    }

    function test_heightLabels(data) {
        App.versionManager.setSelectedMachine(data.machine);
        App.settings.parkHeightSource = 0;
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        editor.writeValue("type", data.type);
        const properties = ["displayPenUpHeight", "displayPenDownHeight", "displaySetupHeight", "zOffset",
            "displayWaterHeight", "displayPaintHeight"];
        const shown = properties.map(p => field(p).visible ? findChild(field(p), "label").text : "");
        compare(shown, data.labels);
        compare(findChild(editor, "enableAbsoluteZPositions").visible, data.machine !== 8);
        verify(type("displayPenUpHeight", "1"));
        verify(rowNamed(data.labels[0]), JSON.stringify(editor.changes));
        editor.revert();
    }

    function test_axisLabels_data() {
        return [
            {"tag": "Ovoline", "machine": 4, "feed": "AB Feedrate", "accel": "A/B Acceleration"},
            {"tag": "Flaskette", "machine": 5, "feed": "AX Feedrate", "accel": "A/X Acceleration"},
            {"tag": "Canvero", "machine": 1, "feed": "XY Feedrate", "accel": "X/Y Acceleration"}
        ];
    }

    function test_axisLabels(data) {
        App.versionManager.setSelectedMachine(data.machine);
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        compare(findChild(field("xyFeedrate"), "label").text, data.feed);
        compare(findChild(field("xAccel"), "label").text, data.accel);
        verify(type("xyFeedrate", "1000"));
        verify(rowNamed(data.feed));
    }

    // Leaving with unsaved changes asks; Cancel keeps the tool and its edits.
    function test_leavingUnsavedChangesAsks() {
        const other = ownTool("Editor Pencil");
        verify(type("xyFeedrate", "4100"));
        App.toolLibrary.setSelectedToolID(other.uniqueID);
        tryVerify(() => editor.leaveDialog.opened);
        editor.leaveDialog.finish("cancel");
        compare(App.toolLibrary.selectedToolID, pen.uniqueID);
        compare(editor.tool, pen);
        compare(editor.copy.xyFeedrate, 4100);

        App.toolLibrary.setSelectedToolID(other.uniqueID);
        tryVerify(() => editor.leaveDialog.opened);
        editor.leaveDialog.finish("discard");
        compare(editor.tool, other);
        compare(pen.xyFeedrate, 3000);

        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        verify(type("xyFeedrate", "4200"));
        App.toolLibrary.setSelectedToolID(other.uniqueID);
        tryVerify(() => editor.leaveDialog.opened);
        editor.leaveDialog.finish("save");
        compare(pen.xyFeedrate, 4200);
        compare(editor.tool, other);
    }

    function test_alwaysDiscardLeavesWithoutAsking() {
        App.settings.alwaysDiscardToolChanges = true;
        verify(type("xyFeedrate", "4300"));
        App.toolLibrary.setSelectedToolID("");
        verify(!editor.leaveDialog.opened);
        compare(editor.mode, "");
        compare(editor.copy, null);
        compare(pen.xyFeedrate, 3000);
    }

    // Macro texts are edited as stored: saving another change keeps the
    // placeholders, while the expanded text shows the numbers.
    function test_macroTextsKeepTheirPlaceholders() {
        pen.refillAction = "G1 Z{zRefill} F{zFeedrate}";
        App.toolLibrary.setSelectedToolID("");
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        const macro = findChild(editor, "macro_refillAction");
        compare(findChild(macro, "stored").text, "G1 Z{zRefill} F{zFeedrate}");
        compare(findChild(macro, "expanded").text.indexOf("{"), -1);
        verify(type("zFeedrate", "900"));
        verify(editor.save());
        compare(pen.storedRefillAction(), "G1 Z{zRefill} F{zFeedrate}");
        verify(findChild(macro, "expanded").text.indexOf("F900") > 0);
    }

    // A built-in toolset's tool says its saved edits last for the run only.
    function test_builtInMemberIsFlagged() {
        verify(!findChild(editor, "builtInNote").visible);
        const builtIn = App.toolLibrary.defaultGroupingModel.getGroupingAt(0).toolModel.getTool(0);
        App.toolLibrary.setSelectedToolID(builtIn.uniqueID);
        compare(editor.tool, builtIn);
        verify(findChild(editor, "builtInNote").visible);
    }

    // The colour row carries both colours for its swatches.
    function test_colorRow() {
        pen.color.a = 255;
        pen.color.b = 0;
        pen.color.c = 0;
        pen.color.alpha = 255;
        App.toolLibrary.setSelectedToolID("");
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        editor.applyColor(Qt.rgba(0, 0, 1, 1));
        const row = rowNamed("Color");
        verify(row);
        compare([row.originalValue, row.newValue], ["#ff0000ff", "#0000ffff"]);
        compare([row.newColorR, row.newColorG, row.newColorB, row.newColorA], [0, 0, 255, 255]);
        compare(pen.color.c, 0);
    }

    // The wells of the selected palette: a click offers the actions, the
    // lists edit their order, and the summary tells the result.
    function test_macroSetupEditsTheWellLists() {
        const palette = App.toolLibrary.defaultPalettesModel.getPaletteAt(1);
        App.toolLibrary.setSelectedPaletteID("" + palette.uuid());
        const setup = findChild(editor, "macroSetup");
        verify(setup.visible);
        const uuid = "" + palette.uuid();
        setup.clickedLocation = 2;
        findChild(setup.wellMenu.contentItem, "useForRefill").triggered();
        setup.clickedLocation = 4;
        findChild(setup.wellMenu.contentItem, "useForRefill").triggered();
        compare(Array.from(editor.copy.getPaletteRefillLocations(uuid), Number), [2, 4]);
        verify(editor.copy.enableMacros);

        const list = findChild(setup, "locations_Refill");
        findChild(list, "newNumber").value = 1;
        findChild(list, "add").clicked();
        compare(Array.from(editor.copy.getPaletteRefillLocations(uuid), Number), [2, 4, 1]);
        tryVerify(() => findChild(list, "up") !== null);
        setup.listOperation("movePalette%1Location", "Refill", [2, 0]);
        compare(Array.from(editor.copy.getPaletteRefillLocations(uuid), Number), [1, 2, 4]);
        setup.clearLocation(2);
        compare(Array.from(editor.copy.getPaletteRefillLocations(uuid), Number), [1, 4]);
        verify(rowNamed("Refill Location (" + palette.name + ")"), JSON.stringify(editor.changes));
        verify(findChild(setup, "narrative").text.indexOf("Hold position") === 0
               || findChild(setup, "narrative").text.indexOf("Do not hold") === 0);
        compare(pen.getPaletteRefillLocations(uuid).length, 0);
        App.toolLibrary.setSelectedPaletteID("");
    }

    // --- toolset mode ---

    // A user toolset of three pens that differ in width, maker and hold.
    function threePens(name) {
        let set = App.toolLibrary.getGroupingByName(name);
        if (set)
            return set;
        verify(App.toolLibrary.createNewGrouping(name));
        set = App.toolLibrary.getGroupingByName(name);
        for (let i = 0; i < 3; ++i) {
            const tool = ownTool(name + " Pen " + i);
            tool.toolWidth = i + 1;
            tool.manufacturer = "Maker " + i;
            tool.holdOnToolchange = i === 1;
            tool.penUpHeight = 5;
            verify(App.toolLibrary.copyToolToGrouping(tool, set));
        }
        return set;
    }

    function member(set, i) {
        return set.toolModel.getTool(i);
    }

    // What the tools differ in reads "Various" and gives no row until set;
    // a setting typed over it reaches every tool, the rest stay each tool's own.
    function test_toolsetModeShowsAndKeepsVarious() {
        const set = threePens("Editor Various Set");
        editor.openToolset(set);
        compare(editor.mode, "toolset");
        verify(!findChild(editor, "text_name").visible);
        compare(findChild(editor, "toolsetName").text, "Editor Various Set");
        const width = field("toolWidth").input;
        compare(width.text, "");
        compare(width.placeholderText, "Various");
        compare(findChild(findChild(editor, "text_manufacturer"), "input").placeholderText, "Various");
        const hold = findChild(editor, "switch_holdOnToolchange");
        compare(hold.checkState, Qt.PartiallyChecked);
        verify(!editor.unsaved);

        verify(type("displayPenUpHeight", "4"));
        verify(rowNamed("Pen Up/Park Height"));
        verify(!rowNamed("Tool Width"));
        verify(!rowNamed("Manufacturer"));
        hold.toggle();
        hold.clicked();
        compare(hold.checkState, Qt.Checked);
        compare(rowNamed("Hold Position on Tool Change").originalValue, "Various");

        App.settings.skipToolsetSaveConfirmation = false;
        editor.requestSave();
        tryVerify(() => editor.saveDialog.opened);
        const skip = findChild(editor.saveDialog, "skipConfirmation");
        verify(skip.visible);
        skip.checked = true;
        editor.saveDialog.accept();
        verify(App.settings.skipToolsetSaveConfirmation);
        App.settings.skipToolsetSaveConfirmation = false;
        verify(!editor.unsaved, editor.lastError);
        for (let i = 0; i < 3; ++i) {
            compare(member(set, i).penUpHeight, 4);
            verify(member(set, i).holdOnToolchange);
            compare(member(set, i).toolWidth, i + 1);
            compare(member(set, i).manufacturer, "Maker " + i);
        }
    }

    // A name another toolset has is refused; a free one is saved.
    function test_toolsetNameIsChecked() {
        const set = threePens("Editor Named Set");
        threePens("Editor Other Set");
        editor.openToolset(set);
        findChild(editor, "toolsetName").text = "Editor Other Set";
        findChild(editor, "toolsetName").textEdited();
        verify(editor.unsaved);
        verify(findChild(editor, "toolsetNameTaken").visible);
        editor.requestSave();
        verify(!editor.saveDialog.opened);
        verify(editor.lastError.indexOf("already exists") > 0);
        compare(set.name, "Editor Named Set");

        editor.toolsetName = "Editor Named Set Two";
        App.settings.skipToolsetSaveConfirmation = true;
        editor.requestSave();
        App.settings.skipToolsetSaveConfirmation = false;
        compare(set.name, "Editor Named Set Two");
        verify(!editor.unsaved);
        set.setName("Editor Named Set");
    }

    // Picking a tool while a toolset is edited asks first as well.
    function test_leavingToolsetModeAsks() {
        const set = threePens("Editor Leave Set");
        App.toolLibrary.setSelectedToolID("");
        editor.openToolset(set);
        verify(type("zFeedrate", "800"));
        App.toolLibrary.setSelectedToolID(pen.uniqueID);
        tryVerify(() => editor.leaveDialog.opened);
        editor.leaveDialog.finish("cancel");
        compare(editor.mode, "toolset");
        compare(editor.copy.zFeedrate, 800);
        compare(App.toolLibrary.selectedToolID, "");
    }
}
