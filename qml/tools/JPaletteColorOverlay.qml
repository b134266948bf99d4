pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import "JPaletteMath.js" as PaletteMath
import RivvelVantorUi

// Round well markers laid over the palette's own picture, where the
// palette's SVG preview draws its wells.
Item {
    id: overlay

    property RvPaletteWrapper paletteObject: null
    property RvToolLibrary library: App.toolLibrary
    property RvTool selectedTool: null
    // The part of this item the picture covers.
    property rect pictureArea: Qt.rect(0, 0, width, height)

    readonly property real markerDiameter: 16
    property var roles: []
    property int revision: 0
    // Read again on every refresh: the wells change without a property signal.
    readonly property var wells: revision >= 0 ? PaletteMath.wellsOf(paletteObject) : []
    readonly property var layout: PaletteMath.overlayLayout(wells,
                                                            paletteObject ? paletteObject.realWidthMM : 0,
                                                            paletteObject ? paletteObject.realHeightMM : 0)
    readonly property var placement: layout ? PaletteMath.fit(layout.width, layout.height, pictureArea.width, pictureArea.height)
                                            : PaletteMath.fit(0, 0, 0, 0)

    function refreshRoles() {
        revision += 1;
        roles = PaletteMath.rolesOf(library, paletteObject);
    }

    onPaletteObjectChanged: refreshRoles()
    Component.onCompleted: refreshRoles()

    Connections {
        target: overlay.paletteObject
        ignoreUnknownSignals: true

        function onLocationsChanged() {
            overlay.refreshRoles();
        }
        function onDimensionsChanged() {
            overlay.refreshRoles();
        }
    }

    Connections {
        target: overlay.library
        ignoreUnknownSignals: true

        function onPaletteRolesInvalidated() {
            Qt.callLater(overlay.refreshRoles);
        }
    }

    Repeater {
        model: overlay.layout ? overlay.layout.points : []

        JPaletteLocationCell {
            required property var modelData
            required property int index

            objectName: "marker_" + (index + 1)
            x: overlay.pictureArea.x + overlay.placement.x + modelData.x * overlay.placement.scale - width / 2
            y: overlay.pictureArea.y + overlay.placement.y + modelData.y * overlay.placement.scale - height / 2
            width: overlay.markerDiameter
            height: overlay.markerDiameter
            cornerRadius: width / 2
            opacity: 0.9
            labelScale: 0.6
            // The picture is light.
            emptyLabelColor: Theme.toneD2
            role: index < overlay.roles.length ? overlay.roles[index] : PaletteMath.unassignedRole(index)
            selectedTool: overlay.selectedTool
            paletteUuid: overlay.paletteObject ? "" + overlay.paletteObject.uuid() : ""
        }
    }
}
