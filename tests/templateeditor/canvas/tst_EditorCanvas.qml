import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The editor canvas over a real session: pointer gestures, handles, keys,
// wheel, the text-box tool and an in-place edit typed through the overlay.
TestCase {
    id: testCase

    name: "EditorCanvas"
    when: windowShown
    visible: true
    width: 900
    height: 700

    property TemplateEditSession session: null

    JTemplateEditorCanvas {
        id: canvas

        anchors.fill: parent
        support: App.templateEditorSupport
    }

    Component {
        id: secondCanvas

        JTemplateEditorCanvas {
            width: 600
            height: 500
        }
    }

    SignalSpy {
        id: toolFinishedSpy

        target: canvas
        signalName: "toolFinished"
    }

    function pageArea() {
        return findChild(canvas, "pageArea");
    }

    function open(withBackground) {
        session = canvasFixture.open(withBackground);
        canvas.session = session;
    }

    function init() {
        open(false);
        toolFinishedSpy.clear();
    }

    function cleanup() {
        canvas.tool = 0;
        canvas.session = null;
        canvasFixture.close();
        session = null;
    }

    // The view point of a page point in millimetres.
    function at(xMm, yMm) {
        return canvas.view.mmToView(xMm, yMm);
    }

    function centreOf(id) {
        const r = session.itemRectMm(id);
        return at(r.x + r.width / 2, r.y + r.height / 2);
    }

    function drag(from, dx, dy, modifiers) {
        const area = pageArea();
        mousePress(area, from.x, from.y, Qt.LeftButton, modifiers || Qt.NoModifier);
        mouseMove(area, from.x + dx / 2, from.y + dy / 2, -1, Qt.LeftButton);
        mouseMove(area, from.x + dx, from.y + dy, -1, Qt.LeftButton);
        mouseRelease(area, from.x + dx, from.y + dy, Qt.LeftButton, modifiers || Qt.NoModifier);
    }

    function test_pressAndReleaseMoveOnlyBeyondTheSlop_data() {
        return [
            { tag: "2 px is a click", dx: 2, moved: false },
            { tag: "4 px moves", dx: 4, moved: true }
        ];
    }

    function test_pressAndReleaseMoveOnlyBeyondTheSlop(data) {
        const start = session.itemRectMm("rv-tb-1");
        drag(centreOf("rv-tb-1"), data.dx, 0);
        compare(session.selectedIds, ["rv-tb-1"]);
        const now = session.itemRectMm("rv-tb-1");
        if (!data.moved) {
            compare(now, start);
            verify(!session.canUndo);
            return;
        }
        fuzzyCompare(now.x - start.x, data.dx / canvas.view.pxPerMm, 1e-6);
        compare(now.y, start.y);
        compare(session.undoText, "Move");
        session.undo();
        compare(session.itemRectMm("rv-tb-1"), start);
        verify(!session.canUndo, "the drag was one step");
    }

    function test_modifierPressTogglesAndNeverDrags_data() {
        return [
            { tag: "ctrl", modifiers: Qt.ControlModifier },
            { tag: "shift", modifiers: Qt.ShiftModifier }
        ];
    }

    function test_modifierPressTogglesAndNeverDrags(data) {
        session.select("rv-tb-1");
        const start = session.itemRectMm("rv-tb-2");
        drag(centreOf("rv-tb-2"), 30, 20, data.modifiers);
        compare(session.selectedIds.slice().sort(), ["rv-tb-1", "rv-tb-2"]);
        compare(session.itemRectMm("rv-tb-2"), start);
        verify(!session.canUndo);
        drag(centreOf("rv-tb-2"), 0, 0, data.modifiers);
        compare(session.selectedIds, ["rv-tb-1"]);
    }

    function test_pressOnASelectedMember_data() {
        return [
            { tag: "drag moves all three", dx: 30 },
            { tag: "click keeps only it", dx: 2 }
        ];
    }

    function test_pressOnASelectedMember(data) {
        session.select("rv-tb-1");
        session.toggleSelected("rv-tb-2");
        session.toggleSelected("rv-obj-1");
        const ids = ["rv-tb-1", "rv-tb-2", "rv-obj-1"];
        const before = ids.map(id => session.itemRectMm(id));
        drag(centreOf("rv-tb-2"), data.dx, 0);
        if (data.dx <= 3) {
            compare(session.selectedIds, ["rv-tb-2"]);
            verify(!session.canUndo);
            return;
        }
        compare(session.selectionCount, 3);
        const shift = data.dx / canvas.view.pxPerMm;
        for (let i = 0; i < ids.length; ++i)
            fuzzyCompare(session.itemRectMm(ids[i]).x - before[i].x, shift, 1e-6);
        compare(session.undoText, "Move");
        session.undo();
        verify(!session.canUndo, "one step for the whole group");
        compare(session.itemRectMm("rv-obj-1"), before[2]);
    }

    function test_dragOnTheEmptyPageSelectsWhatLiesFullyInside_data() {
        return [
            { tag: "plain", modifiers: Qt.NoModifier, expected: ["rv-tb-1", "rv-tb-2"] },
            { tag: "shift adds", modifiers: Qt.ShiftModifier, expected: ["rv-obj-1", "rv-tb-1", "rv-tb-2"] }
        ];
    }

    function test_dragOnTheEmptyPageSelectsWhatLiesFullyInside(data) {
        session.select("rv-obj-1");
        // Around boxes 1 and 2, cutting through box 3.
        const from = at(15, 15);
        const to = at(150, 80);
        const area = pageArea();
        mousePress(area, from.x, from.y, Qt.LeftButton, data.modifiers);
        mouseMove(area, (from.x + to.x) / 2, (from.y + to.y) / 2, -1, Qt.LeftButton);
        compare(session.selectedIds, ["rv-obj-1"], "nothing changes before the release");
        verify(findChild(canvas, "rubberBand").visible);
        mouseMove(area, to.x, to.y, -1, Qt.LeftButton);
        mouseRelease(area, to.x, to.y, Qt.LeftButton, data.modifiers);
        compare(session.selectedIds.slice().sort(), data.expected);
        verify(!findChild(canvas, "rubberBand").visible);
    }

    function test_clickOnTheEmptyPage_data() {
        return [
            { tag: "background, nothing selected: the tip", background: true, selected: false,
              modifiers: Qt.NoModifier, tip: true, left: 0 },
            { tag: "a selection is cleared", background: true, selected: true,
              modifiers: Qt.NoModifier, tip: false, left: 0 },
            { tag: "shift keeps the selection", background: true, selected: true,
              modifiers: Qt.ShiftModifier, tip: false, left: 1 }
        ];
    }

    function test_clickOnTheEmptyPage(data) {
        open(data.background);
        if (data.selected)
            session.select("rv-tb-1");
        const p = at(180, 140);
        mouseClick(pageArea(), p.x, p.y, Qt.LeftButton, data.modifiers);
        compare(canvas.backgroundTipVisible, data.tip);
        compare(session.selectionCount, data.left);
        if (!data.tip)
            return;
        compare(findChild(canvas, "backgroundTip").text,
                "This artwork is part of the original file and isn't editable here.");
        wait(2500);
        verify(canvas.backgroundTipVisible, "the tip stays for three seconds");
        tryCompare(canvas, "backgroundTipVisible", false, 2000);
    }

    function test_textBoxToolMakesOpensAndReturns_data() {
        return [
            { tag: "click", dx: 0, dy: 0 },
            { tag: "drag", dx: 120, dy: 60 }
        ];
    }

    function test_textBoxToolMakesOpensAndReturns(data) {
        canvas.tool = 1;
        const from = at(100, 110);
        drag(from, data.dx, data.dy);
        compare(canvas.tool, 0);
        compare(toolFinishedSpy.count, 1);
        compare(session.itemIds.length, 5);
        const id = session.selectedId;
        verify(id.startsWith("rv-tb-"));
        compare(session.editingBoxId, id);
        verify(canvas.editing);
        compare(canvas.textEditor.boxId, id);
        if (data.dx > 0) {
            const r = session.itemRectMm(id);
            const expected = canvas.view.dragRectMm(from, Qt.point(from.x + data.dx, from.y + data.dy));
            fuzzyCompare(r.x, expected.x, 1e-6);
            fuzzyCompare(r.width, expected.width, 1e-6);
            fuzzyCompare(r.height, expected.height, 1e-6);
        }
    }

    function test_handleDragResizesAsOneStepAndEscapeCancels_data() {
        return [
            { tag: "released", escape: false },
            { tag: "escape", escape: true }
        ];
    }

    function test_handleDragResizesAsOneStepAndEscapeCancels(data) {
        session.select("rv-tb-1");
        const start = session.itemRectMm("rv-tb-1");
        const handle = findChild(canvas, "handle4");
        verify(handle.visible);
        // The handle follows the resize, so the drag is in page-area pixels.
        const area = pageArea();
        const p = handle.mapToItem(area, 7, 7);
        mousePress(handle, 7, 7, Qt.LeftButton);
        mouseMove(area, p.x + 20, p.y + 10, -1, Qt.LeftButton);
        mouseMove(area, p.x + 40, p.y + 20, -1, Qt.LeftButton);
        const px = canvas.view.pxPerMm;
        fuzzyCompare(session.itemRectMm("rv-tb-1").width, start.width + 40 / px, 1e-6);
        if (data.escape) {
            keyClick(Qt.Key_Escape);
            compare(session.itemRectMm("rv-tb-1"), start);
            verify(!canvas.gestureActive);
            mouseRelease(area, p.x + 40, p.y + 20, Qt.LeftButton);
            compare(session.itemRectMm("rv-tb-1"), start);
            verify(!session.canUndo);
            compare(session.selectedIds, ["rv-tb-1"]);
            return;
        }
        mouseRelease(area, p.x + 40, p.y + 20, Qt.LeftButton);
        const r = session.itemRectMm("rv-tb-1");
        compare(r.x, start.x);
        fuzzyCompare(r.width, start.width + 40 / px, 1e-6);
        fuzzyCompare(r.height, start.height + 20 / px, 1e-6);
        compare(session.undoText, "Resize");
        session.undo();
        verify(!session.canUndo);
    }

    function test_handlesFollowTheSelection() {
        session.select("rv-obj-1");
        verify(findChild(canvas, "selectionHandles").visible);
        for (let i = 0; i < 8; ++i)
            compare(findChild(canvas, "handle" + i).visible, i % 2 === 0, "handle " + i);
        // Handle 2 sits on the top-right corner, the same size at any zoom.
        const r = canvas.view.mmRectToView(session.itemRectMm("rv-obj-1"));
        const corner = findChild(canvas, "handle2");
        const centre = corner.mapToItem(pageArea(), corner.width / 2, corner.height / 2);
        fuzzyCompare(centre.x, r.x + r.width, 1e-6);
        fuzzyCompare(centre.y, r.y, 1e-6);
        canvas.zoomIn();
        compare(corner.width, 14);
        session.select("rv-tb-1");
        compare(findChild(canvas, "handle1").visible, true);
        session.toggleSelected("rv-tb-2");
        verify(!findChild(canvas, "selectionHandles").visible);
    }

    function test_wheelZoomsAboutThePointerAndScrollPans() {
        canvas.view.setZoomPercent(100);
        const area = pageArea();
        const p = Qt.point(300, 250);
        const under = canvas.view.viewToMm(p.x, p.y);
        const px = canvas.view.pxPerMm;
        canvasFixture.wheel(area, p.x, p.y, Qt.point(0, 0), Qt.point(0, 120), Qt.ControlModifier);
        fuzzyCompare(canvas.view.pxPerMm, px * 1.1, 1e-9);
        const after = canvas.view.mmToView(under.x, under.y);
        fuzzyCompare(after.x, p.x, 1e-6);
        fuzzyCompare(after.y, p.y, 1e-6);
        const x0 = canvas.view.offsetX, y0 = canvas.view.offsetY;
        canvasFixture.wheel(area, p.x, p.y, Qt.point(-7, -11), Qt.point(-20, -30), Qt.NoModifier);
        fuzzyCompare(canvas.view.offsetX, x0 - 7, 1e-9);
        fuzzyCompare(canvas.view.offsetY, y0 - 11, 1e-9);
    }

    function test_keysNudgeDeleteAndSelectAll() {
        session.select("rv-tb-1");
        const start = session.itemRectMm("rv-tb-1");
        keyClick(Qt.Key_Right, Qt.ShiftModifier);
        fuzzyCompare(session.itemRectMm("rv-tb-1").x, start.x + 5, 1e-9);
        compare(session.undoText, "Move");
        keyClick(Qt.Key_Down);
        fuzzyCompare(session.itemRectMm("rv-tb-1").y, start.y + 0.5, 1e-9);
        keySequence(StandardKey.SelectAll);
        compare(session.selectionCount, 4);
        session.select("rv-tb-2");
        keyClick(Qt.Key_Delete);
        compare(session.itemIds.indexOf("rv-tb-2"), -1);
        compare(session.undoText, "Delete");
    }

    function test_zoomChoicesAndKeys() {
        const combo = findChild(canvas, "zoomCombo");
        compare(combo.count, 9);
        compare(combo.textAt(0), "Fit page");
        compare(combo.textAt(1), "Fit width");
        compare(combo.textAt(8), "400%");
        compare(combo.focusPolicy, Qt.NoFocus);
        combo.activated(5);
        compare(canvas.view.zoomPercent, 100);
        compare(combo.currentIndex, -1);
        compare(combo.displayText, "100%");
        keyClick(Qt.Key_0, Qt.ControlModifier);
        fuzzyCompare(canvas.view.viewScale, 1, 1e-9);
    }

    function test_doubleClickEditsTypingDrawsAndEscapeMakesOneStep() {
        const box = session.itemRectMm("rv-tb-3");
        const c = centreOf("rv-tb-3");
        mouseDoubleClickSequence(pageArea(), c.x, c.y);
        compare(session.editingBoxId, "rv-tb-3");
        const editor = canvas.textEditor;
        verify(editor.active);
        verify(editor.textEdit.activeFocus);
        // Arrows belong to the text while editing.
        keyClick(Qt.Key_Right, Qt.ShiftModifier);
        compare(session.itemRectMm("rv-tb-3"), box);

        const red = Qt.color("#d01c1c");
        const area = canvas.view.mmRectToView(box);
        let image = null;
        const grab = function () {
            image = null;
            pageArea().grabToImage(result => image = result.image);
            tryVerify(() => image !== null, 2000);
            return canvasFixture.countPixels(image, area, red, 60);
        };
        compare(grab(), 0, "the empty box draws nothing");
        keyClick(Qt.Key_H);
        keyClick(Qt.Key_I);
        tryVerify(() => editor.strokeMode && editor.strokeEdit.geometryCurrent, 5000);
        tryVerify(() => grab() > 0, 5000, "the typed strokes show in the pen colour inside the box");

        keyClick(Qt.Key_Escape);
        verify(!canvas.editing);
        compare(session.undoText, "Edit Text");
        session.undo();
        verify(!session.canUndo, "the edit was one step");
    }

    function test_aFailedRenderIsOutlinedWithItsErrorAsPlainText() {
        tryVerify(() => findChild(canvas, "boxItem_rv-tb-1").ready, 5000);
        const outline = canvas.failedOutlineFor("rv-tb-1");
        verify(outline);
        verify(!outline.visible);
        compare(canvas.failedOutlineFor("rv-tb-9"), null);
        canvasFixture.failRenders("<img src=\"x.png\"><b>no font</b>");
        verify(session.setBoxFontSize("rv-tb-1", 20));
        tryVerify(() => outline.visible, 5000);
        const tip = findChild(outline, "failedTip");
        compare(tip.text, "This text box couldn't be drawn: <img src=\"x.png\"><b>no font</b>");
        compare(tip.contentItem.textFormat, Text.PlainText);
        const r = canvas.view.mmRectToView(session.itemRectMm("rv-tb-1"));
        const corner = outline.mapToItem(pageArea(), 0, 0);
        fuzzyCompare(corner.x, r.x, 1e-3);
        fuzzyCompare(outline.width, r.width, 1e-3);
    }

    function test_overflowBadgeSitsOnTheTopRightCorner() {
        const badge = canvas.badgeFor("rv-tb-2");
        tryVerify(() => findChild(canvas, "boxItem_rv-tb-2").ready, 5000);
        verify(!badge.visible);
        // Far more text than the box holds at 70 %.
        verify(canvas.textEditor.begin("rv-tb-2"));
        canvas.textEditor.textEdit.text = "word ".repeat(200);
        canvas.endEditing();
        tryVerify(() => badge.visible, 5000);
        compare(badge.tooltipText, "Text doesn't fit in 1 text box.");
        const r = canvas.view.mmRectToView(session.itemRectMm("rv-tb-2"));
        const centre = badge.mapToItem(pageArea(), badge.width / 2, badge.height / 2);
        fuzzyCompare(centre.x, r.x + r.width, 1e-3);
        fuzzyCompare(centre.y, r.y, 1e-3);
    }

    function test_theEmptyPageHintNamesTheNextStep() {
        const hint = findChild(canvas, "emptyPageHint");
        verify(!hint.visible);
        session.selectAll();
        session.toggleSelected("rv-obj-1");
        verify(session.deleteSelected());
        verify(hint.visible);
        compare(hint.textFormat, Text.StyledText);
        verify(hint.text.indexOf("<b>+ New Text Box</b>") > 0);
        canvas.tool = 1;
        compare(hint.text, "Drag on the page to draw a text box.");
    }

    function test_boxLayersFollowTheZoomBeforeAndAfterTheyRepaint() {
        const layer = findChild(canvas, "boxItem_rv-tb-1");
        tryVerify(() => layer.ready, 5000);
        const check = function (when) {
            const r = layer.paintRectMm;
            const expected = canvas.view.mmToView(r.x, r.y);
            const placed = layer.mapToItem(pageArea(), 0, 0);
            fuzzyCompare(placed.x, expected.x, 1e-3, when);
            fuzzyCompare(placed.y, expected.y, 1e-3, when);
            const far = layer.mapToItem(pageArea(), layer.width, layer.height);
            fuzzyCompare(far.x - placed.x, r.width * canvas.view.pxPerMm, 1e-3, when);
        };
        check("at rest");
        canvas.zoomIn();
        canvas.zoomIn();
        verify(canvas.view.renderPxPerMm !== canvas.view.pxPerMm);
        check("scaled");
        tryVerify(() => canvas.view.renderPxPerMm === canvas.view.pxPerMm, 3000);
        check("repainted");
    }

    function test_anOpenInteractionEndsWithTheCanvas_data() {
        return [
            { tag: "hidden: the drag is cancelled", how: "hide", moveStep: false },
            { tag: "session changed: the drag is cancelled, the edit ends", how: "session", moveStep: false },
            { tag: "destroyed: the drag stays, the edit ends", how: "destroy", moveStep: true }
        ];
    }

    function test_anOpenInteractionEndsWithTheCanvas(data) {
        const finish = function (other) {
            if (data.how === "hide")
                other.visible = false;
            else if (data.how === "session")
                other.session = null;
            else
                other.destroy();
            wait(0);
        };

        // A drag left open.
        let other = createTemporaryObject(secondCanvas, testCase, { session: session });
        let area = findChild(other, "pageArea");
        const start = session.itemRectMm("rv-tb-1");
        const c1 = other.view.mmToView(start.x + 5, start.y + 5);
        mousePress(area, c1.x, c1.y, Qt.LeftButton);
        mouseMove(area, c1.x + 30, c1.y, -1, Qt.LeftButton);
        verify(other.gestureActive);
        finish(other);
        if (data.moveStep) {
            compare(session.undoText, "Move");
            verify(session.itemRectMm("rv-tb-1").x > start.x);
        } else {
            compare(session.itemRectMm("rv-tb-1"), start);
            verify(!session.canUndo);
        }
        mouseRelease(pageArea(), c1.x + 30, c1.y, Qt.LeftButton);

        // A typed edit left open: hiding keeps it.
        other = createTemporaryObject(secondCanvas, testCase, { session: session });
        area = findChild(other, "pageArea");
        const c3 = other.view.mmToView(50, 85);
        mouseDoubleClickSequence(area, c3.x, c3.y);
        compare(session.editingBoxId, "rv-tb-3");
        other.textEditor.textEdit.insert(0, "Typed");
        finish(other);
        compare(session.editingBoxId, data.how === "hide" ? "rv-tb-3" : "");
        if (data.how !== "hide")
            compare(session.undoText, "Edit Text");
    }

    function test_middleButtonPans() {
        canvas.view.setZoomPercent(200);
        const area = pageArea();
        const x0 = canvas.view.offsetX, y0 = canvas.view.offsetY;
        mousePress(area, 300, 300, Qt.MiddleButton);
        mouseMove(area, 280, 290, -1, Qt.MiddleButton);
        mouseMove(area, 260, 270, -1, Qt.MiddleButton);
        mouseRelease(area, 260, 270, Qt.MiddleButton);
        fuzzyCompare(canvas.view.offsetX, x0 - 40, 1e-9);
        fuzzyCompare(canvas.view.offsetY, y0 - 30, 1e-9);
        verify(!session.canUndo);
        compare(session.selectionCount, 0);
    }

    function test_nativeModeShowsTheFaintBoxAndShiftPressExtends() {
        const c = centreOf("rv-tb-1");
        mouseDoubleClickSequence(pageArea(), c.x, c.y);
        const editor = canvas.textEditor;
        tryVerify(() => editor.strokeEdit !== null, 2000);
        editor.strokeEdit.setForcedReasonsForTest(1);
        verify(!editor.strokeMode);
        compare(findChild(canvas, "boxItem_rv-tb-1").opacity, 0.35);
        verify(findChild(editor, "proxyFrame").clip);
        compare(editor.textEdit.color, Theme.toneD1);
        editor.textEdit.cursorPosition = 0;
        const r = session.itemRectMm("rv-tb-1");
        const end = at(r.x + r.width - 1, r.y + r.height / 2);
        canvas._pressAt(end.x, end.y, Qt.ShiftModifier);
        compare(editor.selectionStart, 0);
        compare(editor.selectionEnd, editor.textEdit.length);
        compare(editor.anchorPosition, 0);
        compare(session.editingBoxId, "rv-tb-1", "a press inside the box stays in the edit");
    }
}
