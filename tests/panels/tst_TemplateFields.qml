import QtQuick
import QtTest
import RivvelVantorUi

// The merge fields panel and the Insert Field popover, driven by their object
// names over a stand-in session that keeps the insertions it is asked for.
TestCase {
    id: testCase

    name: "TemplateFields"
    when: windowShown
    visible: true
    width: 420
    height: 800

    readonly property var builtIns: [
        { section: "special", label: "Next row", token: "{{nextrow}}", insertable: true, reason: "" },
        { section: "special", label: "Signature", token: "{{sig}}", insertable: true, reason: "" },
        { section: "special", label: "Alternate signature", token: "{{sigalt}}", insertable: true, reason: "" },
        { section: "special", label: "Initials", token: "{{siginit}}", insertable: true, reason: "" }
    ]

    function csv(label, insertable) {
        return { section: "csv", label: label, token: "{{" + label + "}}", insertable: insertable,
                 reason: insertable ? "" : "Not usable." };
    }

    QtObject {
        id: session

        property var fieldEntries: []
        property string fieldsMessage: ""
        property var editTokens: []
        property string editingBoxId: "rv-tb-1"
        property var caretToken: ({})
        property var calls: []
        signal editingChanged

        function fieldTokenAt(cursorPos, anchorPos) {
            return caretToken;
        }
        function insertFieldToken(token, cursorPos, anchorPos, composing) {
            calls = calls.concat(["token " + token + " at " + cursorPos]);
            return 7;
        }
        function insertMergeField(column, prefix, suffix, cursorPos, anchorPos, composing) {
            calls = calls.concat(["field " + column + "|" + prefix + "|" + suffix]);
            return 9;
        }
    }

    TextEdit {
        id: edit

        text: "Hello wide world"
    }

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
        session: session
        canvas: canvas
    }

    function init() {
        session.fieldEntries = builtIns;
        session.fieldsMessage = "";
        session.caretToken = {};
        session.calls = [];
        canvas.editing = true;
        textEditor.composing = false;
        edit.cursorPosition = 0;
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
        session.fieldsMessage = "Data merge is off. Turn it on in the Text tab to list CSV columns here.";
        const message = findChild(panel, "fieldsMessage");
        compare(message.text, session.fieldsMessage);
        verify(message.visible);
        compare(findChild(panel, "fieldEntry_0").text, "Next row");
        compare(findChild(panel, "fieldEntry_3").text, "Initials");
        verify(!findChild(panel, "insertFieldButton").enabled, "no column to insert");

        waitForRendering(panel);
        mouseClick(findChild(panel, "fieldEntry_1"));
        compare(session.calls, ["token {{sig}} at 2"]);
        compare(edit.cursorPosition, 7);
        verify(!findChild(panel, "fieldEntry_1").activeFocus, "buttons never take the focus");

        canvas.editing = false;
        verify(!findChild(panel, "fieldEntry_1").enabled);
    }

    function test_searchChooseDecorateAndInsert() {
        session.fieldEntries = [csv("Name", true), csv("Surname", true), csv("City", true)].concat(builtIns);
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
        mouseClick(findChild(pop.contentItem, "insertFieldConfirm"));
        compare(session.calls, ["field Name|Dear |,"]);
        tryVerify(() => !pop.visible);
        compare(edit.cursorPosition, 9);
    }

    function test_aFieldOfAMissingColumnOpensInEditMode() {
        session.fieldEntries = [csv("Name", true)].concat(builtIns);
        session.caretToken = { kind: "column", column: "Nmae", prefix: "", suffix: "", rowOffset: 1, start: 0,
                               end: 11 };
        session.editTokens = [{ start: 0, end: 11 }];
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
        compare(session.calls, []);
        verify(edit.activeFocus);
    }

    function test_namesFromTheFileAreNeverMarkup() {
        const markup = "<img src=\"http://example.invalid/x.png\">";
        session.fieldEntries = [csv(markup, false)].concat(builtIns);
        session.fieldsMessage = "This CSV file couldn't be read: <b>gone</b>";
        compare(findChild(panel, "fieldsMessage").textFormat, Text.PlainText);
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
        compare(tip.text, "Not usable.");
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
