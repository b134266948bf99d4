import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled

// The converted drawing on a paper-shaped canvas, with the pixel grid and the
// notices for a pending, running or outdated result.
Rectangle {
    id: area

    property string svg: ""
    property bool imageLoaded: false
    property bool processing: false
    property bool pendingChanges: false
    property real paperWidthMM: 215.9
    property real paperHeightMM: 279.4
    property real marginMM: 10
    property real lastProcessedWidthMM: 0
    property real lastProcessedHeightMM: 0
    property int pixelGridWidth: 0
    property int pixelGridHeight: 0
    property bool showGrid: false

    readonly property bool paperSizeChanged: lastProcessedWidthMM > 0
                                             && (Math.abs(paperWidthMM - lastProcessedWidthMM) > 0.1
                                                 || Math.abs(paperHeightMM - lastProcessedHeightMM) > 0.1)
    readonly property bool showsDrawing: svg !== "" && !processing && !paperSizeChanged
    readonly property string svgSource: svg === "" ? "" : "data:image/svg+xml;utf8," + encodeURIComponent(svg)

    color: PTTheme.windowBackground

    RowLayout {
        id: header

        x: 12
        width: parent.width - 24
        height: 40

        Text {
            text: "SVG Preview"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize + 1
            font.bold: true
        }
        Item {
            Layout.fillWidth: true
        }
        PTCheckBox {
            objectName: "showGridCheck"
            visible: area.imageLoaded
            text: "Show Grid"
            checked: area.showGrid
            onToggled: area.showGrid = checked
        }
    }
    Rectangle {
        id: banner

        objectName: "pendingBanner"
        anchors.top: header.bottom
        x: 12
        width: parent.width - 24
        height: visible ? 30 : 0
        visible: area.pendingChanges && !area.processing
        radius: PTTheme.radius
        color: "#33F2A93B"
        border.color: PTTheme.warning

        Row {
            anchors.centerIn: parent
            spacing: 6

            Text {
                text: "⚠"
                color: PTTheme.warning
                font.pixelSize: PTTheme.fontSize + 2
            }
            Text {
                text: "Settings changed, process image to see result"
                color: PTTheme.textPrimary
                font.pixelSize: PTTheme.fontSize
            }
        }
    }
    Item {
        id: stage

        anchors.top: banner.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        x: 12
        width: parent.width - 24

        Rectangle {
            id: canvas

            objectName: "paperCanvas"
            readonly property real aspect: area.paperHeightMM > 0 ? area.paperWidthMM / area.paperHeightMM : 1

            anchors.centerIn: parent
            width: Math.max(1, Math.min(stage.width, stage.height * aspect))
            height: Math.max(1, width / aspect)
            color: PTTheme.paper
            visible: area.imageLoaded || area.svg !== ""

            Image {
                id: drawing

                objectName: "svgPreview"
                anchors.fill: parent
                visible: area.showsDrawing
                source: area.svgSource
                sourceSize.width: canvas.width
                sourceSize.height: canvas.height
                fillMode: Image.Stretch
                asynchronous: true
                cache: false
            }
            Canvas {
                id: grid

                objectName: "pixelGrid"
                anchors.fill: parent
                visible: area.showGrid && area.imageLoaded && area.pixelGridWidth > 0 && area.pixelGridHeight > 0
                onVisibleChanged: requestPaint()
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    if (!visible)
                        return
                    const scale = width / area.paperWidthMM
                    const left = area.marginMM * scale
                    const top = area.marginMM * scale
                    const cellW = (width - 2 * left) / area.pixelGridWidth
                    const cellH = (height - 2 * top) / area.pixelGridHeight
                    ctx.strokeStyle = PTTheme.gridLine
                    ctx.lineWidth = 0.5
                    ctx.beginPath()
                    for (let i = 0; i <= area.pixelGridWidth; ++i) {
                        ctx.moveTo(left + i * cellW, top)
                        ctx.lineTo(left + i * cellW, height - top)
                    }
                    for (let j = 0; j <= area.pixelGridHeight; ++j) {
                        ctx.moveTo(left, top + j * cellH)
                        ctx.lineTo(width - left, top + j * cellH)
                    }
                    ctx.stroke()
                }
                Connections {
                    target: area
                    function onPixelGridWidthChanged() { grid.requestPaint() }
                    function onPixelGridHeightChanged() { grid.requestPaint() }
                    function onMarginMMChanged() { grid.requestPaint() }
                }
            }
            Text {
                objectName: "processingNotice"
                anchors.centerIn: parent
                visible: area.processing
                text: "Processing..."
                color: "#555555"
                font.pixelSize: PTTheme.titleFontSize
            }
            Column {
                objectName: "paperChangedNotice"
                anchors.centerIn: parent
                visible: !area.processing && area.paperSizeChanged
                spacing: 4

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Paper Size Changed"
                    color: "#333333"
                    font.pixelSize: PTTheme.titleFontSize
                    font.bold: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Click 'Process Image' to refresh"
                    color: "#555555"
                    font.pixelSize: PTTheme.fontSize
                }
            }
        }
        Column {
            objectName: "emptyNotice"
            anchors.centerIn: parent
            visible: !area.imageLoaded && area.svg === ""
            spacing: 6

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "IMAGE"
                color: PTTheme.textDisabled
                font.pixelSize: 28
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Load an image to begin"
                color: PTTheme.textPrimary
                font.pixelSize: PTTheme.titleFontSize
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Use the Load Image button on the left"
                color: PTTheme.textSecondary
                font.pixelSize: PTTheme.fontSize
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Supported: PNG, JPG, BMP (max 50MB, 4096x4096)"
                color: PTTheme.textSecondary
                font.pixelSize: PTTheme.smallFontSize
            }
        }
    }
}
