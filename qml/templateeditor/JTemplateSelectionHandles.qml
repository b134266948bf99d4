pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import RivvelVantorUi

// The eight resize handles around one selected item. They only report
// presses and drags in the parent's (the page area's) pixels; the canvas
// runs the gesture.
Item {
    id: handles

    property TemplateCanvasView view: null
    property rect rectMm: Qt.rect(0, 0, 0, 0)
    property bool cornersOnly: false
    readonly property int handleHitSize: 14

    signal handlePressed(int handle, real x, real y)
    signal handleMoved(real x, real y)
    signal handleReleased(real x, real y)
    signal handleCanceled

    readonly property rect _viewRect: {
        if (!view)
            return Qt.rect(0, 0, 0, 0);
        // Read so that the rectangle follows the zoom and the scroll.
        void view.pxPerMm;
        void view.offsetX;
        void view.offsetY;
        return view.mmRectToView(rectMm);
    }
    readonly property var _fx: [0, 0.5, 1, 1, 1, 0.5, 0, 0]
    readonly property var _fy: [0, 0, 0, 0.5, 1, 1, 1, 0.5]
    readonly property var _cursors: [Qt.SizeFDiagCursor, Qt.SizeVerCursor, Qt.SizeBDiagCursor, Qt.SizeHorCursor,
        Qt.SizeFDiagCursor, Qt.SizeVerCursor, Qt.SizeBDiagCursor, Qt.SizeHorCursor]

    Repeater {
        model: 8

        delegate: Item {
            id: handle

            required property int index

            objectName: "handle" + index
            visible: !handles.cornersOnly || index % 2 === 0
            width: handles.handleHitSize
            height: handles.handleHitSize
            x: handles._viewRect.x + handles._fx[index] * handles._viewRect.width - width / 2
            y: handles._viewRect.y + handles._fy[index] * handles._viewRect.height - height / 2

            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                color: Theme.toneBlue
                border.width: 1
                border.color: Theme.toneW
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                preventStealing: true
                cursorShape: handles._cursors[handle.index]

                function pagePoint(mouse) {
                    return mapToItem(handles.parent, mouse.x, mouse.y);
                }

                onPressed: mouse => {
                    const p = pagePoint(mouse);
                    handles.handlePressed(handle.index, p.x, p.y);
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return;
                    const p = pagePoint(mouse);
                    handles.handleMoved(p.x, p.y);
                }
                onReleased: mouse => {
                    const p = pagePoint(mouse);
                    handles.handleReleased(p.x, p.y);
                }
                onCanceled: handles.handleCanceled()
            }
        }
    }
}
