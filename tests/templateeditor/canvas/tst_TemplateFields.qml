import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The merge fields panel and the Insert Field popover, driven by their object
// names over a real edit session typing into box rv-tb-1 ("Hello") through a
// TextEdit, its document side reporting the merge file's columns.
TestCase {
    id: testCase

    property TemplateEditSession session: null

    name: "TemplateFields"
    when: windowShown
    visible: true
    width: 420
    height: 800

    readonly property var builtIns: ["Next row", "Signature", "Alternate signature", "Initials"]

    TextEdit {
        id: edit
    }

    // The canvas's side of the text edit: the caret the panel inserts at.
    QtObject {
        id: textEditor

        property int cursorPosition: 2
        property int anchorPosition: 2
        property bool composing: false
        property var textEdit: edit
    }

    QtObject {
        id: canvas

        property bool editing: true
        property var textEditor: textEditor
    }

    JTemplateFieldsPanel {
        id: panel

        width: 300
        session: testCase.session
        canvas: canvas
    }

    function init() {
        session = canvasFixture.open(false);
        canvasFixture.setColumns([], true, "");
        verify(session.beginTextEdit("rv-tb-1", edit.textDocument, 1.0));
        compare(text(), "Hello");
        canvas.editing = true;
        textEditor.cursorPosition = 2;
        textEditor.anchorPosition = 2;
        textEditor.composing = false;
        edit.cursorPosition = 0;
    }

    function cleanup() {
        const pop = popover();
        if (pop.visible)
            pop.close();
        session.endTextEdit();
        canvasFixture.close();
    }

    function text() {
        return edit.getText(0, edit.length);
    }

    function labels() {
        return session.fieldEntries.map(entry => entry.label);
    }

    function popover() {
        return findChild(panel, "insertFieldPopover");
    }

    function texts(item, out) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.textFormat !== undefined && child.text !== undefined)
                out.push(child);
            texts(child, out);
        }
        return out;
    }

    function test_mergeOffListsOnlyTheBuiltInFields() {
        canvasFixture.setColumns([{name: "Name"}], false, "");
        const message = findChild(panel, "fieldsMessage");
        compare(message.text, "Data merge is off. Turn it on in the Text tab to list CSV columns here.");
        verify(message.visible);
        compare(labels(), builtIns);
        compare(findChild(panel, "fieldEntry_0").text, "Next row");
        compare(findChild(panel, "fieldEntry_3").text, "Initials");
        verify(!findChild(panel, "insertFieldButton").enabled, "no column to insert");

        waitForRendering(panel);
        mouseClick(findChild(panel, "fieldEntry_1"));
        compare(text(), "He{{sig}}llo");
        compare(edit.cursorPosition, 9);
        verify(!findChild(panel, "fieldEntry_1").activeFocus, "buttons never take the focus");

        canvas.editing = false;
        verify(!findChild(panel, "fieldEntry_1").enabled);
    }

    function test_searchChooseDecorateAndInsert() {
        canvasFixture.setColumns([{name: "Name"}, {name: "Surname"}, {name: "City"}], true, "");
        compare(labels(), ["Name", "Surname", "City"].concat(builtIns));
        const button = findChild(panel, "insertFieldButton");
        verify(button.enabled);
        compare(button.text, "Insert Field…");
        mouseClick(button);
        const pop = popover();
        tryVerify(() => pop.opened);
        compare(findChild(pop.contentItem, "insertFieldTitle").text, "Insert Field");
        compare(findChild(pop.contentItem, "fieldSectionHeader").text, "THIS MERGE FILE (3)");

        findChild(pop.contentItem, "fieldSearch").text = "ame";
        compare(pop.rows.map(row => row.column), ["Name", "Surname"]);
        verify(!findChild(pop.contentItem, "insertFieldConfirm").enabled, "nothing chosen yet");
        waitForRendering(pop.contentItem);
        mouseClick(findChild(pop.contentItem, "fieldRow_Name"));
        compare(findChild(pop.contentItem, "tokenPreview").text, "{{Name}}");

        mouseClick(findChild(pop.contentItem, "onlyIfHasData"));
        findChild(pop.contentItem, "beforeField").text = "Dear ";
        findChild(pop.contentItem, "afterField").text = ",";
        compare(findChild(pop.contentItem, "tokenPreview").text, "{{[[Dear ]]Name[[,]]}}");

        textEditor.composing = true;
        verify(!findChild(pop.contentItem, "insertFieldConfirm").enabled, "composing");
        textEditor.composing = false;
        compare(text(), "Hello", "nothing is inserted while composing");
        mouseClick(findChild(pop.contentItem, "insertFieldConfirm"));
        compare(text(), "He{{[[Dear ]]Name[[,]]}}llo");
        tryVerify(() => !pop.visible);
        compare(edit.cursorPosition, 2 + "{{[[Dear ]]Name[[,]]}}".length);
    }

    function test_aFieldOfAMissingColumnOpensInEditMode() {
        canvasFixture.setColumns([{name: "Name"}], true, "");
        edit.remove(0, edit.length);
        edit.insert(0, "{{Nmae++1}}");
        compare(session.editTokens.length, 1);
        const button = findChild(panel, "insertFieldButton");
        compare(button.text, "Edit Field…");
        mouseClick(button);
        const pop = popover();
        tryVerify(() => pop.opened);
        compare(findChild(pop.contentItem, "insertFieldTitle").text, "Edit Field");
        waitForRendering(pop.contentItem);
        verify(findChild(pop.contentItem, "notInCsvRow"));
        compare(findChild(pop.contentItem, "tokenPreview").text, "{{Nmae++1}}");
        const confirm = findChild(pop.contentItem, "insertFieldConfirm");
        compare(confirm.text, "Replace");
        verify(confirm.enabled);

        // A search that hides the row disables Replace until it shows again.
        const search = findChild(pop.contentItem, "fieldSearch");
        search.text = "zzz";
        verify(!confirm.enabled);
        search.text = "";
        verify(confirm.enabled);

        // Escape closes without inserting and hands the keys back to the text.
        search.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        tryVerify(() => !pop.visible);
        compare(text(), "{{Nmae++1}}");
        verify(edit.activeFocus);
    }

    // The columns are never markup, nor is what the file's error says.
    function test_namesFromTheFileAreNeverMarkup() {
        canvasFixture.setColumns([], true, "<b>gone</b>");
        compare(findChild(panel, "fieldsMessage").text, "This CSV file couldn't be read: <b>gone</b>");
        compare(findChild(panel, "fieldsMessage").textFormat, Text.PlainText);

        const markup = "<img src=\"http://example.invalid/x.png\">";
        canvasFixture.setColumns([{name: markup, issue: 4}], true, "");
        const reason = session.fieldEntries[0].reason;
        verify(reason.length > 0);
        mouseClick(findChild(panel, "insertFieldButton"));
        const pop = popover();
        tryVerify(() => pop.opened);
        waitForRendering(pop.contentItem);
        const shown = texts(pop.contentItem, []).filter(item => item.text === markup);
        verify(shown.length > 0);
        for (const item of shown)
            compare(item.textFormat, Text.PlainText);
        compare(findChild(pop.contentItem, "tokenPreview").textFormat, Text.PlainText);
        const row = findChild(pop.contentItem, "fieldRow_" + markup);
        const tip = Array.from(row.data).find(object => object.objectName === "fieldRowTip");
        compare(tip.text, reason);
        compare(tip.contentItem.textFormat, Text.PlainText);
        pop.close();
    }

    Component {
        id: badgeComponent

        JTemplateWarningBadge {
            tooltipText: "Overflows"
        }
    }

    function test_warningBadgeIsAPathNotAGlyph() {
        const badge = createTemporaryObject(badgeComponent, testCase);
        compare(badge.width, 18);
        compare(badge.height, 18);
        compare(texts(badge, []).length, 0);
        verify(badge.essential);
    }
}
