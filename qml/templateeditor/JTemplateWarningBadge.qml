import QtQuick
import QtQuick.Shapes
import RivvelVantorUi

// The editor's warning marker: a filled triangle drawn from its path, never
// a text glyph, with an optional tooltip.
Item {
    id: badge

    property string tooltipText: ""
    property bool essential: true

    implicitWidth: 18
    implicitHeight: 18

    Shape {
        anchors.fill: parent
        // The windows are not multisampled: the triangle's slanted edges
        // get a layer of their own.
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            fillColor: Theme.toneTangerine
            strokeWidth: -1
            scale: Qt.size(badge.width / 24, badge.height / 24)

            PathSvg {
                path: "M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z"
            }
        }
    }

    HoverHandler {
        id: hover
    }

    JTemplateFieldToolTip {
        text: badge.tooltipText
        essential: badge.essential
        active: hover.hovered && badge.visible
    }
}
