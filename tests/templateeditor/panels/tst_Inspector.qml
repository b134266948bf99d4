import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The inspector over a real session beside a real canvas: its model's
// readings and writes, the size fields' Escape, rotate and delete around an
// open text edit, the headings and the remembered "Align to" choice.
TestCase {
    id: testCase

    name: "Inspector"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    property TemplateEditSession session: null
    // Escapes that got past the panel to the window.
    property int escapesReachingWindow: 0

    Item {
        id: windowRoot
        anchors.fill: parent
        focus: true

        // The window's Escape ladder, as a window-wide shortcut.
        Shortcut {
            sequence: "Escape"
            onActivated: testCase.escapesReachingWindow += 1
        }

        JTemplateEditorCanvas {
            id: canvas
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: inspector.left
            support: App.templateEditorSupport
        }

        JTemplateEditorInspector {
            id: inspector
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            session: testCase.session
            support: App.templateEditorSupport
            canvas: canvas
            unitsMm: true
        }
    }

    SignalSpy {
        id: changedSpy
        target: inspector.model
        signalName: "changed"
    }

    function open() {
        session = panelsFixture.open();
        canvas.session = session;
    }

    function init() {
        App.templateEditorSupport.alignReference = TemplateEditSession.AlignToSelection;
        escapesReachingWindow = 0;
        open();
    }

    function cleanup() {
        canvas.endEditing();
        canvas.session = null;
        session = null;
        panelsFixture.close();
    }

    function child(name) {
        const found = findChild(inspector, name);
        verify(found, name);
        return found;
    }

    function field(property) {
        return child(property + "Field");
    }

    function typeInto(sizeField, text) {
        const input = sizeField.textField;
        // The fields are laid out once the selection shows them.
        waitForRendering(inspector);
        mouseClick(input);
        verify(input.activeFocus);
        input.selectAll();
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function test_fieldIsVariousOnlyBeyondTheTolerance() {
        session.select("rv-tb-1");
        session.toggleSelected("rv-tb-3");
        verify(!inspector.model.isFieldVarious("xMm"));
        compare(field("xMm").textField.text, "20.00");

        verify(session.moveItem("rv-tb-3", 22, 70));
        verify(inspector.model.isFieldVarious("xMm"));
        compare(field("xMm").textField.text, "");
        compare(field("xMm").textField.placeholderText, "Various");
        verify(!inspector.model.isFieldVarious("pageWidthMm"));

        session.clearSelection();
        verify(inspector.model.isFieldVarious("wMm"));
    }

    function test_writingASideResizesEverySelectedItemInOneStep() {
        session.select("rv-tb-1");
        session.toggleSelected("rv-tb-2");
        session.toggleSelected("rv-tb-3");
        typeInto(field("wMm"), "30");
        keyClick(Qt.Key_Return);
        for (const id of ["rv-tb-1", "rv-tb-2", "rv-tb-3"])
            compare(session.itemRectMm(id).width, 30, id);
        compare(session.undoText, "Resize");
        session.undo();
        compare(session.itemRectMm("rv-tb-3").width, 60);
        verify(!session.canUndo, "one step for all three");
    }

    // The session refuses a zero width; the field shows its value again.
    function test_aRefusedValueIsShownAsTheSessionHasIt() {
        session.select("rv-tb-1");
        changedSpy.clear();
        typeInto(field("wMm"), "0");
        keyClick(Qt.Key_Return);
        verify(changedSpy.count >= 1);
        verify(!session.canUndo);
        compare(field("wMm").textField.text, "50.00");
    }

    function test_theModelFollowsItsSessionOnce() {
        const model = createTemporaryQmlObject(
            "import RivvelVantor; TemplateInspectorModel {}", testCase);
        const sessionSpy = createTemporaryQmlObject(
            "import QtTest; SignalSpy { signalName: \"sessionChanged\" }", testCase);
        const changeSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"changed\" }", testCase);
        sessionSpy.target = model;
        changeSpy.target = model;
        model.session = session;
        compare(sessionSpy.count, 1);
        model.session = session;
        compare(sessionSpy.count, 1);
        compare(changeSpy.count, 1);

        model.session = null;
        compare(sessionSpy.count, 2);
        compare(changeSpy.count, 2);
        verify(!model.hasSelection);
    }

    function test_escapeRestoresATypedSizeThenGoesOn() {
        session.select("rv-tb-1");
        const x = field("xMm");
        typeInto(x, "77");
        compare(x.textField.text, "77");

        keyClick(Qt.Key_Escape);
        compare(x.textField.text, "20.00");
        verify(x.textField.activeFocus, "the field keeps the focus");
        compare(escapesReachingWindow, 0);
        verify(!session.canUndo, "nothing was written");

        keyClick(Qt.Key_Escape);
        compare(escapesReachingWindow, 1);
        compare(session.itemRectMm("rv-tb-1").x, 20);
    }

    function test_headings_data() {
        return [
            { tag: "text box", ids: ["rv-tb-1"], heading: "Text box" },
            { tag: "svg object", ids: ["rv-obj-1"], heading: "SVG object" },
            { tag: "several", ids: ["rv-tb-1", "rv-obj-1", "rv-tb-2"], heading: "3 items selected" }
        ];
    }

    function test_headings(data) {
        verify(child("emptySelectionHint").visible);
        verify(!child("selectionSettings").visible);
        for (const id of data.ids)
            session.toggleSelected(id);
        verify(!child("emptySelectionHint").visible);
        verify(child("selectionSettings").visible);
        compare(child("selectionHeading").text, data.heading);
        compare(child("textFormattingSection").visible, data.ids.indexOf("rv-tb-1") >= 0);
    }

    function test_rotateTooltipsAndTheRotation() {
        session.select("rv-tb-1");
        const right = child("rotateRightButton");
        const left = child("rotateLeftButton");
        compare(right.tooltipText, "Rotate right (now 0°)");
        mouseClick(right);
        compare(session.itemProperties("rv-tb-1").quarterTurns, 1);
        compare(right.tooltipText, "Rotate right (now 90°)");
        compare(right.Accessible.name, "Rotate right (now 90°)");
        mouseClick(left);
        mouseClick(left);
        compare(left.tooltipText, "Rotate left (now 270°)");

        session.toggleSelected("rv-tb-2");
        compare(right.tooltipText, "Rotate right");
        compare(left.tooltipText, "Rotate left");
    }

    function test_rotatingABoxInEditEndsTheEditAndReopensIt() {
        session.select("rv-tb-1");
        verify(canvas.beginEditingSelected());
        keyClick("X");
        mouseClick(child("rotateRightButton"));
        compare(session.editingBoxId, "rv-tb-1");
        compare(session.itemProperties("rv-tb-1").quarterTurns, 1);
        compare(session.undoText, "Rotate");
        canvas.endEditing();
        session.undo();
        compare(session.undoText, "Edit Text", "the typing was its own step");
    }

    function test_deleteEndsTheEditFirst() {
        session.select("rv-tb-1");
        verify(canvas.beginEditingSelected());
        mouseClick(child("deleteButton"));
        compare(session.editingBoxId, "");
        verify(session.itemIds.indexOf("rv-tb-1") < 0);
        verify(child("deleteButton").focusPolicy === Qt.NoFocus);
        compare(child("deleteToolTip").text, "Delete (Backspace)");
    }

    function test_alignButtonsFollowTheSession() {
        session.select("rv-tb-1");
        const left = child("alignLeftButton");
        verify(!left.enabled, "one item aligns only to margins or page");
        verify(!child("distributeHButton").enabled);
        session.toggleSelected("rv-tb-2");
        verify(left.enabled);
        mouseClick(left);
        compare(session.undoText, "Align");
        compare(session.itemRectMm("rv-tb-2").x, 20);
        compare(left.iconSource, "qrc:/qml/images/align_horizontal_left.svg");
        compare(left.tooltipText, "Align left edges");
    }

    function test_alignToLastsAcrossSessions() {
        const combo = child("alignToCombo");
        session.select("rv-tb-1");
        combo.activated(2);
        compare(App.templateEditorSupport.alignReference, TemplateEditSession.AlignToPage);
        compare(session.alignReference, TemplateEditSession.AlignToPage);
        verify(child("alignLeftButton").enabled, "one item aligns to the page");

        testCase.session = null;
        panelsFixture.close();
        open();
        compare(session.alignReference, TemplateEditSession.AlignToPage);
        compare(combo.currentIndex, 2);
    }

    function test_theIconsAreInTheResources() {
        for (const source of ["qrc:/qml/images/align_horizontal_left.svg", "qrc:/qml/images/vertical_distribute.svg",
                              "qrc:/images/rotate_cw.svg", "qrc:/images/rotate_ccw.svg"]) {
            const image = createTemporaryQmlObject(
                "import QtQuick; Image { source: \"" + source + "\" }", testCase);
            tryCompare(image, "status", Image.Ready);
        }
    }

    function test_theActionsEmitTheirSignals() {
        const spies = {};
        for (const name of ["exportRequested", "cancelRequested", "applyRequested"])
            spies[name] = createTemporaryQmlObject("import QtTest; SignalSpy {}", testCase);
        spies.exportRequested.target = inspector;
        spies.exportRequested.signalName = "exportRequested";
        spies.cancelRequested.target = inspector;
        spies.cancelRequested.signalName = "cancelRequested";
        spies.applyRequested.target = inspector;
        spies.applyRequested.signalName = "applyRequested";
        mouseClick(child("exportButton"));
        mouseClick(child("cancelButton"));
        mouseClick(child("applyButton"));
        compare(spies.exportRequested.count, 1);
        compare(spies.cancelRequested.count, 1);
        compare(spies.applyRequested.count, 1);
        verify(inspector.pinnedHeight > 32);
    }
}
