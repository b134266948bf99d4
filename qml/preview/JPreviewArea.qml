pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import RivvelVantor
import "PreviewViewMath.js" as ViewMath
import "../document/BlockingErrorText.js" as BlockingErrorText
import RivvelVantorUi

// The page preview: the machine's paper at a fitting scale with the artwork
// drawn over it. The user zooms and pans the view, drags the artwork and the
// margins, pages through documents and picks rendering options. The view
// keeps no document state: it reads and writes the settings, the machine and
// the document controller, and records undo steps in the layout history.
FocusScope {
    id: area

    // Collaborators; tests may hand in their own.
    property SvgConverter converter: App.svgConverter
    property JSettings settings: App.settings
    property PlotterConfigManager plotter: App.plotterConfig
    property LayoutHistory history: App.layoutHistory
    property BezierGrouping grouping: App.bezierGrouping
    property RvToolLibrary library: App.toolLibrary
    // The main window's render timer, restarted by every layout change.
    property Timer renderTimer: null
    // The main window's "PROCESS AND SAVE" action; its button shows in a popped-out view.
    property var saveAction: null
    property int featureLevel: FeatureLevel.current
    property real screenWidth: App.maxScreenWidth

    // View state.
    property real viewScale: 1
    property real viewOffsetX: 0
    property real viewOffsetY: 0
    property bool isPanning: false
    readonly property int zoomPercent: Math.round(viewScale * 100)
    readonly property real minZoom: ViewMath.minZoom
    readonly property real maxZoom: ViewMath.maxZoom
    readonly property real paperToPreviewScale: fit.scale
    property real activeRenderScale: 1
    property int pageCount: 1
    property int currentPage: 1
    property bool detached: false

    readonly property alias renderer: renderer
    readonly property alias ruler: ruler
    readonly property alias viewport: viewport
    readonly property alias paper: paper
    readonly property alias optionsMenu: optionsMenu

    signal attach
    signal detach

    readonly property real paperXmm: settings ? Math.max(settings.paperX, 0) : 0
    readonly property real paperYmm: settings ? Math.max(settings.paperY, 0) : 0
    readonly property bool eggMachine: plotter !== null && plotter.eggPreview
    readonly property bool eggMode: eggMachine && settings !== null && settings.showEggPreview3D
    readonly property bool fileLoaded: converter !== null && converter.loadedFileString !== ""
    readonly property bool showMachinePicture: settings !== null && settings.showPlotter && plotter !== null
        && plotter.svgFile !== "" && plotter.svgWidth > 0 && plotter.svgHeight > 0
    readonly property var fit: ViewMath.fitPaper(viewport.width, viewport.height, paperXmm, paperYmm, {
            "showPicture": showMachinePicture,
            "pictureWidth": plotter ? plotter.svgWidth : 0,
            "pictureHeight": plotter ? plotter.svgHeight : 0,
            "leftIndent": plotter ? plotter.leftIndent : 0,
            "bottomIndent": plotter ? plotter.bottomIndent : 0,
            "useTopIndent": plotter ? plotter.useTopIndent : false
        })
    readonly property string blockingKind: converter && converter.blockingErrorKind !== "None"
        ? converter.blockingErrorKind : ""
    readonly property bool hasBlockingError: BlockingErrorText.isBlocking(blockingKind)
    readonly property string renderingText: converter ? "Rendering: %1 of %2%3 pages"
        .arg(Math.min(converter.renderedPageCount, converter.estimatedTotalPages))
        .arg(converter.totalPagesExact ? "" : "~").arg(converter.estimatedTotalPages) : ""
    // The palette picture: the generated map unless the menu chose the palette's own picture.
    property bool useBuiltInPalettePicture: false
    readonly property var selectedPalette: library ? library.selectedPalette : null

    // ---- View: fit, zoom, pan ----

    function paperRect() {
        return Qt.rect(paper.x, paper.y, paper.width, paper.height);
    }

    function applyView(view) {
        if (!view)
            return;
        viewScale = view.scale;
        viewOffsetX = view.offsetX;
        viewOffsetY = view.offsetY;
    }

    function currentView() {
        return {
            "scale": viewScale,
            "offsetX": viewOffsetX,
            "offsetY": viewOffsetY
        };
    }

    function clampView() {
        applyView(ViewMath.clampView(currentView(), paperRect(), Qt.size(viewport.width, viewport.height)));
    }

    function zoomAt(px, py, factor) {
        applyView(ViewMath.zoomAbout(currentView(), px, py, factor, paperRect(),
            Qt.size(viewport.width, viewport.height)));
    }

    function zoomIn() {
        zoomAt(viewport.width / 2, viewport.height / 2, ViewMath.zoomStep);
    }

    function zoomOut() {
        zoomAt(viewport.width / 2, viewport.height / 2, 1 / ViewMath.zoomStep);
    }

    function resetView() {
        applyView({
            "scale": 1,
            "offsetX": 0,
            "offsetY": 0
        });
        clampView();
    }

    // Several requests in one turn make one fit.
    function requestFit() {
        Qt.callLater(resetView);
    }

    function actualSize() {
        if (paperToPreviewScale <= 0)
            return;
        applyView({
            "scale": ViewMath.clampZoom(1 / paperToPreviewScale),
            "offsetX": 0,
            "offsetY": 0
        });
        clampView();
    }

    function panBy(dx, dy) {
        viewOffsetX += dx;
        viewOffsetY += dy;
        clampView();
    }

    function requestRender() {
        if (renderTimer)
            renderTimer.restart();
    }

    function repaint() {
        renderer.updateRenderSettings();
        renderer.update();
    }

    // ---- Paper changes keep the margins inside the paper ----

    function clampMarginsToPaper() {
        if (!settings || (plotter && plotter.paperReconfigInProgress))
            return;
        const next = ViewMath.marginsForPaper(settings.linkMargins, {
                "width": Math.max(settings.paperX, 1),
                "height": Math.max(settings.paperY, 1)
            }, {
                "left": settings.xMargin,
                "right": settings.xMarginRight,
                "top": settings.yMargin,
                "bottom": settings.yMarginBottom
            });
        if (next) {
            settings.xMargin = next.left;
            settings.xMarginRight = next.right;
            settings.yMargin = next.top;
            settings.yMarginBottom = next.bottom;
        }
    }

    function paperSizeChanged() {
        clampMarginsToPaper();
        requestRender();
        requestFit();
    }

    Component.onCompleted: requestFit()
    onViewScaleChanged: renderScaleTimer.restart()

    Connections {
        target: area.settings
        ignoreUnknownSignals: true

        function onPaperXChanged() {
            area.paperSizeChanged();
        }

        function onPaperYChanged() {
            area.paperSizeChanged();
        }
    }

    Connections {
        target: area.plotter
        ignoreUnknownSignals: true

        function onMachineTypeChanged() {
            area.requestFit();
        }
    }

    Connections {
        target: area.converter
        ignoreUnknownSignals: true

        function onDocumentOpened() {
            area.requestFit();
        }
    }

    // One framebuffer reallocation per zoom gesture.
    Timer {
        id: renderScaleTimer

        objectName: "renderScaleTimer"
        interval: 200
        onTriggered: {
            const dpr = Screen.devicePixelRatio;
            const paperPx = Math.max(paper.width, paper.height);
            area.activeRenderScale = ViewMath.targetRenderScale(area.viewScale,
                ViewMath.maxRenderScale(paperPx, dpr));
        }
    }

    // ---- Keyboard ----

    Keys.onPressed: event => {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0;
        const alt = (event.modifiers & Qt.AltModifier) !== 0;
        const step = 50 / area.viewScale * ((event.modifiers & Qt.ShiftModifier) ? 5 : 1);
        if (ctrl && event.key === Qt.Key_0) {
            area.resetView();
        } else if (ctrl && alt && event.key === Qt.Key_1) {
            area.actualSize();
        } else if (ctrl && (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)) {
            area.zoomIn();
        } else if (ctrl && event.key === Qt.Key_Minus) {
            area.zoomOut();
        } else if (!ctrl && event.key === Qt.Key_Left) {
            area.panBy(step, 0);
        } else if (!ctrl && event.key === Qt.Key_Right) {
            area.panBy(-step, 0);
        } else if (!ctrl && event.key === Qt.Key_Up) {
            area.panBy(0, step);
        } else if (!ctrl && event.key === Qt.Key_Down) {
            area.panBy(0, -step);
        } else {
            return;
        }
        event.accepted = true;
    }

    JPreviewToolbar {
        id: toolbar

        anchors.left: parent.left
        anchors.right: parent.right
        view: area
    }

    // ---- Ruler ----

    HorizontalRuler {
        id: ruler

        objectName: "previewRuler"
        anchors.top: toolbar.bottom
        x: viewport.x
        width: viewport.width
        opacity: area.settings && area.settings.showPreviewRuler ? 1 : 0
        paperWidthMM: Math.max(area.paperXmm, 1)
        useMetricUnits: area.settings ? area.settings.unitsInMM : true
        inDegrees: area.plotter !== null && area.plotter.rulersInDegrees
        pixelsPerMM: area.paperToPreviewScale
        viewScale: area.viewScale
        viewOffsetX: paper.x * area.viewScale + area.viewOffsetX
        viewportWidth: width
    }

    // ---- The paper in its zoomed container ----

    Item {
        id: canvasArea

        readonly property real available: area.height - toolbar.height - ruler.height - bottomBar.height

        anchors.top: ruler.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: area.eggMode ? ViewMath.eggCanvasHeight(available, width, area.paperXmm, area.paperYmm)
                             : Math.max(0, available)

        Rectangle {
            anchors.fill: parent
            color: "#e4e4e4"
        }

        Item {
            id: viewport

            objectName: "previewViewport"
            x: 30
            width: Math.max(0, parent.width - 60)
            height: parent.height
            clip: true

            onWidthChanged: {
                area.clampView();
                area.requestRender();
            }
            onHeightChanged: {
                area.clampView();
                area.requestRender();
            }

            // Wheel, middle-button pan and focus; the artwork and the margins
            // take the left button above it.
            MouseArea {
                id: viewportInput

                property point last

                objectName: "viewportInput"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.MiddleButton
                cursorShape: area.isPanning ? Qt.ClosedHandCursor : Qt.ArrowCursor
                onPressed: mouse => {
                    area.forceActiveFocus();
                    if (mouse.button === Qt.MiddleButton) {
                        area.isPanning = true;
                        last = Qt.point(mouse.x, mouse.y);
                    }
                }
                onPositionChanged: mouse => {
                    if (!area.isPanning)
                        return;
                    area.panBy(mouse.x - last.x, mouse.y - last.y);
                    last = Qt.point(mouse.x, mouse.y);
                }
                onReleased: area.isPanning = false
                onCanceled: area.isPanning = false
                onWheel: wheel => {
                    if (wheel.modifiers & Qt.ControlModifier) {
                        area.zoomAt(wheel.x, wheel.y, wheel.angleDelta.y > 0 ? ViewMath.zoomStep : 1 / ViewMath.zoomStep);
                    } else if (wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0) {
                        area.panBy(wheel.pixelDelta.x, wheel.pixelDelta.y);
                    } else {
                        area.panBy(wheel.angleDelta.x / 8, wheel.angleDelta.y / 8);
                    }
                }
            }

            PinchHandler {
                property var start

                target: null
                onActiveChanged: start = area.currentView()
                onActiveScaleChanged: {
                    if (!active || !start)
                        return;
                    const scale = ViewMath.clampZoom(start.scale * activeScale);
                    const c = centroid.position;
                    area.applyView({
                            "scale": scale,
                            "offsetX": c.x - (c.x - start.offsetX) / start.scale * scale,
                            "offsetY": c.y - (c.y - start.offsetY) / start.scale * scale
                        });
                    area.clampView();
                }
            }

            Item {
                id: content

                objectName: "previewContent"
                width: viewport.width
                height: viewport.height
                transform: [
                    Scale {
                        xScale: area.viewScale
                        yScale: area.viewScale
                    },
                    Translate {
                        x: area.viewOffsetX
                        y: area.viewOffsetY
                    }
                ]

                Image {
                    objectName: "machinePicture"
                    visible: area.showMachinePicture
                    width: area.fit.pictureWidth
                    height: area.fit.pictureHeight
                    sourceSize.width: Math.max(1, width)
                    sourceSize.height: Math.max(1, height)
                    source: area.showMachinePicture ? "qrc:/" + area.plotter.svgFile : ""
                }

                // The pile of a multi-page document.
                Repeater {
                    model: area.pageCount > 1 ? [{"turn": -1.5, "shift": 10}, {"turn": 1, "shift": 5}] : []

                    Rectangle {
                        required property var modelData
                        readonly property bool neat: area.settings !== null && area.settings.neatenMultipagePile

                        x: paper.x + (neat ? modelData.shift : 0)
                        y: paper.y + (neat ? modelData.shift : 0)
                        width: paper.width
                        height: paper.height
                        rotation: neat ? 0 : modelData.turn
                        color: paper.color
                        border.color: "#c8c8c8"
                        border.width: 1
                    }
                }

                // The paper's shadow, as offset rectangles.
                Rectangle {
                    x: paper.x + 2
                    y: paper.y + 4
                    width: paper.width
                    height: paper.height
                    color: "#000000"
                    opacity: 0.25
                    radius: 2
                }

                Rectangle {
                    id: paper

                    objectName: "paper"
                    x: area.fit.x + (area.settings ? area.settings.xMaterialOffset : 0) * area.paperToPreviewScale
                    y: area.fit.y - (area.settings ? area.settings.yMaterialOffset : 0) * area.paperToPreviewScale
                    width: area.paperXmm * area.paperToPreviewScale
                    height: area.paperYmm * area.paperToPreviewScale
                    color: area.settings ? area.settings.paperBackgroundColor : "#FFFFFF"
                    border.width: area.eggMode ? 0 : 2
                    border.color: "#9a9a9a"

                    onXChanged: area.requestRender()
                    onYChanged: area.requestRender()
                    onWidthChanged: area.requestRender()
                    onHeightChanged: area.requestRender()

                    BezierRenderer {
                        id: renderer

                        objectName: "pagePreview"
                        anchors.fill: parent
                        visible: area.converter !== null && area.converter.hasPlottableContent
                        renderScale: ViewMath.rendererScale(area.activeRenderScale, area.eggMode, paper.width)
                        thinLineScale: ViewMath.thinLineScale(renderScale, area.activeRenderScale)
                        useDocumentBounds: area.settings ? area.settings.useDocumentBounds : false
                        backgroundColor: area.settings ? area.settings.paperBackgroundColor : "#FFFFFF"
                        showGrid: area.settings ? area.settings.showPreviewGrid : false
                        gridIntervalMM: ruler.gridIntervalMM
                        gridCenterVertical: area.eggMachine
                        gridDimAlpha: area.eggMode ? 0.3 : 1.0
                        skipMarginColoring: area.eggMode
                    }

                    // The grid while the renderer, which draws the real one, is hidden.
                    Item {
                        id: fallbackGrid

                        readonly property var lines: ViewMath.gridLines(area.paperXmm, area.paperYmm,
                            ruler.gridIntervalMM, area.eggMachine)

                        objectName: "fallbackGrid"
                        anchors.fill: parent
                        anchors.margins: 2
                        visible: area.settings !== null && area.settings.showPreviewGrid && !renderer.visible
                        opacity: area.eggMode ? 0.3 : 1
                        clip: true

                        Repeater {
                            model: fallbackGrid.visible ? fallbackGrid.lines.vertical : []
                            Rectangle {
                                required property real modelData
                                x: modelData * area.paperToPreviewScale - 2
                                width: 1
                                height: fallbackGrid.height
                                color: "#BBBBFF"
                            }
                        }

                        Repeater {
                            model: fallbackGrid.visible ? fallbackGrid.lines.horizontal : []
                            Rectangle {
                                required property real modelData
                                y: modelData * area.paperToPreviewScale - 2
                                height: 1
                                width: fallbackGrid.width
                                color: "#BBBBFF"
                            }
                        }
                    }

                    JPreviewArtworkDrag {
                        objectName: "artworkDrag"
                        anchors.fill: parent
                        converter: area.converter
                        settings: area.settings
                        history: area.history
                        pxPerMM: area.paperToPreviewScale
                        onPressedAt: area.forceActiveFocus()
                        onMoved: area.requestRender()
                    }

                    JPreviewMarginLines {
                        objectName: "marginLines"
                        anchors.fill: parent
                        settings: area.settings
                        plotter: area.plotter
                        history: area.history
                        converter: area.converter
                        pxPerMM: area.paperToPreviewScale
                        viewScale: area.viewScale
                        eggMode: area.eggMode
                        hitReach: area.screenWidth > 2000 ? 6 : 3
                        onChanged: area.requestRender()
                    }

                    Column {
                        objectName: "emptyState"
                        anchors.centerIn: parent
                        width: Math.min(400, paper.width * 0.6)
                        spacing: 6
                        visible: area.converter !== null && !area.converter.svgReloadInProgress && area.fileLoaded
                            && !area.converter.hasPlottableContent

                        Text {
                            objectName: "emptyStateHeadline"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            font.bold: true
                            color: Theme.toneD2
                            text: area.hasBlockingError ? BlockingErrorText.headline(area.blockingKind)
                                : area.pageCount > 1 ? "No content on this page" : "No plottable content"
                        }

                        Text {
                            objectName: "emptyStateMessage"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            font: Theme.descriptionText
                            color: Theme.toneD2
                            text: area.hasBlockingError ? area.converter.blockingErrorMessage
                                : "The document does not contain elements that can be converted into paths."
                        }

                        Text {
                            objectName: "emptyStateHint"
                            width: parent.width
                            visible: !area.hasBlockingError && area.settings !== null
                                && !area.settings.textRenderingEnabled
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font: Theme.descriptionText
                            color: Theme.toneTangerine
                            text: "If the document contains text, consider enabling text rendering."
                        }
                    }
                }

                JPalettePreview {
                    readonly property real k: area.paperToPreviewScale

                    objectName: "palettePicture"
                    visible: area.showMachinePicture && area.plotter.enablePalettes && area.selectedPalette !== null
                        && area.library.selectedGrouping !== null && area.library.selectedGrouping.hasBrushTools
                        && (area.selectedPalette.svgFile !== "" || area.selectedPalette.locationCount > 0)
                    paletteObject: visible ? area.selectedPalette : null
                    forceGenerated: !area.useBuiltInPalettePicture
                    width: area.selectedPalette ? area.selectedPalette.realWidthMM * k : 0
                    height: area.selectedPalette ? area.selectedPalette.realHeightMM * k : 0
                    x: paper.x + (area.settings ? area.settings.paletteXoffset : 0) * k
                    y: paper.y + paper.height - height - (area.settings ? area.settings.paletteYoffset : 0) * k
                }

                Image {
                    objectName: "machineTopPicture"
                    visible: area.showMachinePicture && area.plotter.svgFileTop !== ""
                    width: area.fit.pictureWidth
                    height: area.fit.pictureHeight
                    sourceSize.width: Math.max(1, width)
                    sourceSize.height: Math.max(1, height)
                    source: visible ? "qrc:/" + area.plotter.svgFileTop : ""
                }

                Image {
                    objectName: "axesLabel"
                    visible: area.settings !== null && area.settings.showPreviewAxes
                    width: 50
                    height: 50
                    x: paper.x - (area.showMachinePicture ? 20 : 0)
                    y: paper.y + paper.height - height + (area.showMachinePicture ? 23 : 0)
                    source: area.eggMachine ? "qrc:/images/ABaxes_pos.png" : "qrc:/images/XYaxes_pos.png"
                }
            }
        }
    }

    // ---- Under the paper: the navigator or the footer note ----

    Item {
        id: bottomBar

        anchors.top: canvasArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 84

        // Made for documents of several pages only, by its file: this
        // file's components are bound to it, which a Loader can't make.
        Loader {
            id: pageNavLoader

            anchors.top: parent.top
            anchors.topMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            active: area.pageCount > 1
            source: "JPageNavControl.qml"
            onLoaded: item.objectName = "pageNavControl"

            Binding {
                target: pageNavLoader.item
                property: "availableWidth"
                value: bottomBar.width
                when: pageNavLoader.item !== null
            }
            Binding {
                target: pageNavLoader.item
                property: "converter"
                value: area.converter
                when: pageNavLoader.item !== null
            }
        }

        Text {
            objectName: "footerNote"
            anchors.top: parent.top
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(500, parent.width - 20)
            visible: area.pageCount <= 1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.descriptionText
            color: Theme.toneD3
            // Strokes beyond the margins show here but are cut from the program.
            text: "Note that the preview shows only the drawing's strokes; other SVG components are omitted."
                + " What lies in the margins is not drawn. Margins and content are draggable."
        }
    }

    // ---- The 3D egg view ----

    // Made while the egg view is on. A Repeater rather than a Loader: Qt
    // 6.4's Loader can't make a component bound to this file's scope.
    Item {
        objectName: "eggPanelLoader"
        anchors.top: bottomBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Repeater {
            model: area.eggMode ? 1 : 0

            Item {
                anchors.fill: parent

                Row {
                    id: eggHeader

                    x: 12
                    spacing: 12

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "3D PREVIEW"
                        font: Theme.sectionTitle
                        color: Theme.toneD2
                    }

                    RadioButton {
                        objectName: "sphereShapeButton"
                        text: "Sphere"
                        checked: area.settings.eggPreviewShape !== "egg"
                        onClicked: area.settings.eggPreviewShape = "sphere"
                    }

                    RadioButton {
                        objectName: "eggShapeButton"
                        text: "Egg"
                        checked: area.settings.eggPreviewShape === "egg"
                        onClicked: area.settings.eggPreviewShape = "egg"
                    }
                }

                // Given by its file: the 3D module loads only once the
                // egg view is first on, not with the window.
                Loader {
                    id: eggLoader

                    anchors.top: eggHeader.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    Component.onCompleted: setSource("JEggPreview3D.qml", {
                        "objectName": "eggPreview3D",
                        "textureSource": paper
                    })

                    Binding {
                        target: eggLoader.item
                        property: "shape"
                        value: area.settings.eggPreviewShape
                        when: eggLoader.item !== null
                    }

                    Binding {
                        target: eggLoader.item
                        property: "canvasHeightDeg"
                        value: area.settings.paperY
                        when: eggLoader.item !== null
                    }
                }
            }
        }
    }

    function chooseBackgroundColor() {
        backgroundDialog.selectedColor = settings.paperBackgroundColor;
        backgroundDialog.open();
    }

    ColorDialog {
        id: backgroundDialog

        objectName: "backgroundColorDialog"
        title: "Select a Background Color"
        onAccepted: {
            area.settings.paperBackgroundColor = ViewMath.colourText(selectedColor.r, selectedColor.g, selectedColor.b);
            area.repaint();
        }
    }

    JPreviewOptionsMenu {
        id: optionsMenu

        view: area
    }
}
