pragma ComponentBehavior: Bound

import QtQuick 2.15
import QtQuick.Shapes 1.15
import RivvelVantor
import RivvelVantorUi

// Edits the text of one text box in place, over the box on the canvas. The
// TextEdit's document is the session's edit document. In stroke mode the
// TextEdit draws nothing: the box item shows the strokes and this layer
// draws caret, selection and preedit over them; in native mode the TextEdit
// shows its own text over the box's faint render.
Item {
    id: editor

    property TemplateEditSession session: null
    property string boxId: ""
    property real pxPerMm: 1

    readonly property alias textEdit: edit
    readonly property int selectionStart: edit.selectionStart
    readonly property int selectionEnd: edit.selectionEnd
    readonly property int cursorPosition: edit.cursorPosition
    readonly property int anchorPosition: edit.cursorPosition === edit.selectionStart ? edit.selectionEnd
                                                                                      : edit.selectionStart
    readonly property bool composing: edit.inputMethodComposing
    readonly property bool canUndo: edit.canUndo
    readonly property int previewDebounceMs: 250
    property int previewRefreshCount: 0
    readonly property bool active: !!session && boxId !== "" && session.editingBoxId === boxId
    readonly property var strokeEdit: active && session.strokeEdit ? session.strokeEdit : null
    readonly property bool strokeMode: !!strokeEdit && !strokeEdit.nativeMode
    readonly property alias imeBridge: bridge

    property real _layoutPxPerMm: 1
    property rect _caretRect: Qt.rect(0, 0, 0, 0)
    property var _preeditDecorations: []
    property int _clickCount: 0
    property real _lastPressMs: 0
    property point _lastPressAt: Qt.point(-1e9, -1e9)
    property var _tokenRects: []
    readonly property var _strokeNavKeys: [
        StandardKey.MoveToPreviousLine, StandardKey.MoveToNextLine,
        StandardKey.MoveToStartOfLine, StandardKey.MoveToEndOfLine,
        StandardKey.MoveToStartOfDocument, StandardKey.MoveToEndOfDocument,
        StandardKey.MoveToPreviousPage, StandardKey.MoveToNextPage,
        StandardKey.SelectPreviousLine, StandardKey.SelectNextLine,
        StandardKey.SelectStartOfLine, StandardKey.SelectEndOfLine,
        StandardKey.SelectStartOfDocument, StandardKey.SelectEndOfDocument,
        StandardKey.SelectPreviousPage, StandardKey.SelectNextPage
    ]

    // The box as the session has it now, so a nudge or move during the edit
    // carries the frame along.
    readonly property rect _boxRect: active && session.revision >= 0 ? session.itemRectMm(boxId)
                                                                      : Qt.rect(0, 0, 0, 0)
    readonly property int _quarterTurns: {
        if (!active || session.revision < 0)
            return 0;
        const turns = Number(session.itemProperties(boxId).quarterTurns);
        return isFinite(turns) ? ((Math.trunc(turns) % 4) + 4) % 4 : 0;
    }
    readonly property real _layoutWidthMm: _quarterTurns % 2 === 1 ? _boxRect.height : _boxRect.width
    readonly property real _layoutHeightMm: _quarterTurns % 2 === 1 ? _boxRect.width : _boxRect.height

    visible: active

    function begin(id) {
        if (!session || !id || active)
            return false;
        _layoutPxPerMm = pxPerMm > 0 ? pxPerMm : 1;
        boxId = id;
        if (!session.beginTextEdit(id, edit.textDocument, _layoutPxPerMm * 25.4 / 72)) {
            boxId = "";
            return false;
        }
        previewTimer.stop();
        edit.cursorPosition = edit.length;
        _publishCursor();
        edit.forceActiveFocus();
        return true;
    }

    function end() {
        if (!active) {
            _teardown();
            return false;
        }
        const pushed = session.endTextEdit();
        _teardown();
        return pushed;
    }

    function undo() {
        if (!active)
            return;
        if (edit.canUndo)
            edit.undo();
        else
            session.undo();
    }

    function redo() {
        if (!active)
            return;
        if (edit.canRedo)
            edit.redo();
        else
            session.redo();
    }

    function _focusAt(fromItem, x, y, modifiers) {
        if (!active)
            return false;
        const p = fromItem.mapToItem(edit, x, y);
        if (strokeMode) {
            _strokePress(p.x, p.y, modifiers === undefined ? 0 : modifiers);
            return true;
        }
        const pos = edit.positionAt(p.x, p.y);
        if ((modifiers || 0) & Qt.ShiftModifier)
            edit.moveCursorSelection(pos, TextEdit.SelectCharacters);
        else
            edit.cursorPosition = pos;
        edit.forceActiveFocus();
        return true;
    }

    function _escapeFromKey() {
        if (!active)
            return false;
        end();
        return true;
    }

    function _teardown() {
        previewTimer.stop();
        boxId = "";
        if (parent)
            parent.forceActiveFocus();
    }

    function _publishCursor() {
        if (strokeEdit)
            strokeEdit.cursorChanged(edit.cursorPosition, anchorPosition);
    }

    function _strokePress(x, y, modifiers) {
        const now = Date.now();
        const distance = Qt.styleHints.startDragDistance;
        const repeat = now - _lastPressMs <= Qt.styleHints.mouseDoubleClickInterval
                       && Math.abs(x - _lastPressAt.x) <= distance && Math.abs(y - _lastPressAt.y) <= distance;
        _clickCount = repeat && _clickCount < 3 ? _clickCount + 1 : 1;
        _lastPressMs = now;
        _lastPressAt = Qt.point(x, y);
        edit.forceActiveFocus();
        // The press lands on the committed text, so it waits for its geometry.
        if (edit.inputMethodComposing && active)
            session.commitComposition();
        if (strokeEdit)
            strokeEdit.queuePress(Qt.point(x, y), modifiers, _clickCount);
    }

    function _strokeNavKey(event) {
        for (let i = 0; i < _strokeNavKeys.length; ++i) {
            if (event.matches(_strokeNavKeys[i]))
                return _strokeNavKeys[i];
        }
        return -1;
    }

    function _refreshOverlay() {
        if (!strokeMode) {
            _caretRect = Qt.rect(0, 0, 0, 0);
            _preeditDecorations = [];
            return;
        }
        if (edit.inputMethodComposing) {
            const r = bridge.cursorRect();
            _caretRect = r.width > 0 || r.height > 0 ? r : strokeEdit.caretRect;
            _preeditDecorations = bridge.preeditDecorations();
        } else {
            _caretRect = strokeEdit.caretRect;
            _preeditDecorations = [];
        }
    }

    function _rebuildTokens() {
        if (!active) {
            _tokenRects = [];
            return;
        }
        // Old offsets would index old glyphs: keep the tints until the
        // stroke geometry catches up.
        if (strokeMode && !strokeEdit.geometryCurrent)
            return;
        const tokens = session.editTokens;
        const entries = [];
        for (let i = 0; i < tokens.length; ++i) {
            const token = tokens[i];
            entries.push({
                kind: token.kind,
                missing: !!token.missing,
                rects: session.rangeRects(token.start, token.end)
            });
        }
        _tokenRects = entries;
    }

    function _ensureCursorVisible() {
        if (strokeMode)
            return;
        const r = edit.cursorRectangle;
        if (r.y < frame.contentY)
            frame.contentY = Math.max(0, r.y);
        else if (r.y + r.height > frame.contentY + frame.height)
            frame.contentY = Math.max(0, Math.min(r.y + r.height - frame.height,
                                                  frame.contentHeight - frame.height));
    }

    onActiveChanged: {
        _rebuildTokens();
        _refreshOverlay();
    }
    onStrokeModeChanged: {
        // Stroke geometry is box-relative.
        if (strokeMode)
            frame.contentY = 0;
        _rebuildTokens();
        _refreshOverlay();
    }
    onComposingChanged: _refreshOverlay()

    Connections {
        target: editor.strokeEdit
        ignoreUnknownSignals: true

        function onSetCursorRequested(pos, anchor) {
            edit.select(anchor, pos);
        }
        function onGeometryChanged() {
            editor._rebuildTokens();
            editor._refreshOverlay();
        }
        function onModeChanged() {
            editor._rebuildTokens();
            editor._refreshOverlay();
        }
        function onOverlayChanged() {
            editor._refreshOverlay();
        }
    }

    Connections {
        target: editor.session
        ignoreUnknownSignals: true

        function onEditingChanged() {
            editor._rebuildTokens();
        }
        // Arrives inside the document's change, where rangeRects has no answer yet.
        function onEditTokensChanged() {
            Qt.callLater(editor._rebuildTokens);
        }
    }

    Timer {
        id: previewTimer

        interval: editor.previewDebounceMs
        onTriggered: {
            if (!editor.active)
                return;
            editor.previewRefreshCount += 1;
            editor.session.refreshEditingPreview();
        }
    }

    StrokeImeBridge {
        id: bridge

        target: edit
        controller: editor.strokeEdit
        active: editor.strokeMode
        onInputProcessed: editor._refreshOverlay()
    }

    Component {
        id: noCursor

        Item {}
    }

    Flickable {
        id: frame

        objectName: "proxyFrame"
        x: (editor._boxRect.x + editor._boxRect.width / 2 - editor._layoutWidthMm / 2) * editor.pxPerMm
        y: (editor._boxRect.y + editor._boxRect.height / 2 - editor._layoutHeightMm / 2) * editor.pxPerMm
        width: editor._layoutWidthMm * editor._layoutPxPerMm
        height: editor._layoutHeightMm * editor._layoutPxPerMm
        contentWidth: width
        contentHeight: edit.height
        clip: !editor.strokeMode
        interactive: !editor.strokeMode && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        // Laid out once at begin; later zooms only scale the frame.
        transform: [
            Rotation {
                origin.x: frame.width / 2
                origin.y: frame.height / 2
                angle: 90 * editor._quarterTurns
            },
            Scale {
                xScale: editor._layoutPxPerMm > 0 ? editor.pxPerMm / editor._layoutPxPerMm : 1
                yScale: xScale
            }
        ]

        TextEdit {
            id: edit

            objectName: "proxyTextEdit"
            width: frame.width
            height: editor.strokeMode ? frame.height : Math.max(implicitHeight, frame.height)
            enabled: editor.active
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            font.family: "Open Sans"
            color: editor.strokeMode ? "transparent" : Theme.toneD1
            selectionColor: editor.strokeMode ? "transparent" : Theme.toneBlue
            selectedTextColor: editor.strokeMode ? "transparent" : Theme.toneW
            cursorDelegate: editor.strokeMode ? noCursor : null
            selectByMouse: !editor.strokeMode
            persistentSelection: true

            Keys.priority: Keys.BeforeItem
            Keys.onShortcutOverride: event => {
                if (event.key === Qt.Key_Escape
                        || (editor.strokeMode && editor._strokeNavKey(event) !== -1))
                    event.accepted = true;
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Escape) {
                    event.accepted = true;
                    editor.end();
                    return;
                }
                if (!editor.strokeMode)
                    return;
                const key = editor._strokeNavKey(event);
                if (key === -1)
                    return;
                event.accepted = true;
                if (!edit.inputMethodComposing)
                    editor.strokeEdit.queueNavigation(key, false);
            }

            onCursorPositionChanged: editor._publishCursor()
            onSelectionStartChanged: editor._publishCursor()
            onSelectionEndChanged: editor._publishCursor()
            onCursorRectangleChanged: editor._ensureCursorVisible()
            onTextChanged: {
                previewTimer.restart();
                if (!editor.strokeMode)
                    Qt.callLater(editor._rebuildTokens);
            }
            onContentWidthChanged: Qt.callLater(editor._rebuildTokens)
            onContentHeightChanged: Qt.callLater(editor._rebuildTokens)
            onWidthChanged: Qt.callLater(editor._rebuildTokens)

            // Merge-field tokens, below the text, selection and caret.
            Item {
                objectName: "tokenOverlay"
                anchors.fill: parent
                z: -1

                Repeater {
                    model: editor._tokenRects

                    delegate: Item {
                        id: token

                        required property var modelData
                        required property int index
                        readonly property int tokenIndex: index
                        readonly property bool underlined: modelData.missing || modelData.kind === "malformed"

                        Repeater {
                            model: token.modelData.rects

                            delegate: Item {
                                id: piece

                                required property var modelData
                                required property int index

                                x: modelData.x
                                y: modelData.y
                                width: modelData.width
                                height: modelData.height

                                Rectangle {
                                    objectName: "tokenTint_" + token.tokenIndex + "_" + piece.index
                                    anchors.fill: parent
                                    color: Theme.toneBlue
                                    opacity: 0.15
                                }

                                Shape {
                                    objectName: "tokenUnderline_" + token.tokenIndex + "_" + piece.index
                                    visible: token.underlined
                                    x: 0
                                    y: parent.height - 2
                                    width: parent.width
                                    height: 2

                                    ShapePath {
                                        strokeColor: Theme.toneTangerine
                                        strokeWidth: 2
                                        fillColor: "transparent"
                                        capStyle: ShapePath.FlatCap
                                        strokeStyle: token.modelData.missing ? ShapePath.SolidLine
                                                                             : ShapePath.DashLine
                                        dashPattern: [2, 1.5]
                                        startX: 0
                                        startY: 1

                                        PathLine {
                                            x: piece.width
                                            y: 1
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Caret, selection and preedit over the box item's strokes.
            Item {
                id: strokeOverlay

                objectName: "strokeOverlay"
                anchors.fill: parent
                visible: editor.strokeMode

                Repeater {
                    model: editor.strokeEdit ? editor.strokeEdit.selectionRects : []

                    delegate: Rectangle {
                        required property var modelData

                        objectName: "strokeSelection"
                        x: modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: modelData.height
                        color: Theme.toneBlue
                        opacity: 0.35
                    }
                }

                Repeater {
                    model: editor._preeditDecorations

                    delegate: Item {
                        id: decoration

                        required property var modelData
                        readonly property rect area: modelData.rect

                        objectName: "strokePreedit"
                        x: area.x
                        y: area.y
                        width: area.width
                        height: area.height

                        Rectangle {
                            anchors.fill: parent
                            visible: !!decoration.modelData.background
                            color: decoration.modelData.background ? decoration.modelData.background
                                                                   : "transparent"
                            opacity: 0.35
                        }

                        Rectangle {
                            width: parent.width
                            height: decoration.modelData.thick ? 2 : 1
                            y: parent.height - height
                            color: decoration.modelData.underlineColor ? decoration.modelData.underlineColor
                                                                       : Theme.toneD1
                        }
                    }
                }

                Rectangle {
                    id: caret

                    property bool blinkOn: true
                    readonly property bool shown: editor.strokeMode && edit.activeFocus
                                                  && editor._caretRect.height > 0
                                                  && (edit.inputMethodComposing
                                                      || edit.selectionStart === edit.selectionEnd)

                    objectName: "strokeCaret"
                    x: editor._caretRect.x
                    y: editor._caretRect.y
                    width: Math.max(1, editor._caretRect.width)
                    height: editor._caretRect.height
                    color: Theme.toneD1
                    visible: shown && blinkOn

                    onXChanged: restartBlink()
                    onYChanged: restartBlink()
                    onHeightChanged: restartBlink()
                    onShownChanged: restartBlink()

                    function restartBlink() {
                        blinkOn = true;
                        if (blink.running)
                            blink.restart();
                    }

                    Timer {
                        id: blink

                        interval: Qt.styleHints.cursorFlashTime / 2
                        repeat: true
                        running: caret.shown && Qt.styleHints.cursorFlashTime > 0
                        onTriggered: caret.blinkOn = !caret.blinkOn
                        onRunningChanged: caret.blinkOn = true
                    }
                }
            }

            MouseArea {
                objectName: "strokeMouseArea"
                anchors.fill: parent
                enabled: editor.strokeMode
                acceptedButtons: Qt.LeftButton

                onPressed: mouse => editor._strokePress(mouse.x, mouse.y, mouse.modifiers)
                onPositionChanged: mouse => {
                    if (pressed && editor.strokeEdit)
                        editor.strokeEdit.queueDrag(Qt.point(mouse.x, mouse.y));
                }
            }
        }
    }
}
