import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The text formatting panel over a real session beside a real canvas: the
// mixed size, range formatting in an open text edit, pen and overflow.
TestCase {
    id: testCase

    name: "TextFormatting"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    property TemplateEditSession session: null

    JTemplateEditorCanvas {
        id: canvas
        x: 0
        y: 0
        width: 680
        height: 800
        support: App.templateEditorSupport
    }

    JTemplateTextFormatting {
        id: formatting
        x: 700
        y: 0
        width: 260
        session: testCase.session
        support: App.templateEditorSupport
        canvas: canvas
    }

    function init() {
        session = panelsFixture.open();
        canvas.session = session;
        panelsFixture.setToolsetPenColors(["#000000", "#d01c1c"]);
    }

    function cleanup() {
        canvas.endEditing();
        canvas.session = null;
        session = null;
        panelsFixture.close();
    }

    function child(name) {
        const found = findChild(formatting, name);
        verify(found, name);
        return found;
    }

    function sizeField() {
        return child("fontSizeSpin").textField;
    }

    function sizeOf(id) {
        return session.itemProperties(id).fontSizePt;
    }

    function choosePreset(pt) {
        const menu = child("spinBoxPresetMenu");
        const index = child("fontSizeSpin").presets.indexOf(pt);
        verify(index >= 0);
        menu.itemAt(index).triggered();
    }

    function test_mixedSizesShowVariousAndOneTypedSizeSetsBoth() {
        session.select("rv-tb-1");
        session.toggleSelected("rv-tb-2");
        compare(sizeField().text, "");
        compare(sizeField().placeholderText, "Various");
        verify(!child("spinBoxUp").enabled);
        verify(!child("spinBoxDown").enabled);

        // A step from the mixed state applies nothing.
        mouseClick(sizeField());
        keyClick(Qt.Key_Up);
        verify(!session.canUndo);
        compare(sizeField().text, "");

        keyClick("1");
        keyClick("4");
        keyClick(Qt.Key_Return);
        compare(sizeOf("rv-tb-1"), 14);
        compare(sizeOf("rv-tb-2"), 14);
        compare(sizeField().text, "14.0");
        verify(child("spinBoxUp").enabled);
        session.undo();
        compare(sizeOf("rv-tb-1"), 12);
        compare(sizeOf("rv-tb-2"), 18);
        verify(!session.canUndo, "one step for both");
        compare(sizeField().text, "");
    }

    function test_sizesStayWithinTheirRange_data() {
        return [
            { tag: "below", typed: "2", size: 4 },
            { tag: "above", typed: "200", size: 144 }
        ];
    }

    function test_sizesStayWithinTheirRange(data) {
        session.select("rv-tb-1");
        mouseClick(sizeField());
        sizeField().selectAll();
        for (let i = 0; i < data.typed.length; ++i)
            keyClick(data.typed[i]);
        keyClick(Qt.Key_Return);
        compare(sizeOf("rv-tb-1"), data.size);
    }

    function test_aPresetWhileEditingChangesOnlyTheSelectedRuns() {
        session.select("rv-tb-1");
        verify(canvas.beginEditingSelected());
        const edit = canvas.textEditor.textEdit;
        verify(session.setSizeForRange(0, 2, 18));
        edit.select(0, 4);
        compare(sizeField().text, "", "12 and 18 pt runs are mixed");
        compare(sizeField().placeholderText, "Various");

        edit.select(1, 3);
        choosePreset(24);
        compare(session.textFormatForRange(1, 3).fontSizePt, 24);
        compare(session.textFormatForRange(0, 1).fontSizePt, 18);
        compare(session.textFormatForRange(3, 5).fontSizePt, 12);
        compare(sizeField().text, "24.0");
        verify(canvas.editing);
    }

    function test_penAndOverflowWaitWhileEditing() {
        session.select("rv-tb-1");
        const pen = child("penCombo");
        const overflow = child("overflowCombo");
        verify(pen.enabled);
        verify(overflow.enabled);
        verify(canvas.beginEditingSelected());
        verify(!pen.enabled);
        verify(!overflow.enabled);
        verify(child("fontSizeSpin").enabled);
        canvas.endEditing();
        verify(pen.enabled);
        compare(pen.displayText, "#000000");
    }

    function test_penChoices() {
        const pen = child("penCombo");
        session.select("rv-tb-3");
        compare(pen.currentIndex, 1);
        compare(pen.displayText, "#d01c1c");

        pen.activated(0);
        compare(session.itemProperties("rv-tb-3").penColor, "#000000");
        compare(session.undoText, "Pen");

        // A pen outside the toolset shows its value; mixed shows nothing.
        verify(session.setPenColor("rv-tb-1", "#12ab34"));
        session.select("rv-tb-1");
        compare(pen.currentIndex, -1);
        compare(pen.displayText, "#12ab34");
        session.toggleSelected("rv-tb-3");
        compare(pen.displayText, "");

        panelsFixture.setToolsetPenColors([]);
        verify(!pen.enabled, "no toolset colours");
    }

    function test_overflowEntriesAreTheTextViewsWords() {
        const overflow = child("overflowCombo");
        compare(overflow.model, [TextOverflowOptions.labelFor(2), TextOverflowOptions.labelFor(0)]);
        compare(overflow.model[0], "Scale text down only");
        compare(overflow.model[1], "Do not scale text");
        session.select("rv-tb-1");
        compare(overflow.currentIndex, TemplateEditSession.OverflowShrink);
        overflow.activated(1);
        compare(session.itemProperties("rv-tb-1").overflow, TemplateEditSession.OverflowAllow);
        compare(overflow.currentIndex, 1);
    }

    function test_alignmentButtons() {
        session.select("rv-tb-1");
        const left = child("alignTextLeftButton");
        const right = child("alignTextRightButton");
        verify(left.checked);
        mouseClick(right);
        compare(session.itemProperties("rv-tb-1").alignment, TemplateEditSession.AlignRight);
        verify(right.checked);
        verify(!left.checked);
        session.toggleSelected("rv-tb-2");
        verify(!right.checked && !left.checked, "mixed alignment checks nothing");
    }

    function test_onlySvgObjectsSelectedDisablesTheTextControls() {
        session.select("rv-obj-1");
        verify(!child("templateFontCombo").enabled);
        verify(!child("fontSizeSpin").enabled);
        verify(!child("alignTextLeftButton").enabled);
        verify(!child("penCombo").enabled);
    }

    function test_choosingAFontKeepsTheFontsOwnName() {
        session.select("rv-tb-1");
        const combo = child("templateFontCombo");
        const entries = App.templateEditorSupport.fontEntries();
        let index = -1;
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].internalName === "EMSAllure")
                index = i;
        }
        verify(index >= 0);
        combo.activated(index);
        compare(session.itemProperties("rv-tb-1").fontFamily, "EMSAllure");
        compare(combo.displayText, entries[index].displayName);
    }
}
