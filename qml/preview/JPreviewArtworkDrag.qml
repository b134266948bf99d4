import QtQuick
import RivvelVantor
import "PreviewViewMath.js" as ViewMath

// The surface over the paper that moves the artwork. It lives inside the
// zoomed container, so its pointer positions are unzoomed paper pixels and a
// drag measures the same millimetres at any zoom. A drag is one "Move" undo
// step, opened on the first real movement so that the presses of a double
// click leave no empty step; a double click fits and centres instead.
MouseArea {
    id: surface

    property SvgConverter converter: null
    property JSettings settings: null
    property LayoutHistory history: null
    // View pixels per millimetre at zoom 1.
    property real pxPerMM: 1
    // Movements shorter than this don't start a drag.
    property real threshold: 2

    property point last
    property bool dragging: false
    property bool gestureOpen: false

    signal pressedAt
    signal moved

    function openGesture() {
        if (gestureOpen || !history)
            return;
        history.beginGesture("Move");
        gestureOpen = true;
    }

    function closeGesture() {
        if (!gestureOpen)
            return;
        gestureOpen = false;
        if (history)
            history.endGesture();
    }

    // Applies the movement since the last position; true when it moved.
    function apply(x, y) {
        const mm = ViewMath.dragToMM(x - last.x, y - last.y, pxPerMM);
        last = Qt.point(x, y);
        if (mm.x === 0 && mm.y === 0)
            return false;
        openGesture();
        settings.svgXoffset = settings.svgXoffset + mm.x;
        settings.svgYoffset = settings.svgYoffset + mm.y;
        return true;
    }

    acceptedButtons: Qt.LeftButton
    preventStealing: true

    onPressed: mouse => {
        last = Qt.point(mouse.x, mouse.y);
        dragging = false;
        pressedAt();
    }
    onPositionChanged: mouse => {
        if (!dragging) {
            if (Math.abs(mouse.x - last.x) < threshold && Math.abs(mouse.y - last.y) < threshold)
                return;
            dragging = true;
        }
        if (apply(mouse.x, mouse.y)) {
            if (converter)
                converter.artWasJustCentered = false;
            moved();
        }
    }
    onReleased: mouse => {
        if (dragging)
            apply(mouse.x, mouse.y);
        dragging = false;
        moved();
        closeGesture();
    }
    onCanceled: {
        dragging = false;
        closeGesture();
    }
    onDoubleClicked: {
        closeGesture();
        if (converter)
            converter.userFitAndCenter();
    }
    Component.onDestruction: closeGesture()
}
