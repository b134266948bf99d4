import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The in-place text editor inside the canvas over a real session: starting
// an edit, stroke-mode presses and keys, the token tints and the frame.
TestCase {
    id: testCase

    name: "TextEditorOverlay"
    when: windowShown
    visible: true
    width: 900
    height: 700

    property TemplateEditSession session: null
    property int shortcutHits: 0

    JTemplateEditorCanvas {
        id: canvas

        anchors.fill: parent
    }

    // A window shortcut on the key the stroke editor needs.
    Shortcut {
        sequences: [StandardKey.MoveToNextPage]
        onActivated: testCase.shortcutHits += 1
    }

    readonly property var editor: canvas.textEditor

    function init() {
        session = canvasFixture.open(false);
        canvas.session = session;
        shortcutHits = 0;
    }

    function cleanup() {
        canvas.session = null;
        canvasFixture.close();
        session = null;
    }

    function frame() {
        return findChild(editor, "proxyFrame");
    }

    // Begins on the box and waits until its strokes drive the edit.
    function beginStroke(id, text) {
        verify(editor.begin(id));
        if (text !== undefined) {
            editor.textEdit.text = text;
            editor.textEdit.cursorPosition = editor.textEdit.length;
        }
        tryVerify(() => editor.strokeMode && editor.strokeEdit.geometryCurrent, 5000);
    }

    function test_beginRefuses() {
        canvas.session = null;
        verify(!editor.begin("rv-tb-1"), "no session");
        canvas.session = session;
        verify(!editor.begin(""), "empty id");
        compare(session.editingBoxId, "");
        verify(editor.begin("rv-tb-1"));
        verify(!editor.begin("rv-tb-2"), "already active");
        compare(session.editingBoxId, "rv-tb-1");
        compare(editor.boxId, "rv-tb-1");
        compare(editor.cursorPosition, editor.textEdit.length, "the caret starts at the end");
        verify(!editor.end(), "nothing typed, no step");
        verify(!editor.active);
    }

    function test_quickClicksCountUpToThreeThenStartOver() {
        beginStroke("rv-tb-1");
        // Clear of any earlier press.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50);
        const counts = [];
        for (let i = 0; i < 4; ++i) {
            verify(editor._focusAt(editor.textEdit, 10, 10, 0));
            counts.push(editor._clickCount);
        }
        compare(counts, [1, 2, 3, 1]);
    }

    function test_aPressWhileComposingCommitsFirst() {
        beginStroke("rv-tb-1");
        canvasFixture.compose(editor.textEdit, "ka");
        verify(editor.composing);
        verify(editor._focusAt(editor.textEdit, 5, 5, 0));
        verify(!editor.composing);
        verify(session.editingBoxId === "rv-tb-1");
        verify(editor.textEdit.getText(0, editor.textEdit.length).indexOf("ka") >= 0);
    }

    function test_pageDownReachesTheStrokeEditorBeforeAWindowShortcut() {
        beginStroke("rv-tb-1", "one two three four five six seven");
        editor.textEdit.cursorPosition = 0;
        tryVerify(() => editor.strokeEdit.geometryCurrent, 5000);
        keyClick(Qt.Key_PageDown);
        compare(shortcutHits, 0);
        tryCompare(editor, "cursorPosition", editor.textEdit.length, 5000);
    }

    function test_tokenTintsWaitForCurrentGeometry() {
        beginStroke("rv-tb-1", "Hi {{Name}}");
        tryVerify(() => editor._tokenRects.length === 1 && editor._tokenRects[0].rects.length > 0, 5000);
        verify(findChild(editor, "tokenTint_0_0"));
        const x = editor._tokenRects[0].rects[0].x;
        editor.textEdit.insert(0, "Well ");
        verify(!editor.strokeEdit.geometryCurrent);
        // What the deferred rebuild does while the strokes still show the old text.
        editor._rebuildTokens();
        compare(editor._tokenRects[0].rects[0].x, x, "old tints stay while the layout is stale");
        tryVerify(() => editor.strokeEdit.geometryCurrent && editor._tokenRects[0].rects[0].x > x, 5000);
    }

    function test_aQuarterTurnedBoxFrame() {
        verify(session.rotateItem("rv-tb-1", 1));
        const box = session.itemRectMm("rv-tb-1");
        verify(editor.begin("rv-tb-1"));
        const f = frame();
        const px = canvas.view.pxPerMm;
        fuzzyCompare(f.width, box.height * px, 1e-3);
        fuzzyCompare(f.height, box.width * px, 1e-3);
        // The frame's corners land on the box's.
        const topLeft = f.mapToItem(editor, 0, f.height);
        fuzzyCompare(topLeft.x, box.x * px, 1e-3);
        fuzzyCompare(topLeft.y, box.y * px, 1e-3);
        const bottomRight = f.mapToItem(editor, f.width, 0);
        fuzzyCompare(bottomRight.x, (box.x + box.width) * px, 1e-3);
        fuzzyCompare(bottomRight.y, (box.y + box.height) * px, 1e-3);
    }

    function test_laterZoomsScaleTheFrameWithoutANewLayout() {
        const box = session.itemRectMm("rv-tb-2");
        const px = canvas.view.pxPerMm;
        verify(editor.begin("rv-tb-2"));
        const f = frame();
        canvas.zoomIn();
        const zoomed = canvas.view.pxPerMm;
        verify(zoomed > px);
        fuzzyCompare(f.width, box.width * px, 1e-3, "laid out once");
        const right = f.mapToItem(editor, f.width, f.height);
        fuzzyCompare(right.x, (box.x + box.width) * zoomed, 1e-3);
        fuzzyCompare(right.y, (box.y + box.height) * zoomed, 1e-3);
        editor.end();
        verify(editor.begin("rv-tb-2"));
        fuzzyCompare(frame().width, box.width * zoomed, 1e-3, "the next edit lays out for the new zoom");
    }
}
