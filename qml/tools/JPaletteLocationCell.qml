pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import "JPaletteMath.js" as PaletteMath
import RivvelVantor
import RivvelVantorUi

// One well of a palette: filled with the colours of the tools that refill
// there, a round marker when it is a water dip, its number, and a hover text
// that says who uses it.
Item {
    id: cell

    // A role record: locationNumber, state, refillTools, waterRoles, labelColorHex.
    property var role: ({
            "locationNumber": 0,
            "state": "unassigned",
            "refillTools": [],
            "waterRoles": []
        })
    property real labelScale: 0.4
    property real cornerRadius: 4
    property bool interactive: false
    // The tool whose wells are being edited, and the palette they belong to.
    property RvTool selectedTool: null
    property string paletteUuid: ""

    readonly property color unassignedColor: "#9aa0a6"
    // Labels of empty wells: light on the generated map's dark ground.
    property color emptyLabelColor: "#d3d6da"
    readonly property bool filled: role.state === "paint" || role.state === "shared"
    readonly property bool hasWater: (role.waterRoles || []).length > 0
    readonly property real markerSize: PaletteMath.markerSize(width, height)
    readonly property var hover: PaletteMath.hoverText(role, toolInfo())
    readonly property alias hovered: hoverArea.containsMouse

    signal clicked(int locationNumber, real globalX, real globalY)

    // What the hover text needs to know about the selected tool.
    function toolInfo() {
        const tool = selectedTool;
        if (!tool)
            return null;
        const number = role.locationNumber;
        const uses = action => paletteUuid !== "" && tool["usesPalette" + action + "Location"] !== undefined
                     && tool["usesPalette" + action + "Location"](paletteUuid, number);
        return {
            "name": tool.name,
            "isCustom": tool.isCustom === true,
            "primes": uses("Prime"),
            "preRefills": uses("PreRefill"),
            "postRefills": uses("PostRefill")
        };
    }

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: cell.cornerRadius
        color: "transparent"
        clip: true
        border.width: cell.interactive && hoverArea.containsMouse ? 3 : 1
        border.color: cell.filled ? "#000000" : cell.unassignedColor

        Row {
            objectName: "bands"
            anchors.fill: parent
            anchors.margins: frame.border.width
            visible: cell.filled

            Repeater {
                model: cell.filled ? PaletteMath.bandColors(cell.role.refillTools) : []

                Rectangle {
                    required property string modelData

                    // Bound to this file's scope, a band still reads the cell
                    // while the Repeater removes it, with no parent by then.
                    width: parent ? parent.width / PaletteMath.bandColors(cell.role.refillTools).length : 0
                    height: parent ? parent.height : 0
                    color: modelData
                }
            }
        }
    }

    Rectangle {
        objectName: "waterMarker"
        visible: cell.hasWater
        width: cell.markerSize
        height: cell.markerSize
        radius: width / 2
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Math.max(1, cell.markerSize * 0.25)
        color: "#4aa3df"
        border.color: "#ffffff"
    }

    Text {
        objectName: "label"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: cell.hasWater ? -0.4 * cell.markerSize : 0
        anchors.verticalCenterOffset: cell.hasWater ? 0.4 * cell.markerSize : 0
        text: cell.role.locationNumber
        font.bold: true
        font.pixelSize: PaletteMath.labelPixelSize(cell.width, cell.height, cell.labelScale)
        color: cell.role.labelColorHex ? cell.role.labelColorHex : cell.emptyLabelColor
        style: cell.role.state === "shared" ? Text.Outline : Text.Normal
        styleColor: Qt.colorEqual(color, "#000000") ? "#ffffff" : "#000000"
    }

    MouseArea {
        id: hoverArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: cell.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        acceptedButtons: cell.interactive ? Qt.LeftButton : Qt.NoButton
        onClicked: mouse => {
            const global = mapToGlobal(mouse.x, mouse.y);
            cell.clicked(cell.role.locationNumber, global.x, global.y);
        }
    }

    ToolTip {
        id: hoverTip

        objectName: "hoverTip"
        visible: hoverArea.containsMouse
        delay: 500
        timeout: 6000
        width: Math.min(implicitWidth, 360)
        text: (cell.hover.warning ? "\u26A0 " : "") + cell.hover.text
        contentItem: Text {
            text: hoverTip.text
            wrapMode: Text.Wrap
            font: Theme.descriptionText
            color: Theme.toneW
        }
        background: Rectangle {
            radius: 4
            color: cell.hover.warning ? Theme.toneTangerine : Theme.toneD1
        }
    }
}
