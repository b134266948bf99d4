pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "JColorSettingsMath.js" as DragMath
import RivvelVantor
import RivvelVantorUi

// One key of the tool assignment host: drag handle, name (a click shows or
// hides the key in the preview, a drag reorders), tool chooser and tool
// options button.
Item {
    id: row

    required property int index
    required property string key
    required property bool hidden
    required property int entry
    required property var host

    readonly property RvTool currentTool: entry > 0 ? host.toolAt(entry - 1) : null
    readonly property bool dragging: host.dragSource === index
    readonly property bool colorKeys: DragMath.groupingIndex(host.groupingInt) === 0
    property real dragOffset: 0
    property real dragStartY: 0

    function setChooser() {
        chooser.currentIndex = Math.min(entry, chooser.count - 1);
    }

    // Drag arithmetic in the list's coordinates.
    function beginDrag(item, x, y) {
        dragStartY = item.mapToItem(row, x, y).y;
        host.dragSource = index;
        host.insertionIndex = index;
    }
    // The list's own y plus its scroll is the position among the rows.
    function moveDrag(item, x, y) {
        dragOffset = item.mapToItem(row, x, y).y - dragStartY;
        const inList = item.mapToItem(host.list, x, y);
        host.insertionIndex = DragMath.insertionIndex(inList.y, host.list.contentY, host.rowModel.count);
    }
    function endDrag() {
        const source = host.dragSource;
        const insertion = host.insertionIndex;
        host.dragSource = -1;
        host.insertionIndex = -1;
        dragOffset = 0;
        host.drop(source, insertion);
    }

    objectName: "keyRow_" + index
    implicitHeight: DragMath.rowHeight
    height: DragMath.rowHeight
    z: dragging ? 2 : 0
    onEntryChanged: setChooser()
    Component.onCompleted: setChooser()

    Connections {
        target: row.host

        function onToolEntriesRebuilt() {
            row.setChooser();
        }
    }

    Rectangle {
        id: body

        width: row.width
        height: row.height
        y: row.dragOffset
        opacity: row.dragging ? 0.5 : 1
        scale: row.dragging ? 1.02 : 1
        color: row.index % 2 === 0 ? Theme.toneW : Theme.toneL1

        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 6
            spacing: 6
            // A skipped key is greyed as a whole.
            opacity: row.hidden ? 0.4 : 1

            Text {
                id: handle

                objectName: "dragHandle"
                Layout.preferredWidth: 22
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "\u22EE\u22EE"
                font.pixelSize: 16
                color: Theme.toneD3

                MouseArea {
                    id: handleArea

                    anchors.fill: parent
                    cursorShape: Qt.SizeVerCursor
                    preventStealing: true
                    onPressed: mouse => row.beginDrag(handleArea, mouse.x, mouse.y)
                    onPositionChanged: mouse => {
                        if (row.dragging)
                            row.moveDrag(handleArea, mouse.x, mouse.y);
                    }
                    onReleased: row.endDrag()
                    onCanceled: row.endDrag()
                }
            }

            // The key's name: click to show or hide, drag past 5 px to reorder;
            // a colour's swatch opens its name.
            Item {
                id: nameArea

                objectName: "nameArea"
                Layout.preferredWidth: 180
                Layout.fillHeight: true

                MouseArea {
                    id: nameMouse

                    property real pressX: 0
                    property real pressY: 0
                    property bool moved: false

                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton
                    onPressed: mouse => {
                        pressX = mouse.x;
                        pressY = mouse.y;
                        moved = false;
                    }
                    onPositionChanged: mouse => {
                        if (!pressed)
                            return;
                        if (!row.dragging && DragMath.pastDragThreshold(pressX, pressY, mouse.x, mouse.y)) {
                            moved = true;
                            preventStealing = true;
                            row.beginDrag(nameMouse, pressX, pressY);
                        }
                        if (row.dragging)
                            row.moveDrag(nameMouse, mouse.x, mouse.y);
                    }
                    onReleased: {
                        preventStealing = false;
                        if (row.dragging)
                            row.endDrag();
                    }
                    onCanceled: {
                        preventStealing = false;
                        if (row.dragging)
                            row.endDrag();
                    }
                    onClicked: {
                        if (!moved)
                            row.host.toggleVisibility(row.index);
                    }
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 6

                    Text {
                        objectName: "keyName"
                        Layout.fillWidth: true
                        text: row.host.keyDisplayName(row.key)
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.strikeout: row.hidden
                        color: row.hidden ? Theme.toneD3 : Theme.toneD1
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: "keySwatch"
                        visible: row.colorKeys
                        implicitWidth: 21
                        implicitHeight: 21
                        color: "#" + row.key.slice(-6)
                        border.color: Theme.toneL3

                        // The colour's name for the plotter's prompts.
                        MouseArea {
                            objectName: "swatchArea"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: row.host.openColorName(row.key)
                        }
                    }
                }

                JToolTip {
                    text: "Click to show/hide in preview | Drag to reorder tools (Top to bottom >>> first to last)"
                    active: nameMouse.containsMouse && !nameMouse.pressed
                }
            }

            JComboBoxHover {
                id: chooser

                objectName: "toolChooser"
                Layout.fillWidth: true
                model: row.host.toolEntries
                textRole: "name"
                tooltipText: DragMath.chooserTooltip(row.host.groupingInt)
                onActivated: index => row.host.choose(row.index, index)

                delegate: ItemDelegate {
                    id: toolEntry
                    required property string name
                    required property color swatch
                    required property bool isSkip
                    required property int index

                    width: chooser.width
                    highlighted: chooser.highlightedIndex === index
                    contentItem: RowLayout {
                        spacing: 8
                        Rectangle {
                            visible: !toolEntry.isSkip
                            implicitWidth: 21
                            implicitHeight: 21
                            color: toolEntry.swatch
                            border.color: Theme.toneL3
                        }
                        Text {
                            Layout.fillWidth: true
                            text: toolEntry.name
                            textFormat: Text.PlainText
                            font: Theme.descriptionText
                            color: toolEntry.isSkip ? Theme.toneD3 : Theme.toneD1
                            elide: Text.ElideRight
                        }
                    }
                }
                contentItem: RowLayout {
                    spacing: 8
                    Item {
                        implicitWidth: 2
                    }
                    Rectangle {
                        visible: row.entry > 0
                        implicitWidth: 21
                        implicitHeight: 21
                        color: row.entry > 0 && row.entry < chooser.count ? row.host.toolEntries.get(row.entry).swatch : "transparent"
                        border.color: Theme.toneL3
                    }
                    Text {
                        objectName: "chooserText"
                        Layout.fillWidth: true
                        // Read from the entries, so a renamed tool shows at once.
                        text: row.entry < row.host.toolEntries.count ? row.host.toolEntries.get(row.entry).name : ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.strikeout: row.entry === 0 && row.hidden
                        color: row.entry === 0 ? Theme.toneD3 : Theme.toneD1
                        elide: Text.ElideRight
                    }
                }
            }

            // The tip also explains the button while it is disabled.
            Item {
                objectName: "toolOptionsArea"
                visible: row.host.advancedMode
                implicitWidth: optionsButton.implicitWidth
                implicitHeight: optionsButton.implicitHeight

                ToolButton {
                    id: optionsButton

                    objectName: "toolOptions"
                    anchors.fill: parent
                    enabled: row.currentTool !== null
                    text: "\u22EF"
                    font.pixelSize: 18
                    onClicked: row.host.openOptionsMenu(optionsButton, row.index)
                }
                HoverHandler {
                    id: optionsHover
                }
                JToolTip {
                    text: row.currentTool ? "Tool Options" : "Select a tool to configure overrides"
                    active: optionsHover.hovered
                    essential: row.currentTool === null
                }
            }
        }
    }
}
