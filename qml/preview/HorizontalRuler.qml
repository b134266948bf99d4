pragma ComponentBehavior: Bound

import QtQuick
import "RulerMath.js" as RulerMath
import RivvelVantorUi

// The ruler above the preview's paper: the paper's width in millimetres,
// inches or degrees, following the preview's zoom and pan. Its grid interval
// is the one both preview grids draw, so it is computed even while the ruler
// is made transparent.
Item {
    id: ruler

    // Millimetres (degrees where the machine's rulers are in degrees).
    property real paperWidthMM: 1
    property bool useMetricUnits: true
    property bool inDegrees: false
    // View pixels per millimetre at zoom 1.
    property real pixelsPerMM: 1
    property real viewScale: 1
    // The paper's left edge in ruler pixels.
    property real viewOffsetX: 0
    property real viewportWidth: width
    property font labelFont: Qt.font({
            "family": Theme.fontFamily,
            "pixelSize": 10
        })
    property color tickColor: Theme.toneD3
    property color labelColor: Theme.toneD3

    readonly property var layout: RulerMath.layout({
            "paperWidthMM": paperWidthMM,
            "useMetricUnits": useMetricUnits,
            "inDegrees": inDegrees,
            "pixelsPerMM": pixelsPerMM,
            "viewScale": viewScale,
            "viewOffsetX": viewOffsetX,
            "viewportWidth": viewportWidth
        })
    readonly property real gridIntervalMM: layout.gridIntervalMM

    height: 32
    clip: true

    onLayoutChanged: ticks.requestPaint()

    Canvas {
        id: ticks

        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = ruler.tickColor;
            const bottom = height;
            for (const x of ruler.layout.majorX)
                ctx.fillRect(x, bottom - 11, 2, 11);
            for (const tick of ruler.layout.minor) {
                const h = tick.medium ? 7 : 4;
                ctx.fillRect(tick.x, bottom - h, 1, h);
            }
        }
    }

    Repeater {
        model: ruler.layout.labels

        Text {
            required property var modelData

            x: modelData.x + 1 - width / 2
            y: 0
            visible: x >= -width && x + width <= ruler.viewportWidth + width
            text: modelData.text
            textFormat: Text.PlainText
            font: ruler.labelFont
            color: ruler.labelColor
        }
    }
}
