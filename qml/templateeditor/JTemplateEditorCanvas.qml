pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import RivvelVantor
import RivvelVantorUi

// The template editor's middle pane: a zoom row above the page area, where
// the page, its items, the selection and the text being edited are drawn.
// Pointer, wheel, pinch and keys become view changes and session commands;
// the canvas keeps no edit state of its own.
Item {
    id: canvas

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    // 0 select, 1 draw a text box.
    property int tool: 0
    property var escapeLadder: null

    readonly property alias view: canvasView
    readonly property alias textEditor: proxyEditor
    readonly property bool editing: !!session && session.editingBoxId !== ""
    readonly property bool backgroundTipVisible: _tipShown
    readonly property bool gestureActive: _mode !== _modeNone
    readonly property real zoomBarHeight: zoomBar.height

    signal toolFinished

    readonly property int _modeNone: 0
    readonly property int _modeMoveArmed: 1
    readonly property int _modeMoving: 2
    readonly property int _modeBand: 3
    readonly property int _modeBandDragging: 4
    readonly property int _modeResizeArmed: 5
    readonly property int _modeResizing: 6
    readonly property int _modeMarquee: 7
    readonly property int _modeMarqueeDragging: 8

    property int _mode: _modeNone
    property point _pressPoint: Qt.point(0, 0)
    property point _bandEnd: Qt.point(0, 0)
    property string _target: ""
    property rect _startRect: Qt.rect(0, 0, 0, 0)
    property bool _groupMove: false
    property int _handle: -1
    property int _pressModifiers: 0
    property point _tipAt: Qt.point(0, 0)
    property bool _tipShown: false
    property var _gestureSession: null
    property var _editSession: null
    property int _statusTick: 0
    property bool _panning: false
    property point _panLast: Qt.point(0, 0)

    readonly property string backgroundTipText: "This artwork is part of the original file and isn't editable here."
    readonly property string overflowTipText: "Text doesn't fit in 1 text box."
    readonly property string failedRenderText: "This text box couldn't be drawn: %1"
    readonly property var zoomChoices: ["Fit page", "Fit width", "25%", "50%", "75%", "100%", "150%", "200%",
        "400%"]

    function beginEditingSelected() {
        if (!session || editing || session.selectionCount !== 1 || session.selectedKind !== "text")
            return false;
        if (!proxyEditor.begin(session.selectedId))
            return false;
        _editSession = session;
        return true;
    }

    function endEditing() {
        if (editing)
            proxyEditor.end();
    }

    function zoomIn() {
        canvasView.zoomIn();
    }
    function zoomOut() {
        canvasView.zoomOut();
    }
    function fitPage() {
        canvasView.fit();
    }
    function fitWidth() {
        canvasView.fitWidth();
    }

    function badgeFor(itemId) {
        const overlay = _overlayFor(itemId);
        return overlay ? overlay.badge : null;
    }

    function failedOutlineFor(itemId) {
        const overlay = _overlayFor(itemId);
        return overlay ? overlay.failedOutline : null;
    }

    function _restoreKeyFocus() {
        if (editing)
            proxyEditor.textEdit.forceActiveFocus();
        else
            pageArea.forceActiveFocus();
    }

    function _overlayFor(itemId) {
        for (let i = 0; i < overlays.count; ++i) {
            const overlay = overlays.itemAt(i);
            if (overlay && overlay.itemId === itemId)
                return overlay;
        }
        return null;
    }

    // A page rectangle in viewport pixels, following zoom and scroll.
    function _toView(rectMm) {
        void canvasView.pxPerMm;
        void canvasView.offsetX;
        void canvasView.offsetY;
        return canvasView.mmRectToView(rectMm);
    }

    function _hasModifier(modifiers) {
        return (modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) !== 0;
    }

    function _insideEditedBox(p) {
        const r = session.itemRectMm(session.editingBoxId);
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }

    function _resetInteraction() {
        _mode = _modeNone;
        _target = "";
        _groupMove = false;
        _handle = -1;
    }

    function _pressAt(x, y, modifiers) {
        if (!session)
            return;
        const mods = modifiers || 0;
        const p = canvasView.viewToMm(x, y);
        if (editing) {
            if (_insideEditedBox(p)) {
                if (!(mods & Qt.ControlModifier))
                    proxyEditor._focusAt(pageArea, x, y, mods);
                return;
            }
            endEditing();
        }
        pageArea.forceActiveFocus();
        _pressPoint = Qt.point(x, y);
        _target = "";
        _groupMove = false;
        if (tool === 1) {
            _bandEnd = _pressPoint;
            _mode = _modeBand;
            return;
        }
        const id = session.itemAt(p.x, p.y);
        if (id !== "") {
            if (_hasModifier(mods)) {
                session.toggleSelected(id);
                _mode = _modeNone;
                return;
            }
            if (session.selectionCount > 1 && session.selectedIds.indexOf(id) >= 0)
                _groupMove = true;
            else
                session.select(id);
            _target = id;
            _startRect = session.itemRectMm(id);
            _mode = _modeMoveArmed;
            return;
        }
        // The selection stays until the release, so Escape during the drag keeps it.
        _bandEnd = _pressPoint;
        _pressModifiers = mods;
        _mode = _modeMarquee;
    }

    function _moveTo(x, y) {
        if (!session)
            return;
        const at = Qt.point(x, y);
        if (_mode === _modeMoveArmed || _mode === _modeMoving) {
            if (_mode === _modeMoveArmed) {
                if (canvasView.isClick(_pressPoint, at))
                    return;
                session.beginGesture("Move");
                _gestureSession = session;
                _mode = _modeMoving;
            }
            // Always the whole displacement since the press.
            const a = canvasView.viewToMm(_pressPoint.x, _pressPoint.y);
            const m = canvasView.viewToMm(x, y);
            if (_groupMove)
                session.moveSelectedTo(m.x - a.x, m.y - a.y);
            else
                session.moveItem(_target, _startRect.x + m.x - a.x, _startRect.y + m.y - a.y);
        } else if (_mode === _modeBand || _mode === _modeBandDragging) {
            _bandEnd = at;
            _mode = _modeBandDragging;
        } else if (_mode === _modeMarquee || _mode === _modeMarqueeDragging) {
            if (_mode === _modeMarquee && canvasView.isClick(_pressPoint, at))
                return;
            _bandEnd = at;
            _mode = _modeMarqueeDragging;
        }
    }

    function _releaseAt(x, y) {
        if (!session) {
            _mode = _modeNone;
            return;
        }
        const at = Qt.point(x, y);
        if (_mode === _modeMoveArmed || _mode === _modeMoving) {
            _moveTo(x, y);
            if (_mode === _modeMoving) {
                session.endGesture();
                _gestureSession = null;
            } else if (_groupMove) {
                session.select(_target);
            }
            _resetInteraction();
            return;
        }
        if (_mode === _modeMarquee || _mode === _modeMarqueeDragging) {
            const dragged = _mode === _modeMarqueeDragging || !canvasView.isClick(_pressPoint, at);
            _mode = _modeNone;
            if (dragged)
                session.selectInRect(canvasView.dragRectMm(_pressPoint, at), _hasModifier(_pressModifiers));
            else if (session.selectionCount === 0 && session.hasBackground)
                _showBackgroundTip(_pressPoint);
            else if (!_hasModifier(_pressModifiers))
                session.clearSelection();
            return;
        }
        if (_mode === _modeBand || _mode === _modeBandDragging) {
            _mode = _modeNone;
            let id;
            if (canvasView.isClick(_pressPoint, at)) {
                const p = canvasView.viewToMm(_pressPoint.x, _pressPoint.y);
                id = session.addTextBoxAt(p.x, p.y);
            } else {
                id = session.addTextBox(canvasView.dragRectMm(_pressPoint, at));
            }
            if (id) {
                tool = 0;
                toolFinished();
                beginEditingSelected();
            }
            return;
        }
        _mode = _modeNone;
    }

    function _doubleClickAt(x, y) {
        if (!session)
            return;
        const p = canvasView.viewToMm(x, y);
        if (editing && _insideEditedBox(p))
            return;
        const id = session.itemAt(p.x, p.y);
        if (id === "")
            return;
        if (_mode === _modeMoving) {
            session.endGesture();
            _gestureSession = null;
        }
        _resetInteraction();
        session.select(id);
        if (session.itemKind(id) === "text")
            beginEditingSelected();
    }

    function _cancelGesture() {
        if ((_mode === _modeMoving || _mode === _modeResizing) && _gestureSession)
            _gestureSession.cancelGesture();
        _gestureSession = null;
        _resetInteraction();
        _pressModifiers = 0;
    }

    function _handlePressAt(handle, x, y) {
        if (!session || session.selectionCount !== 1 || session.selectedId === "")
            return;
        pageArea.forceActiveFocus();
        _handle = handle;
        _pressPoint = Qt.point(x, y);
        _target = session.selectedId;
        _startRect = session.itemRectMm(_target);
        _mode = _modeResizeArmed;
    }

    function _handleMoveTo(x, y) {
        if (!session || (_mode !== _modeResizeArmed && _mode !== _modeResizing))
            return;
        if (_mode === _modeResizeArmed) {
            session.beginGesture("Resize");
            _gestureSession = session;
            _mode = _modeResizing;
        }
        const a = canvasView.viewToMm(_pressPoint.x, _pressPoint.y);
        const m = canvasView.viewToMm(x, y);
        session.resizeItem(_target, canvasView.resizedRect(_startRect, _handle, m.x - a.x, m.y - a.y),
                           canvasView.anchorForHandle(_handle));
    }

    function _handleReleaseAt(x, y) {
        if (_mode === _modeResizing && session) {
            _handleMoveTo(x, y);
            session.endGesture();
            _gestureSession = null;
        }
        _resetInteraction();
    }

    function _keyNudge(key, shift) {
        if (!session || editing || session.selectionCount === 0)
            return false;
        const step = canvasView.nudgeStepMm(!!shift);
        let dx = 0, dy = 0;
        if (key === Qt.Key_Left)
            dx = -step;
        else if (key === Qt.Key_Right)
            dx = step;
        else if (key === Qt.Key_Up)
            dy = -step;
        else if (key === Qt.Key_Down)
            dy = step;
        else
            return false;
        session.nudgeSelected(dx, dy);
        return true;
    }

    function _deleteFromKey() {
        if (!session || editing || session.selectionCount === 0)
            return false;
        session.deleteSelected();
        return true;
    }

    function _selectAllFromKey() {
        if (!session)
            return false;
        // While editing the text field's own Select All has the key.
        if (!editing)
            session.selectAll();
        return true;
    }

    function _returnFromKey() {
        if (!session || editing)
            return false;
        return beginEditingSelected();
    }

    function _escapeFromKey() {
        let used = false;
        if (_mode !== _modeNone) {
            _cancelGesture();
            used = true;
        }
        if (tool !== 0) {
            tool = 0;
            used = true;
        }
        return used;
    }

    function _escapeKeyFromScope() {
        if (escapeLadder)
            return !!escapeLadder();
        if (editing)
            return proxyEditor._escapeFromKey();
        return _escapeFromKey();
    }

    function _zoomFromKey(key, modifiers) {
        if (!(modifiers & Qt.ControlModifier))
            return false;
        if (key === Qt.Key_0)
            fitPage();
        else if (key === Qt.Key_Equal || key === Qt.Key_Plus)
            zoomIn();
        else if (key === Qt.Key_Minus)
            zoomOut();
        else
            return false;
        return true;
    }

    function _showBackgroundTip(at) {
        _tipAt = at;
        _tipShown = true;
        tipTimer.restart();
    }

    function _pushPageSize() {
        canvasView.pageWidthMm = session ? session.pageWidthMm : 0;
        canvasView.pageHeightMm = session ? session.pageHeightMm : 0;
    }

    onSessionChanged: {
        if ((_mode === _modeMoving || _mode === _modeResizing) && _gestureSession && _gestureSession !== session)
            _gestureSession.cancelGesture();
        _gestureSession = null;
        if (_editSession && _editSession !== session && _editSession.editingBoxId !== "")
            _editSession.endTextEdit();
        _editSession = null;
        if (proxyEditor.boxId !== "")
            proxyEditor._teardown();
        _resetInteraction();
        _pushPageSize();
        canvasView.fit();
        _statusTick += 1;
    }

    onVisibleChanged: {
        if (!visible)
            _cancelGesture();
    }

    Component.onCompleted: {
        _pushPageSize();
        canvasView.fit();
    }

    Component.onDestruction: {
        // A drag in progress stays as an undo step.
        if ((_mode === _modeMoving || _mode === _modeResizing) && _gestureSession)
            _gestureSession.endGesture();
        if (_editSession && _editSession.editingBoxId !== "")
            _editSession.endTextEdit();
    }

    Connections {
        target: canvas.session
        ignoreUnknownSignals: true

        function onPageChanged() {
            canvas._pushPageSize();
        }
        function onItemsChanged() {
            canvas._statusTick += 1;
        }
        function onRenderStatusChanged() {
            canvas._statusTick += 1;
        }
        function onEditingChanged() {
            if (canvas.session && canvas.session.editingBoxId !== "")
                return;
            if (proxyEditor.boxId !== "")
                proxyEditor._teardown();
            pageArea.forceActiveFocus();
        }
    }

    TemplateCanvasView {
        id: canvasView

        viewportWidth: pageArea.width
        viewportHeight: pageArea.height
    }

    Rectangle {
        id: zoomBar

        objectName: "zoomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: zoomRow.implicitHeight + 16
        color: Theme.toneD1

        Row {
            id: zoomRow

            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            JToolButton {
                objectName: "zoomOutButton"
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                iconSource: "../images/zoom_out.svg"
                tooltipText: "Zoom out"
                onClicked: canvas.zoomOut()
            }

            ComboBox {
                id: zoomCombo

                objectName: "zoomCombo"
                width: 112
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                model: canvas.zoomChoices
                currentIndex: -1
                displayText: canvasView.zoomPercent + "%"

                onActivated: index => {
                    if (index === 0)
                        canvas.fitPage();
                    else if (index === 1)
                        canvas.fitWidth();
                    else if (index > 1)
                        canvasView.setZoomPercent(parseInt(canvas.zoomChoices[index]));
                    // The same entry must act again when chosen again.
                    currentIndex = -1;
                }

                Connections {
                    target: zoomCombo.popup

                    function onClosed() {
                        canvas._restoreKeyFocus();
                    }
                }
            }

            JToolButton {
                objectName: "zoomInButton"
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                iconSource: "../images/zoom_in.svg"
                tooltipText: "Zoom in"
                onClicked: canvas.zoomIn()
            }
        }
    }

    Item {
        id: pageArea

        objectName: "pageArea"
        anchors.top: zoomBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        focus: true

        readonly property real renderScale: canvasView.renderPxPerMm > 0
                                            ? canvasView.pxPerMm / canvasView.renderPxPerMm : 1

        Keys.onPressed: event => {
            if (canvas._zoomFromKey(event.key, event.modifiers)) {
                event.accepted = true;
                return;
            }
            if (event.matches(StandardKey.SelectAll)) {
                event.accepted = canvas._selectAllFromKey();
                return;
            }
            if (event.key === Qt.Key_Escape) {
                event.accepted = canvas._escapeKeyFromScope();
                return;
            }
            if (canvas.editing)
                return;
            switch (event.key) {
            case Qt.Key_Left:
            case Qt.Key_Right:
            case Qt.Key_Up:
            case Qt.Key_Down:
                event.accepted = canvas._keyNudge(event.key, event.modifiers & Qt.ShiftModifier);
                break;
            case Qt.Key_Delete:
            case Qt.Key_Backspace:
                event.accepted = canvas._deleteFromKey();
                break;
            case Qt.Key_Return:
            case Qt.Key_Enter:
                event.accepted = canvas._returnFromKey();
                break;
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.toneD1
        }

        Rectangle {
            objectName: "pageSheet"
            visible: !!canvas.session
            x: canvasView.offsetX
            y: canvasView.offsetY
            width: canvas.session ? canvas.session.pageWidthMm * canvasView.pxPerMm : 0
            height: canvas.session ? canvas.session.pageHeightMm * canvasView.pxPerMm : 0
            color: Theme.toneW
        }

        Shape {
            id: marginGuide

            readonly property rect area: canvas.session ? canvas._toView(canvas.session.marginRectMm)
                                                        : Qt.rect(0, 0, 0, 0)

            objectName: "marginGuide"
            visible: !!canvas.session
            x: area.x
            y: area.y
            width: area.width
            height: area.height

            ShapePath {
                strokeColor: Theme.toneL1
                strokeWidth: 1
                fillColor: "transparent"
                strokeStyle: ShapePath.DashLine
                dashPattern: [4, 4]
                startX: 0
                startY: 0

                PathLine { x: marginGuide.width; y: 0 }
                PathLine { x: marginGuide.width; y: marginGuide.height }
                PathLine { x: 0; y: marginGuide.height }
                PathLine { x: 0; y: 0 }
            }
        }

        JTemplateBoxLayer {
            objectName: "backgroundItem"
            session: canvas.session
            itemId: "rv-background"
            view: canvasView
            opacity: 0.6
            visible: !!canvas.session && canvas.session.hasBackground
        }

        Repeater {
            id: boxItems

            model: canvas.session ? canvas.session.itemIds : []

            delegate: JTemplateBoxLayer {
                required property string modelData

                objectName: "boxItem_" + modelData
                session: canvas.session
                itemId: modelData
                view: canvasView
                // The faint real render behind the editor's own text.
                opacity: canvas.session && modelData === canvas.session.editingBoxId && !proxyEditor.strokeMode
                         ? 0.35 : 1.0
            }
        }

        Repeater {
            id: overlays

            model: canvas.session ? canvas.session.itemIds : []

            delegate: Item {
                id: overlay

                required property string modelData
                readonly property string itemId: modelData
                readonly property alias badge: badgeItem
                readonly property alias failedOutline: outline
                readonly property rect area: canvas.session && canvas.session.revision >= 0
                                             ? canvas._toView(canvas.session.itemRectMm(itemId))
                                             : Qt.rect(0, 0, 0, 0)
                readonly property var status: canvas._statusTick >= 0 && canvas.session
                                              ? canvas.session.renderStatus(itemId) : ({})

                x: area.x
                y: area.y
                width: area.width
                height: area.height

                Shape {
                    id: outline

                    objectName: "failedOutline_" + overlay.itemId
                    anchors.fill: parent
                    visible: overlay.status.state === "failed"

                    ShapePath {
                        strokeColor: Theme.toneTangerine
                        strokeWidth: 1.5
                        fillColor: "transparent"
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [4, 3]
                        startX: 0
                        startY: 0

                        PathLine { x: outline.width; y: 0 }
                        PathLine { x: outline.width; y: outline.height }
                        PathLine { x: 0; y: outline.height }
                        PathLine { x: 0; y: 0 }
                    }

                    HoverHandler {
                        id: outlineHover
                    }

                    // The engine's error text comes from outside: plain text only.
                    JTemplateFieldToolTip {
                        objectName: "failedTip"
                        text: canvas.failedRenderText.arg(overlay.status.error || "")
                        active: outlineHover.hovered && outline.visible
                    }
                }

                JTemplateWarningBadge {
                    id: badgeItem

                    objectName: "badge_" + overlay.itemId
                    x: overlay.width - width / 2
                    y: -height / 2
                    tooltipText: canvas.overflowTipText
                    visible: canvas._statusTick >= 0 && !!canvas.support && !!canvas.session
                             && canvas.support.overflowingBoxIds(canvas.session).indexOf(overlay.itemId) >= 0
                }
            }
        }

        Repeater {
            model: canvas.session ? canvas.session.selectedIds : []

            delegate: Rectangle {
                required property string modelData
                readonly property rect area: canvas.session && canvas.session.revision >= 0
                                             ? canvas._toView(canvas.session.itemRectMm(modelData))
                                             : Qt.rect(0, 0, 0, 0)

                objectName: "selectionOutline_" + modelData
                x: area.x
                y: area.y
                width: area.width
                height: area.height
                visible: area.width > 0 && area.height > 0
                color: "transparent"
                border.width: 2.5
                border.color: Theme.toneBlue
            }
        }

        Rectangle {
            readonly property rect area: canvas._toView(canvasView.dragRectMm(canvas._pressPoint, canvas._bandEnd))

            objectName: "rubberBand"
            visible: canvas._mode === canvas._modeBandDragging || canvas._mode === canvas._modeMarqueeDragging
            x: area.x
            y: area.y
            width: area.width
            height: area.height
            color: "transparent"
            border.width: 1
            border.color: Theme.toneBlue
        }

        MouseArea {
            id: mouseArea

            objectName: "pageMouseArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.MiddleButton
            hoverEnabled: false
            preventStealing: true
            cursorShape: canvas.tool === 1 ? Qt.CrossCursor : Qt.ArrowCursor

            onPressed: mouse => {
                if (mouse.button === Qt.MiddleButton) {
                    canvas._panning = true;
                    canvas._panLast = Qt.point(mouse.x, mouse.y);
                    return;
                }
                canvas._pressAt(mouse.x, mouse.y, mouse.modifiers);
            }
            onPositionChanged: mouse => {
                if (canvas._panning) {
                    canvasView.panBy(mouse.x - canvas._panLast.x, mouse.y - canvas._panLast.y);
                    canvas._panLast = Qt.point(mouse.x, mouse.y);
                    return;
                }
                canvas._moveTo(mouse.x, mouse.y);
            }
            onReleased: mouse => {
                if (mouse.button === Qt.MiddleButton) {
                    canvas._panning = false;
                    return;
                }
                canvas._releaseAt(mouse.x, mouse.y);
            }
            onDoubleClicked: mouse => {
                if (mouse.button === Qt.LeftButton)
                    canvas._doubleClickAt(mouse.x, mouse.y);
            }
            onCanceled: {
                canvas._panning = false;
                canvas._cancelGesture();
            }
            onWheel: wheel => {
                if (wheel.modifiers & Qt.ControlModifier) {
                    const steps = wheel.angleDelta.y / 120;
                    if (steps !== 0)
                        canvasView.zoomAtPoint(Math.pow(1.1, steps), wheel.x, wheel.y);
                } else {
                    const dx = wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 8;
                    const dy = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 8;
                    canvasView.panBy(dx, dy);
                }
                wheel.accepted = true;
            }
        }

        PinchHandler {
            id: pinch

            property real lastScale: 1.0

            target: null
            onActiveChanged: lastScale = 1.0
            onScaleChanged: {
                if (!active || lastScale <= 0)
                    return;
                canvasView.zoomAtPoint(scale / lastScale, centroid.position.x, centroid.position.y);
                lastScale = scale;
            }
        }

        Text {
            readonly property rect margins: canvas.session ? canvas._toView(canvas.session.marginRectMm)
                                                           : Qt.rect(0, 0, 0, 0)

            objectName: "emptyPageHint"
            visible: canvas._statusTick >= 0 && !!canvas.support && !!canvas.session
                     && canvas.support.nextStep(canvas.session) === "addTextBox"
            // Our own constant text; the one place that keeps styled text.
            textFormat: Text.StyledText
            text: canvas.tool === 1
                  ? "Drag on the page to draw a text box."
                  : "Click <b>+ New Text Box</b> on the left, or choose <b>Draw New Text Box</b> and drag on the page."
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            // Dark enough to read on the white page.
            color: Theme.toneD2
            font: Theme.descriptionText
            width: margins.width
            x: margins.x
            y: margins.y + (margins.height - height) / 2
            enabled: false
        }

        JTemplateSelectionHandles {
            id: handles

            objectName: "selectionHandles"
            anchors.fill: parent
            view: canvasView
            visible: !!canvas.session && canvas.session.selectionCount === 1 && !canvas.editing
            rectMm: canvas.session && canvas.session.revision >= 0 ? canvas.session.selectedRectMm
                                                                     : Qt.rect(0, 0, 0, 0)
            cornersOnly: !!canvas.session && canvas.session.selectedKind === "svg"

            onHandlePressed: (handle, x, y) => canvas._handlePressAt(handle, x, y)
            onHandleMoved: (x, y) => canvas._handleMoveTo(x, y)
            onHandleReleased: (x, y) => canvas._handleReleaseAt(x, y)
            onHandleCanceled: canvas._cancelGesture()
        }

        JTemplateTextEditor {
            id: proxyEditor

            objectName: "textEditor"
            x: canvasView.offsetX
            y: canvasView.offsetY
            width: canvas.session ? canvas.session.pageWidthMm * canvasView.pxPerMm : 0
            height: canvas.session ? canvas.session.pageHeightMm * canvasView.pxPerMm : 0
            session: canvas.session
            pxPerMm: canvasView.pxPerMm
        }

        JTemplateFieldToolTip {
            objectName: "backgroundTip"
            x: canvas._tipAt.x
            y: canvas._tipAt.y + 16
            delay: 0
            text: canvas.backgroundTipText
            active: canvas._tipShown
        }

        Timer {
            id: tipTimer

            interval: 3000
            onTriggered: canvas._tipShown = false
        }
    }
}
