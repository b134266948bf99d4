pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import "JPaletteMath.js" as PaletteMath

// The palette's wells drawn as a map: one column per distinct X, its wells
// stacked by Y (the largest at the top), each a well cell coloured by the
// tools of the selected toolset. In its interactive form a click on a well
// reports its number, for picking a tool's wells.
Item {
    id: map

    // Not "palette": every item has a colour palette of that name.
    property RvPaletteWrapper paletteObject: null
    property RvToolLibrary library: App.toolLibrary
    property bool interactive: false
    property RvTool selectedTool: null
    // The palette under which the selected tool's wells are edited.
    property string paletteUuid: paletteObject ? "" + paletteObject.uuid() : ""
    // Shifts in millimetres of the palette; negative moves left and up.
    property real horizontalOffsetMM: 0
    property real verticalOffsetMM: 0
    property real labelScale: 0.4

    property var roles: []
    // Read again on every refresh: the wells change without a property signal.
    readonly property var wells: revision >= 0 ? PaletteMath.wellsOf(paletteObject) : []
    readonly property var layout: PaletteMath.mapLayout(wells, paletteObject ? paletteObject.realWidthMM : 0,
                                                        paletteObject ? paletteObject.realHeightMM : 0)
    readonly property var placement: layout ? PaletteMath.fit(layout.doc.width, layout.doc.height, width, height)
                                            : PaletteMath.fit(0, 0, 0, 0)
    property int revision: 0

    signal locationClicked(int locationNumber, real globalX, real globalY)

    function refreshRoles() {
        revision += 1;
        roles = PaletteMath.rolesOf(library, paletteObject);
    }

    function roleOf(index) {
        return index < roles.length ? roles[index] : PaletteMath.unassignedRole(index);
    }

    function viewRect(rect) {
        const r = PaletteMath.toView(rect, layout.doc, placement);
        r.x += horizontalOffsetMM * placement.scale;
        r.y += verticalOffsetMM * placement.scale;
        return r;
    }

    onPaletteObjectChanged: refreshRoles()
    Component.onCompleted: refreshRoles()

    Connections {
        target: map.paletteObject
        ignoreUnknownSignals: true

        function onLocationsChanged() {
            map.refreshRoles();
        }
        function onDimensionsChanged() {
            map.refreshRoles();
        }
    }

    Connections {
        target: map.library
        ignoreUnknownSignals: true

        function onPaletteRolesInvalidated() {
            Qt.callLater(map.refreshRoles);
        }
    }

    Rectangle {
        objectName: "mapBackground"
        readonly property var rect: map.layout ? map.viewRect(map.layout.doc) : null
        visible: map.layout !== null && map.layout.showBackground
        x: rect ? rect.x : 0
        y: rect ? rect.y : 0
        width: rect ? rect.width : 0
        height: rect ? rect.height : 0
        color: "#2b2b2b"
        border.color: "#000000"
        radius: PaletteMath.cornerRadius * map.placement.scale
    }

    Repeater {
        model: map.layout ? map.layout.cells : []

        JPaletteLocationCell {
            required property var modelData
            required property int index
            // Bound to this file's scope, a well still reads the map while
            // the Repeater removes it after the layout went away.
            readonly property var rect: map.layout ? map.viewRect(modelData) : Qt.rect(0, 0, 0, 0)

            objectName: "well_" + modelData.number
            x: rect.x
            y: rect.y
            width: rect.width
            height: rect.height
            role: map.roleOf(index)
            labelScale: map.labelScale
            cornerRadius: PaletteMath.cornerRadius * map.placement.scale
            interactive: map.interactive
            selectedTool: map.selectedTool
            paletteUuid: map.paletteUuid
            onClicked: (number, gx, gy) => map.locationClicked(number, gx, gy)
        }
    }
}
