pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import "PreviewViewMath.js" as ViewMath

// The four margin lines over the paper, each draggable along its axis, and
// the corner handles that move two lines at once while the margins are
// unlinked. Linked margins are written on every move (all four together);
// unlinked ones only on release. Each drag is one "Margins" undo step.
Item {
    id: lines

    property JSettings settings: null
    property PlotterConfigManager plotter: null
    property LayoutHistory history: null
    property SvgConverter converter: null
    // View pixels per millimetre at zoom 1.
    property real pxPerMM: 1
    property real viewScale: 1
    property bool eggMode: false
    // Half the width of a line's hit area.
    property real hitReach: 3

    readonly property bool linked: settings ? settings.linkMargins : false
    readonly property var paperMM: ({
            "width": settings ? Math.max(settings.paperX, 1) : 1,
            "height": settings ? Math.max(settings.paperY, 1) : 1
        })
    readonly property var margins: ({
            "left": settings ? settings.xMargin : 0,
            "right": settings ? settings.xMarginRight : 0,
            "top": settings ? settings.yMargin : 0,
            "bottom": settings ? settings.yMarginBottom : 0
        })
    readonly property var minimums: ({
            "left": plotter ? plotter.leftMarginMin : 0,
            "right": plotter ? plotter.rightMarginMin : 0,
            "top": plotter ? plotter.topMarginMin : 0,
            "bottom": plotter ? plotter.bottomMarginMin : 0
        })
    // Line positions while an unlinked drag holds them; NaN follows the settings.
    property var held: ({
            "left": NaN,
            "right": NaN,
            "top": NaN,
            "bottom": NaN
        })
    property bool gestureOpen: false
    readonly property real zoom: Math.max(0.1, Math.min(10, viewScale))
    readonly property real hairline: eggMode ? 1 : 1 / zoom
    readonly property real lineOpacity: eggMode ? 0.2 : 1.0

    signal changed

    function position(side) {
        const h = held[side];
        return isNaN(h) ? ViewMath.linePosition(side, paperMM, margins, pxPerMM) : h;
    }

    function hold(side, value) {
        const next = Object.assign({}, held);
        next[side] = value;
        held = next;
    }

    function releaseHolds() {
        held = {
            "left": NaN,
            "right": NaN,
            "top": NaN,
            "bottom": NaN
        };
    }

    function limitPx(side) {
        return ViewMath.lineLimitsPx(side, linked, paperMM, margins, minimums, pxPerMM);
    }

    function openGesture() {
        if (gestureOpen || !history)
            return;
        history.beginGesture("Margins");
        gestureOpen = true;
    }

    function closeGesture() {
        if (!gestureOpen)
            return;
        gestureOpen = false;
        if (history)
            history.endGesture();
    }

    function writeMargin(side, value) {
        switch (side) {
        case "left":
            settings.xMargin = value;
            break;
        case "right":
            settings.xMarginRight = value;
            break;
        case "top":
            settings.yMargin = value;
            break;
        case "bottom":
            settings.yMarginBottom = value;
            break;
        }
    }

    // A linked drag writes all four margins on every move.
    function dragLinked(side, pos) {
        const value = ViewMath.marginAt(side, pos, paperMM, pxPerMM, minimums[side]);
        openGesture();
        plotter.applyLinkedMargins(value);
        changed();
    }

    function finish(sides, write) {
        openGesture();
        if (write) {
            for (const side of sides) {
                const value = ViewMath.marginAt(side, position(side), paperMM, pxPerMM, minimums[side]);
                if (linked)
                    plotter.applyLinkedMargins(value);
                else
                    writeMargin(side, value);
            }
        }
        releaseHolds();
        if (converter)
            converter.onMarginsOrPaperChanged();
        changed();
        closeGesture();
    }

    function cancel(sides) {
        if (gestureOpen)
            finish(sides, false);
        else
            releaseHolds();
    }

    Component.onDestruction: closeGesture()

    // The drawable area's outline, kept clear of the lines' own arithmetic.
    Rectangle {
        readonly property real w: Math.max(0, lines.position("right") + 1 - lines.position("left"))
        readonly property real h: Math.max(0, lines.position("bottom") + 1 - lines.position("top"))

        objectName: "marginOutline"
        visible: !lines.eggMode
        x: lines.position("left")
        y: lines.position("top")
        width: w
        height: h
        color: "transparent"
        border.color: "yellow"
        border.width: Math.min(lines.hairline, Math.min(w, h) / 2)
        opacity: 0.5
    }

    component Line: Item {
        id: line

        required property string side
        readonly property bool vertical: side === "left" || side === "right"
        readonly property real pos: lines.position(side)
        // How far the line is drawn outside the drawable area.
        readonly property real outset: {
            const marginPx = side === "left" || side === "top" ? pos
                : (vertical ? lines.width : lines.height) - pos - 1;
            return Math.max(0, Math.min(Math.min(lines.zoom, 1) / lines.zoom, marginPx));
        }
        property real grab: 0

        objectName: side + "MarginLine"
        x: vertical ? pos - lines.hitReach : 0
        y: vertical ? 0 : pos - lines.hitReach
        width: vertical ? 2 * lines.hitReach + 1 : lines.width
        height: vertical ? lines.height : 2 * lines.hitReach + 1

        Rectangle {
            x: line.vertical ? lines.hitReach + (line.side === "left" ? -line.outset : line.outset) : 0
            y: line.vertical ? 0 : lines.hitReach + (line.side === "top" ? -line.outset : line.outset)
            width: line.vertical ? lines.hairline : line.width
            height: line.vertical ? line.height : lines.hairline
            color: "#DD3366"
            opacity: lines.lineOpacity
        }

        MouseArea {
            id: area

            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            cursorShape: line.vertical ? Qt.SizeHorCursor : Qt.SizeVerCursor

            function along(mouse) {
                const p = mapToItem(lines, mouse.x, mouse.y);
                return line.vertical ? p.x : p.y;
            }

            onPressed: mouse => {
                line.grab = along(mouse) - line.pos;
                lines.hold(line.side, line.pos);
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return;
                const limit = lines.limitPx(line.side);
                const pos = Math.max(limit.low, Math.min(limit.high, along(mouse) - line.grab));
                if (lines.linked) {
                    lines.releaseHolds();
                    lines.dragLinked(line.side, pos);
                } else {
                    lines.hold(line.side, pos);
                }
            }
            onReleased: lines.finish([line.side], true)
            onCanceled: lines.cancel([line.side])
        }
    }

    Line { side: "left" }
    Line { side: "right" }
    Line { side: "top" }
    Line { side: "bottom" }

    // Corners take priority over the lines and move both of theirs.
    component Corner: Item {
        id: corner

        required property string horizontal
        required property string vertical
        readonly property int size: 14

        objectName: vertical + horizontal.charAt(0).toUpperCase() + horizontal.slice(1) + "MarginCorner"
        visible: !lines.linked
        x: lines.position(horizontal) - size / 2
        y: lines.position(vertical) - size / 2
        width: size
        height: size
        z: 1

        MouseArea {
            property point grab

            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            cursorShape: (corner.horizontal === "left") === (corner.vertical === "top") ? Qt.SizeFDiagCursor
                : Qt.SizeBDiagCursor

            onPressed: mouse => {
                const p = mapToItem(lines, mouse.x, mouse.y);
                grab = Qt.point(p.x - lines.position(corner.horizontal), p.y - lines.position(corner.vertical));
                lines.hold(corner.horizontal, lines.position(corner.horizontal));
                lines.hold(corner.vertical, lines.position(corner.vertical));
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return;
                const p = mapToItem(lines, mouse.x, mouse.y);
                const h = lines.limitPx(corner.horizontal);
                const v = lines.limitPx(corner.vertical);
                lines.hold(corner.horizontal, Math.max(h.low, Math.min(h.high, p.x - grab.x)));
                lines.hold(corner.vertical, Math.max(v.low, Math.min(v.high, p.y - grab.y)));
            }
            onReleased: lines.finish([corner.horizontal, corner.vertical], true)
            onCanceled: lines.cancel([corner.horizontal, corner.vertical])
        }
    }

    Corner { horizontal: "left"; vertical: "top" }
    Corner { horizontal: "right"; vertical: "top" }
    Corner { horizontal: "left"; vertical: "bottom" }
    Corner { horizontal: "right"; vertical: "bottom" }
}
