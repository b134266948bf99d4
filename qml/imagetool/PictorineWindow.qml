import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Window
import RivvelVantor
import Pictorine.Components.Styled
import RivvelVantorUi

// The image tool: turns a raster image into a paintable drawing with one
// backend, converting again by itself after changes, and hands a saved
// drawing to the main window. The main window creates it once, hidden,
// after its own first frame or at first use.
Window {
    id: window

    // The host's settings object, when there is one.
    readonly property JSettings hostSettings: App.settings

    property string displayUnits: hostSettings && hostSettings.unitsInMM ? "mm" : "in"
    property bool internalBuild: false
    property bool imageLoadedState: false
    property string loadedImagePath: ""
    property bool autoRefreshEnabled: true
    property bool pendingChanges: false
    property bool detailTraceOnlyChange: false
    property bool advancedMode: false
    property real lastProcessedWidthMM: 0
    property real lastProcessedHeightMM: 0
    property bool loadInVantorAfterSave: false
    // A regeneration timer that fired while a conversion ran; that change is
    // converted once the run is over.
    property var timerFiredDuringRun: null
    // An image loaded while a conversion ran (the backend ignores a second
    // start): it is converted once that run is over.
    property bool imageLoadedDuringRun: false
    // A detail-only run traces the kept drawing of the last completed full
    // conversion again, so it is right only while nothing else changed
    // since. The changes a full conversion must cover (another picture, a
    // turn or a mirror, every setting but the detail trace's) are counted,
    // with the count the running full conversion started from and the count
    // the last completed one covers.
    property int fullChanges: 0
    property int fullChangesOfRun: -1
    property int fullChangesDrawn: 0

    property PictorineBackend backend: PictorineBackend {}
    // The machine can't draw nearer the paper's edge than this on its worst
    // side: the layout stays inside it, whichever way the drawing is turned.
    readonly property real machineMarginMM: App.plotterConfig
        ? Math.max(App.plotterConfig.leftMarginMin, App.plotterConfig.rightMarginMin,
                   App.plotterConfig.topMarginMin, App.plotterConfig.bottomMarginMin)
        : 0

    readonly property bool processing: backend.isProcessing

    // Where the controls start and return to on Reset: the backend's
    // defaults, but for the margin and three Paint Shapes settings, which
    // start elsewhere in the window than in a new backend.
    readonly property var startValues: Object.assign(backend.settingDefaults(), {
        "paperMarginMM": 10,
        "paintByNumbersMinAreaMM2": 4,
        "paintByNumbersMinWidthMM": 5,
        "paintV5MmcqQuality": 30
    })

    // Backend setting → the control value it follows. Writing happens
    // through these bindings only; the backend's own defaults of the
    // settings not listed here stay as they are.
    readonly property var settingBindings: ({
        "strokeWidthMM": () => toolSection.brushWidthMM,
        "linesBrushWidthMM": () => toolSection.brushWidthMM,
        "strokeOverlapMM": () => toolSection.strokeOverlap,
        "paperWidthMM": () => paperSection.paperWidthMM,
        "paperHeightMM": () => paperSection.paperHeightMM,
        "paperMarginMM": () => paperSection.marginMM,
        "machineMarginMM": () => window.machineMarginMM,
        "paintV5CornerSmoothingRadius": () => toolSection.brushWidthMM,
        "fillMode": () => adjustmentsSection.fillMode,
        "contrast": () => adjustmentsSection.contrast,
        "saturationMultiplier": () => adjustmentsSection.saturationMultiplier,
        "lightnessOffset": () => adjustmentsSection.lightnessOffset,
        "hueRotationDegrees": () => adjustmentsSection.hueRotationDegrees,
        "colorCount": () => colorSection.colorCount,
        "includeWhite": () => colorSection.includeWhite,
        "whiteSubstituteColor": () => colorSection.whiteSubstituteColor,
        "paletteMode": () => colorSection.paletteMode,
        "customPalette": () => colorSection.customPalette,
        "lineOpacity": () => colorSection.lineOpacity
    })
    // The mode settings bound under their own names.
    readonly property var modeSettings: [
        "renderMode", "lineCap", "linesVertical", "linesAngleDegrees", "linesMinStrokeLengthMM",
        "linesMaxStrokeLengthMM", "linesDitheringEnabled", "linesDitheringAlgorithm", "paintByNumbersMinAreaMM2",
        "paintByNumbersMinWidthMM", "paintByNumbersGenerateInfill", "paintByNumbersEnableFormGeneration",
        "paintByNumbersPreserveEdges", "paintV5DifficultyPreset", "paintV5MmcqQuality", "paintV5ApplyHslAdjustments",
        "paintV5SmoothingMultiplier", "paintV5EnableWaterWash", "paintV5WaterWashBeforeColor",
        "paintShadesEnableTonalSubdivision", "paintShadesEnableWaterWash", "paintShadesWaterWashBeforeColor",
        "paintShadesMinAreaMM2", "paintShadesSmoothingMultiplier", "paintShadesGenerateInfill",
        "paintShadesEnableOverlapDetail", "paintShadesDetailWidthMM", "paintShadesDetailMinContrast",
        "paintShadesUseFlowAlignedInfill", "paintShadesUseHertzmannMode", "paintShadesHertzmannMinStrokeMM",
        "paintShadesHertzmannMaxStrokeMM", "paintShadesHertzmannNumScales", "paintShadesHertzmannScaleFactor",
        "paintShadesHertzmannGridFactor", "paintShadesV2VoronoiRelaxationSteps",
        "paintShadesV2EtfSmoothingIterations", "paintShadesV2BaseSeedDensity", "paintShadesV2FidelityWeight",
        "paintShadesV2SaturationWeight", "paintShadesV2MinDensityThreshold", "paintShadesV2StrokeLimitOffset",
        "paintShadesV2OverLimitPenalty", "paintShadesV2NumFillPasses", "paintShadesV2EnableWaterBlending",
        "paintShadesV2WaterStrokeOpacity"
    ]
    readonly property var detailTraceSettings: [
        "detailTraceEnabled", "detailTraceStrategy", "detailTraceStrokeWidthMM", "detailTraceMinPathLengthMM",
        "detailTraceDogSigma1", "detailTraceDogSigma2", "detailTraceBlockSize", "detailTraceThresholdC",
        "detailTraceLineLengthPx", "detailTraceSmoothingEpsilon", "detailTraceSmoothingIterations",
        "detailTraceWhiteThreshold", "detailTraceEnableWhiteDilation", "detailTraceMinContrast"
    ]
    // Bound, but read only by the next conversion.
    readonly property var nextRunSettings: [
        "paintV5EnableWaterWash", "paintV5WaterWashBeforeColor", "paintShadesV2UseMultiBrush",
        "paintShadesV2MultiBrushSizes", "sortByLightness"
    ]

    signal openSVGInVantor(string filePath)

    function openWithImage(path) {
        if (!paperSection.paperChosen)
            paperSection.takeHostPaper()
        showAndActivate()
        backend.loadImage(path)
    }

    function bindBackend() {
        for (const name in settingBindings)
            backend[name] = Qt.binding(settingBindings[name])
        for (const name of modeSettings)
            backend[name] = Qt.binding(() => modeSection[name])
        for (const name of detailTraceSettings)
            backend[name] = Qt.binding(() => detailSection[name])
        // Connected after binding: the first values are no change of the user's.
        const regenerating = Object.keys(settingBindings).concat(modeSettings)
        for (const name of regenerating) {
            if (nextRunSettings.indexOf(name) < 0)
                backend[name + "Changed"].connect(settingChanged)
        }
        for (const name of detailTraceSettings)
            backend[name + "Changed"].connect(detailTraceSettingChanged)
    }

    function settingChanged() {
        fullChanges += 1
        detailTraceOnlyChange = false
        regenerationTimer.restart()
    }
    function detailTraceSettingChanged() {
        detailTraceOnlyChange = true
        detailTraceTimer.restart()
    }

    // A regeneration timer fired; `detailOnly` for the detail-trace one.
    function regenerationDue(timer, detailOnly) {
        if (!imageLoadedState)
            return
        if (processing) {
            if (!autoRefreshEnabled)
                pendingChanges = true
            // A full conversion covers a detail-only one.
            if (timerFiredDuringRun !== regenerationTimer)
                timerFiredDuringRun = timer
            return
        }
        if (!autoRefreshEnabled) {
            pendingChanges = true
            return
        }
        if (detailOnly && fullChangesDrawn === fullChanges && backend.hasValidDetailTraceCache()) {
            fullChangesOfRun = -1
            backend.processDetailTraceOnly()
        } else {
            requestConversion()
        }
        pendingChanges = false
        detailTraceOnlyChange = false
    }

    // Converts the current settings, so changes still waiting on a timer
    // are covered (an image load also turns the paper first).
    function requestConversion() {
        regenerationTimer.stop()
        detailTraceTimer.stop()
        const estimate = backend.estimateProcessingComplexity()
        if (estimate.estimatedSeconds > 30)
            warningDialog.ask(estimate)
        else
            startFullConversion()
    }
    function startFullConversion() {
        // The backend starts no second run.
        if (backend.isProcessing)
            return
        fullChangesOfRun = fullChanges
        backend.processImage()
    }
    // The image itself changed (turned or mirrored): converted at once.
    function convertChangedImage() {
        fullChanges += 1
        requestConversion()
    }

    function processNow() {
        if (!imageLoadedState || processing)
            return
        requestConversion()
        pendingChanges = false
    }

    function resetSettings() {
        toolSection.reset()
        paperSection.reset()
        colorSection.reset()
        modeSection.reset()
        detailSection.reset()
        adjustmentsSection.reset()
    }

    // A change or an image load during a run was left for after it. After a
    // cancel or a failure it only waits as a pending change, as does any
    // change the drawing shown doesn't cover.
    function endOfRun(completed) {
        if (completed && fullChangesOfRun >= 0)
            fullChangesDrawn = fullChangesOfRun
        fullChangesOfRun = -1
        const timer = timerFiredDuringRun
        timerFiredDuringRun = null
        const loaded = imageLoadedDuringRun
        imageLoadedDuringRun = false
        if (loaded) {
            // The drawing shown is still the previous image's.
            if (completed) {
                requestConversion()
                pendingChanges = false
            } else {
                pendingChanges = true
            }
        } else if (timer) {
            if (autoRefreshEnabled && completed)
                timer.restart()
            else
                pendingChanges = true
        } else if (completed) {
            pendingChanges = false
        } else if (fullChangesDrawn !== fullChanges) {
            pendingChanges = true
        }
    }

    function showAndActivate() {
        WindowFit.fitOnScreen(window)
        show()
        raise()
        requestActivate()
    }

    // The save dialog's suggested folder and file, as file URLs.
    function imageFolderUrl(imagePath) {
        if (imagePath === "")
            return ""
        const local = LocalPath.fromUrl(imagePath)
        // An image in the resources has no folder to save next to.
        if (local.startsWith(":"))
            return ""
        const slash = local.lastIndexOf("/")
        return slash < 0 ? "" : LocalPath.toUrl(slash === 0 ? "/" : local.substring(0, slash))
    }
    function imageBaseName(imagePath) {
        const local = LocalPath.fromUrl(imagePath)
        const name = local.substring(local.lastIndexOf("/") + 1)
        const dot = name.lastIndexOf(".")
        return dot > 0 ? name.substring(0, dot) : name
    }
    function suggestedSave(dialogFolder) {
        const exportPath = hostSettings && hostSettings.pictorineExportPath ? hostSettings.pictorineExportPath.toString() : ""
        let folder = exportPath !== "" ? exportPath : imageFolderUrl(backend.imagePath)
        if (folder === "")
            folder = dialogFolder
        let file = ""
        if (backend.imagePath !== "" && folder !== "") {
            const local = LocalPath.fromUrl(folder)
            file = LocalPath.toUrl((local.endsWith("/") ? local : local + "/") + imageBaseName(backend.imagePath) + ".svg")
        }
        return { "folder": folder, "file": file }
    }
    function startSave(loadAfterwards) {
        // After a stopped conversion the drawing shown is of an earlier
        // picture, turn or setting: saved, it would carry the name of what
        // is open now.
        if (fullChangesDrawn !== fullChanges) {
            errorDialog.show("Drawing Out of Date",
                             "The drawing shown was made before the latest changes to the picture or its settings. "
                             + "Click 'Process Image' to convert them, then save.")
            return
        }
        loadInVantorAfterSave = loadAfterwards
        const suggestion = suggestedSave(saveDialog.currentFolder.toString())
        if (suggestion.folder !== "")
            saveDialog.currentFolder = suggestion.folder
        if (suggestion.file !== "")
            saveDialog.selectedFile = suggestion.file
        saveDialog.open()
    }
    function saveAccepted(path) {
        if (hostSettings)
            hostSettings.pictorineExportPath = LocalPath.toUrl(path.substring(0, path.lastIndexOf("/")))
        if (loadInVantorAfterSave)
            backend.exportSVGAndLoadInVantor(path)
        else
            backend.exportSVG(path)
    }

    title: "Image Processor"
    width: 1200
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: false
    color: PTTheme.windowBackground

    Component.onCompleted: {
        UnitConverter.units = Qt.binding(() => window.displayUnits)
        paperSection.takeHostPaper()
        bindBackend()
    }

    Timer {
        id: regenerationTimer

        objectName: "regenerationTimer"
        interval: 500
        onTriggered: window.regenerationDue(regenerationTimer, false)
    }
    Timer {
        id: detailTraceTimer

        objectName: "detailTraceTimer"
        interval: 300
        onTriggered: window.regenerationDue(detailTraceTimer, true)
    }

    Connections {
        target: window.backend

        function onImageLoadCompleted() {
            window.fullChanges += 1
            window.imageLoadedState = true
            window.loadedImagePath = window.backend.imagePreview
            if (window.processing) {
                window.imageLoadedDuringRun = true
                return
            }
            window.requestConversion()
            window.pendingChanges = false
        }
        function onOrientationRecommended(shouldBeLandscape) {
            paperSection.landscape = shouldBeLandscape
        }
        function onImagePreviewChanged() {
            if (window.imageLoadedState)
                window.loadedImagePath = window.backend.imagePreview
        }
        function onFillModeChanged() {
            adjustmentsSection.fillMode = window.backend.fillMode
        }
        function onProcessingStarted() {
            processingOverlay.start()
        }
        function onProcessingProgressChanged() {
            if (window.processing)
                processingOverlay.progress = window.backend.processingProgress
        }
        function onProcessingStageChanged() {
            if (window.processing)
                processingOverlay.stage = window.backend.processingStage
        }
        function onStatusMessageChanged() {
            if (window.processing)
                processingOverlay.status = window.backend.statusMessage
        }
        function onProcessingCompleted() {
            processingOverlay.close()
            window.lastProcessedWidthMM = paperSection.paperWidthMM
            window.lastProcessedHeightMM = paperSection.paperHeightMM
            window.endOfRun(true)
            window.showAndActivate()
        }
        function onProcessingCancelled() {
            processingOverlay.close()
            window.endOfRun(false)
            window.showAndActivate()
        }
        function onProcessingFailed(error) {
            processingOverlay.close()
            window.endOfRun(false)
            errorDialog.show("Image Load Failed", error)
            window.showAndActivate()
        }
        function onOpenInVantorRequested(filePath) {
            window.openSVGInVantor(filePath)
        }
    }

    PTHeaderBar {
        id: headerBar

        objectName: "headerBar"
        width: parent.width
        height: 60
        imageLoaded: window.imageLoadedState
        processing: window.processing
        autoRefresh: window.autoRefreshEnabled
        pendingChanges: window.pendingChanges
        onLoadImageRequested: imageDialog.open()
        onProcessRequested: window.processNow()
        onAutoRefreshToggled: enabled => window.autoRefreshEnabled = enabled
        onResetRequested: window.resetSettings()
        onCloseRequested: window.hide()
    }

    Rectangle {
        id: controlPanel

        objectName: "controlPanel"
        anchors.top: headerBar.bottom
        anchors.bottom: parent.bottom
        width: 375
        color: PTTheme.panelBackground

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            PTInputImageSection {
                objectName: "inputImageSection"
                Layout.fillWidth: true
                imageLoaded: window.imageLoadedState
                thumbnailSource: window.loadedImagePath
                imagePath: window.backend.imagePath
                imageRotation: window.backend.imageRotation
            }
            PTSegmentedControl {
                objectName: "viewModeControl"
                Layout.fillWidth: true
                model: ["Basic", "Advanced"]
                currentIndex: window.advancedMode ? 1 : 0
                onActivated: index => window.advancedMode = index === 1
            }
            PTComboBox {
                objectName: "renderModeCombo"
                Layout.fillWidth: true
                model: modeSection.modeEntries.map(e => e.label)
                currentIndex: modeSection.modeIndex(modeSection.renderMode)
                onActivated: index => modeSection.renderMode = modeSection.modeEntries[index].mode
            }
            ScrollView {
                id: sectionsView

                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                clip: true

                ColumnLayout {
                    width: sectionsView.availableWidth
                    spacing: 8

                    PTImageAdjustmentsSection {
                        id: adjustmentsSection

                        objectName: "imageAdjustmentsSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                        imageLoaded: window.imageLoadedState
                        advancedMode: window.advancedMode
                        imageRotation: window.backend.imageRotation
                        onRotateRequested: {
                            window.backend.rotateImage()
                            window.convertChangedImage()
                        }
                        onFlipHorizontalRequested: {
                            window.backend.flipImageHorizontal()
                            window.convertChangedImage()
                        }
                        onFlipVerticalRequested: {
                            window.backend.flipImageVertical()
                            window.convertChangedImage()
                        }
                    }
                    PTRenderModeSection {
                        id: modeSection

                        objectName: "renderModeSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                    }
                    PTDetailTraceSection {
                        id: detailSection

                        objectName: "detailTraceSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                        visible: window.advancedMode
                    }
                    PTToolConfigSection {
                        id: toolSection

                        objectName: "toolConfigSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                        renderMode: modeSection.renderMode
                        multiBrushEnabled: window.backend.paintShadesV2UseMultiBrush
                        multiBrushSizes: window.backend.paintShadesV2MultiBrushSizes
                        internalBuild: window.internalBuild
                        pixelGridWidth: window.backend.pixelGridWidth
                        pixelGridHeight: window.backend.pixelGridHeight
                        cellSizeMM: window.backend.cellSizeMM
                        onMultiBrushToggled: enabled => window.backend.paintShadesV2UseMultiBrush = enabled
                        onMultiBrushSizesEdited: sizes => window.backend.paintShadesV2MultiBrushSizes = sizes
                    }
                    PTPaperLayoutSection {
                        id: paperSection

                        objectName: "paperLayoutSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                        backend: window.backend
                        hostPaperWidthMM: window.hostSettings ? window.hostSettings.paperXuser : 0
                        hostPaperHeightMM: window.hostSettings ? window.hostSettings.paperYuser : 0
                    }
                    PTColorProcessingSection {
                        id: colorSection

                        objectName: "colorProcessingSection"
                        Layout.fillWidth: true
                        defaults: window.startValues
                        onEditCustomPaletteRequested: paletteDialog.openWith(colorSection.customPalette)
                    }
                }
            }
        }
    }

    PTPreviewArea {
        id: previewArea

        objectName: "previewArea"
        anchors.top: headerBar.bottom
        anchors.left: controlPanel.right
        anchors.right: parent.right
        anchors.bottom: exportBar.top
        svg: window.backend.svgOutput
        imageLoaded: window.imageLoadedState
        processing: window.processing
        pendingChanges: window.pendingChanges
        paperWidthMM: paperSection.paperWidthMM
        paperHeightMM: paperSection.paperHeightMM
        marginMM: Math.max(paperSection.marginMM, window.machineMarginMM)
        lastProcessedWidthMM: window.lastProcessedWidthMM
        lastProcessedHeightMM: window.lastProcessedHeightMM
        pixelGridWidth: window.backend.pixelGridWidth
        pixelGridHeight: window.backend.pixelGridHeight
    }

    PTExportBar {
        id: exportBar

        objectName: "exportBar"
        anchors.left: controlPanel.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        imageLoaded: window.imageLoadedState
        processing: window.processing
        hasResult: window.backend.svgOutput !== ""
        unitsInMM: window.displayUnits === "mm"
        sortByLightness: window.backend.sortByLightness
        onUnitsToggled: inMM => {
            if (window.hostSettings)
                window.hostSettings.unitsInMM = inMM
            else
                window.displayUnits = inMM ? "mm" : "in"
        }
        onSortByLightnessToggled: enabled => window.backend.sortByLightness = enabled
        onSaveRequested: window.startSave(false)
        onSaveAndLoadRequested: window.startSave(true)
    }

    PTProcessingDialog {
        id: processingOverlay

        objectName: "processingOverlay"
        parent: Overlay.overlay
        onCancelRequested: window.backend.cancelProcessing()
    }
    PTWarningDialog {
        id: warningDialog

        objectName: "warningDialog"
        parent: Overlay.overlay
        onProceed: window.startFullConversion()
    }
    PTErrorDialog {
        id: errorDialog

        objectName: "errorDialog"
        parent: Overlay.overlay
    }
    PTCustomPaletteDialog {
        id: paletteDialog

        objectName: "customPaletteDialog"
        parent: Overlay.overlay
        onColorsEdited: colors => colorSection.customPalette = colors
    }

    FileDialog {
        id: imageDialog

        objectName: "imageDialog"
        title: "Select an Image"
        nameFilters: ["Image files (*.png *.jpg *.jpeg *.bmp *.gif)", "All files (*)"]
        onAccepted: window.backend.loadImage(selectedFile.toString())
    }
    JSaveFileDialog {
        id: saveDialog

        objectName: "saveDialog"
        title: "Save SVG"
        acceptLabel: qsTr("Save")
        nameFilters: ["SVG files (*.svg)", "All files (*)"]
        defaultSuffix: "svg"
        onChosen: path => window.saveAccepted(path)
    }
}
