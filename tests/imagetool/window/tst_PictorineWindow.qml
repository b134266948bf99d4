import QtQuick
import QtTest
import RivvelVantor
import Pictorine.Components.Styled
import RivvelVantorUi

// The image tool window against a stand-in backend: regeneration, the long-run
// warning, the section summaries and choices, Reset, saving and the notices.
TestCase {
    id: testCase

    name: "PictorineWindow"
    when: windowShown

    Component {
        id: windowComponent

        PictorineWindow {
            backend: FakeBackend {}
        }
    }
    Component {
        id: realBackendWindow

        PictorineWindow {}
    }
    Component {
        id: plainBackend

        PictorineBackend {}
    }

    property var window: null
    property var backend: null

    function init() {
        App.settings.unitsInMM = true
        App.settings.pictorineExportPath = ""
        window = createTemporaryObject(windowComponent, testCase)
        backend = window.backend
        window.show()
        waitForRendering(window.contentItem)
    }

    function part(name) {
        const item = findChild(window.contentItem, name)
        verify(item, name)
        return item
    }
    // An image loaded and converted.
    function loadImage() {
        backend.imagePath = "/pictures/cat.png"
        backend.imageLoadCompleted()
        backend.processingCompleted()
        backend.calls = []
        // The header lays out the buttons an image brings.
        waitForRendering(window.contentItem)
    }

    // ---- values handed to the backend ----

    function test_controlValuesReplaceBackendDefaultsAndOthersStay() {
        const own = createTemporaryObject(realBackendWindow, testCase)
        const fresh = createTemporaryObject(plainBackend, testCase)
        const b = own.backend
        // The main window's paper, the settings' 18 × 24" at first: Arch C.
        compare(b.paperWidthMM, 457.2)
        compare(b.paperHeightMM, 609.6)
        compare(b.paperMarginMM, 10)
        compare(b.paintByNumbersMinAreaMM2, 4)
        compare(b.paintByNumbersMinWidthMM, 5)
        compare(b.paintV5MmcqQuality, 30)
        compare(b.renderMode, "lines")
        compare(b.strokeWidthMM, 4)
        compare(b.paintV5CornerSmoothingRadius, 4)
        for (const name of ["brightness", "saturation", "invertColors", "hatchInsetMM", "lineJoin", "groupByColor",
                            "includeMetadata", "units", "colorMatchHueBias", "brownPenalty",
                            "paintShadesMaxSubdivisionLevels", "paintShadesOpacityCurve",
                            "paintShadesFillAcuteCorners"])
            compare(b[name], fresh[name], name)

        // The corner radius follows every brush width.
        findChild(own.contentItem, "toolConfigSection").brushWidthMM = 6
        compare(b.strokeWidthMM, 6)
        compare(b.linesBrushWidthMM, 6)
        compare(b.paintV5CornerSmoothingRadius, 6)
    }

    // Every control starts at, and Reset returns it to, its setting's default
    // in the backend, but where the window starts elsewhere.
    function test_everyControlStartsAtItsSettingsDefault() {
        const own = createTemporaryObject(realBackendWindow, testCase)
        const defaults = createTemporaryObject(plainBackend, testCase).settingDefaults()
        const windowOwn = { "paperMarginMM": 10, "paintByNumbersMinAreaMM2": 4, "paintByNumbersMinWidthMM": 5,
                            "paintV5MmcqQuality": 30 }
        // Set by the paper preset and by the brush width.
        const followers = ["paperWidthMM", "paperHeightMM", "paintV5CornerSmoothingRadius"]
        const names = Object.keys(own.settingBindings).concat(own.modeSettings, own.detailTraceSettings)
            .filter(name => followers.indexOf(name) < 0)
        verify(names.length > 70, names.length)
        const check = when => {
            for (const name of names)
                compare(own.backend[name], name in windowOwn ? windowOwn[name] : defaults[name], when + " " + name)
        }
        check("start")

        const set = (section, values) => {
            const item = findChild(own.contentItem, section)
            for (const name in values)
                item[name] = values[name]
        }
        set("renderModeSection", { "renderMode": "paint-shades-v2", "paintShadesV2WaterStrokeOpacity": 0.45,
                                   "paintByNumbersMinAreaMM2": 100, "linesDitheringAlgorithm": "atkinson" })
        set("detailTraceSection", { "detailTraceBlockSize": 21, "detailTraceMinContrast": 40 })
        set("colorProcessingSection", { "lineOpacity": 50, "whiteSubstituteColor": "#123456" })
        set("imageAdjustmentsSection", { "contrast": 30, "fillMode": "zoomToFill" })
        set("paperLayoutSection", { "marginMM": 20 })
        set("toolConfigSection", { "strokeOverlap": 0.4 })
        compare(own.backend.paintShadesV2WaterStrokeOpacity, 0.45)
        own.resetSettings()
        check("reset")
    }

    // ---- regeneration ----

    function test_whichTimerAChangeStarts_data() {
        return [
            { tag: "palette", section: "colorProcessingSection", property: "paletteMode", value: "pentel", timer: "full" },
            { tag: "margin", section: "paperLayoutSection", property: "marginMM", value: 12, timer: "full" },
            { tag: "angle", section: "renderModeSection", property: "linesAngleDegrees", value: 45, timer: "full" },
            { tag: "contrast", section: "imageAdjustmentsSection", property: "contrast", value: 20, timer: "full" },
            { tag: "water wash", section: "renderModeSection", property: "paintV5EnableWaterWash", value: true, timer: "none" },
            { tag: "wash order", section: "renderModeSection", property: "paintV5WaterWashBeforeColor", value: false, timer: "none" },
            { tag: "detail on", section: "detailTraceSection", property: "detailTraceEnabled", value: true, timer: "detail" },
            { tag: "detail width", section: "detailTraceSection", property: "detailTraceStrokeWidthMM", value: 1.5, timer: "detail" }
        ]
    }
    function test_whichTimerAChangeStarts(data) {
        part(data.section)[data.property] = data.value
        compare(part("regenerationTimer").running, data.timer === "full")
        compare(part("detailTraceTimer").running, data.timer === "detail")
        compare(window.detailTraceOnlyChange, data.timer === "detail")
    }

    function test_nextRunSettingsFromHandlersStartNoTimer() {
        backend.paintShadesV2UseMultiBrush = true
        backend.paintShadesV2MultiBrushSizes = "10, 5"
        backend.sortByLightness = true
        verify(!part("regenerationTimer").running)
        verify(!part("detailTraceTimer").running)
    }

    function test_timersConvertAfterTheLastChange() {
        loadImage()
        const tool = part("toolConfigSection")
        tool.strokeOverlap = 0.1
        wait(300)
        tool.strokeOverlap = 0.2
        wait(300)
        compare(backend.count("processImage"), 0, "restarted by the second change")
        tryCompare(backend, "calls", ["processImage"], 1000)
        verify(!window.pendingChanges)
    }

    // The cache holds the last completed conversion: a change whose
    // conversion was stopped is not in it.
    function test_detailTraceChangeRegeneratesOnlyTheLayerWhenCached_data() {
        return [{ tag: "cached", cached: true, call: "processDetailTraceOnly" },
                { tag: "no cache", cached: false, call: "processImage" },
                { tag: "setting change cancelled", cached: true, stop: "setting", end: "processingCancelled", call: "processImage" },
                { tag: "mirror failed", cached: true, stop: "mirror", end: "processingFailed", call: "processImage" },
                { tag: "new image cancelled", cached: true, stop: "image", end: "processingCancelled", call: "processImage" }]
    }
    function test_detailTraceChangeRegeneratesOnlyTheLayerWhenCached(data) {
        loadImage()
        backend.detailCacheValid = data.cached
        if (data.stop) {
            if (data.stop === "setting") {
                part("renderModeSection").linesAngleDegrees = 30
                mouseClick(part("processImageButton"))
            } else if (data.stop === "mirror") {
                part("imageAdjustmentsSection").flipHorizontalRequested()
            } else {
                backend.imagePath = "/pictures/dog.png"
                backend.imageLoadCompleted()
            }
            compare(backend.calls, ["processImage"])
            if (data.end === "processingFailed")
                backend.processingFailed("Pipeline error: x")
            else
                backend[data.end]()
            verify(window.pendingChanges, "the drawing shown is out of date")
            backend.calls = []
        }
        part("detailTraceSection").detailTraceMinContrast = 20
        tryCompare(backend, "calls", [data.call], 1000)
        verify(!window.detailTraceOnlyChange)
    }

    function test_autoRefreshOffOnlyMarksPendingChanges() {
        loadImage()
        window.autoRefreshEnabled = false
        verify(!part("pendingBanner").visible)
        part("colorProcessingSection").lineOpacity = 60
        tryCompare(window, "pendingChanges", true, 1000)
        compare(backend.calls, [])
        verify(part("pendingBanner").visible)
        compare(part("processFrame").border.color, PTTheme.success)

        mouseClick(part("processImageButton"))
        compare(backend.calls, ["processImage"])
        verify(!window.pendingChanges)
        verify(!part("pendingBanner").visible)
    }

    // A change whose timer fires during a run is converted after the run,
    // and the finished run does not pass the old drawing off as current.
    function test_changeDuringARunIsConvertedAfterIt_data() {
        return [{ tag: "auto refresh", auto: true }, { tag: "manual", auto: false }]
    }
    function test_changeDuringARunIsConvertedAfterIt(data) {
        loadImage()
        window.autoRefreshEnabled = data.auto
        backend.isProcessing = true
        part("renderModeSection").linesAngleDegrees = 30
        wait(700)
        compare(backend.calls, [], "nothing starts during a run")
        backend.isProcessing = false
        backend.processingCompleted()
        if (data.auto) {
            verify(part("regenerationTimer").running)
            tryCompare(backend, "calls", ["processImage"], 1000)
        } else {
            verify(window.pendingChanges)
            verify(part("pendingBanner").visible)
            wait(700)
            compare(backend.calls, [])
        }
    }

    // An image loaded during a run is converted once the run has finished;
    // after a cancel or a failure it waits as a pending change.
    function test_imageLoadedDuringARunIsConvertedAfterIt_data() {
        return [{ tag: "completed", end: "processingCompleted", converts: true },
                { tag: "cancelled", end: "processingCancelled", converts: false },
                { tag: "failed", end: "processingFailed", converts: false }]
    }
    function test_imageLoadedDuringARunIsConvertedAfterIt(data) {
        loadImage()
        backend.isProcessing = true
        backend.imagePath = "/pictures/dog.png"
        backend.imageLoadCompleted()
        compare(backend.calls, [], "nothing starts during a run")
        backend.isProcessing = false
        if (data.end === "processingFailed")
            backend.processingFailed("Pipeline error: x")
        else
            backend[data.end]()
        compare(backend.calls, data.converts ? ["processImage"] : [])
        compare(window.pendingChanges, !data.converts)
    }

    function test_detailChangeDuringARunRestartsTheDetailTimer() {
        loadImage()
        backend.detailCacheValid = true
        backend.isProcessing = true
        part("detailTraceSection").detailTraceBlockSize = 15
        wait(500)
        backend.isProcessing = false
        backend.processingCompleted()
        verify(part("detailTraceTimer").running)
        tryCompare(backend, "calls", ["processDetailTraceOnly"], 1000)
    }

    // ---- the long-run warning ----

    function test_estimateAboveThirtySecondsAsksFirst_data() {
        return [{ tag: "30", seconds: 30, asks: false }, { tag: "31", seconds: 31, asks: true }]
    }
    function test_estimateAboveThirtySecondsAsksFirst(data) {
        loadImage()
        backend.estimate = { "estimatedSeconds": data.seconds, "complexityLevel": "high", "totalCells": 250000 }
        mouseClick(part("processImageButton"))
        const dialog = findChild(window, "warningDialog")
        compare(dialog.opened || dialog.visible, data.asks)
        compare(backend.count("processImage"), data.asks ? 0 : 1)
        if (data.asks) {
            compare(dialog.levelText, "Complexity: HIGH")
            mouseClick(findChild(dialog, "warningProceedButton"))
            compare(backend.count("processImage"), 1)
        }
    }

    function test_warningTexts_data() {
        return [
            { tag: "seconds", seconds: 45, text: "45 seconds" },
            { tag: "one minute", seconds: 60, text: "1 minute" },
            { tag: "minutes", seconds: 120, text: "2 minutes" },
            { tag: "mixed", seconds: 125, text: "2 min 5 sec" }
        ]
    }
    function test_warningTexts(data) {
        const dialog = findChild(window, "warningDialog")
        dialog.numberLocale = Qt.locale("de_DE")
        dialog.ask({ "estimatedSeconds": data.seconds, "complexityLevel": "extreme", "totalCells": 1234567 })
        compare(dialog.timeText, "This operation may take approximately " + data.text + ".")
        compare(dialog.levelText, "Complexity: EXTREME")
        compare(dialog.cellsText, "Processing 1.234.567 grid cells")
        mouseClick(findChild(dialog, "warningCancelButton"))
        tryCompare(dialog, "visible", false)
        compare(backend.calls, [])
    }

    // ---- sections: summaries and choices ----

    function test_summaries_data() {
        return [
            { tag: "tool mm", section: "toolConfigSection", set: { brushWidthMM: 4, strokeOverlap: 0 },
              mm: true, text: "4.0 mm brush, 0% (touching)" },
            { tag: "tool inches spacing", section: "toolConfigSection", set: { brushWidthMM: 4, strokeOverlap: -0.1 },
              mm: false, text: "0.157 in brush, 10% spacing" },
            { tag: "tool overlap", section: "toolConfigSection", set: { brushWidthMM: 2, strokeOverlap: 0.25 },
              mm: true, text: "2.0 mm brush, 25% overlap" },
            { tag: "paper", section: "paperLayoutSection", set: { presetIndex: 11, landscape: true, marginMM: 12.5 },
              mm: true, text: "A4 (landscape), 12.5 mm margin" },
            { tag: "paper custom", section: "paperLayoutSection", set: { presetIndex: 16 }, mm: false,
              text: "Custom, 0.394 in margin" },
            { tag: "colour", section: "colorProcessingSection", set: {}, mm: true, text: "Crayola 8 Colors + mixing, 80% opacity" },
            { tag: "colour custom white", section: "colorProcessingSection",
              set: { paletteMode: "custom", includeWhite: true, lineOpacity: 55 }, mm: true,
              text: "Custom Palette + white, 55% opacity" },
            { tag: "adjustments neutral", section: "imageAdjustmentsSection", set: {}, mm: true, text: "Default settings" },
            { tag: "adjustments", section: "imageAdjustmentsSection",
              set: { fillMode: "zoomToFill", saturationMultiplier: 1.2, contrast: -20 }, mm: true,
              text: "Zoom to Fill, Sat: 1.20, Contrast: -20" },
            { tag: "detail off", section: "detailTraceSection", set: {}, mm: true, text: "Disabled" },
            { tag: "detail geometric", section: "detailTraceSection",
              set: { detailTraceEnabled: true, detailTraceStrategy: 1 }, mm: true, text: "Geometric, 0.7mm stroke" }
        ]
    }
    function test_summaries(data) {
        App.settings.unitsInMM = data.mm
        const section = part(data.section)
        for (const key in data.set)
            section[key] = data.set[key]
        compare(section.summary, data.text)
    }

    function test_overlapHints_data() {
        return [
            { tag: "-0.6", value: -0.6, hint: "Large spacing - strokes far apart, faster coverage" },
            { tag: "-0.1", value: -0.1, hint: "Small spacing - slight gaps between strokes" },
            { tag: "0", value: 0, hint: "0% = strokes just touch" },
            { tag: "0.25", value: 0.25, hint: "Low overlap - good coverage with minimal paint" },
            { tag: "0.5", value: 0.5, hint: "Medium overlap - balanced coverage" },
            { tag: "0.55", value: 0.55, hint: "High overlap - dense coverage, uses more paint" }
        ]
    }
    function test_overlapHints(data) {
        part("toolConfigSection").strokeOverlap = data.value
        compare(part("overlapHint").text, data.hint)
    }

    function test_modeEntriesAndUnknownModes() {
        const combo = part("renderModeCombo")
        const expected = ["lines", "paint-by-numbers-v5", "paint-shades-v2"]
        compare(combo.count, 3)
        for (let i = 0; i < expected.length; ++i) {
            combo.activated(i)
            compare(backend.renderMode, expected[i])
        }
        part("renderModeSection").expanded = true
        part("renderModeSection").renderMode = "paint-shades"
        compare(combo.currentIndex, 0)
        compare(combo.displayText, "Paint Stripes")
        verify(part("linesOptions").visible)
    }

    function test_paletteEntries_data() {
        return [
            { tag: "crayola", index: 0, mode: "crayola", count: 9 },
            { tag: "winsor", index: 1, mode: "winsor-newton", count: 12 },
            { tag: "pentel", index: 2, mode: "pentel", count: 23 },
            { tag: "phoenix", index: 3, mode: "phoenix", count: 35 },
            { tag: "grayscale", index: 4, mode: "grayscale", count: 17 },
            { tag: "image", index: 5, mode: "image-derived", count: 17 },
            { tag: "custom", index: 6, mode: "custom", count: 17 }
        ]
    }
    function test_paletteEntries(data) {
        const section = part("colorProcessingSection")
        section.colorCount = 17
        part("paletteCombo").activated(data.index)
        compare(backend.paletteMode, data.mode)
        compare(backend.colorCount, data.count)
    }

    function test_paperPresetsCustomSizeAndLandscape() {
        const paper = part("paperLayoutSection")
        paper.expanded = true
        paper.presetIndex = 11
        compare([backend.paperWidthMM, backend.paperHeightMM], [210, 297])
        paper.landscape = true
        compare([backend.paperWidthMM, backend.paperHeightMM], [297, 210])

        backend.presetIndicesAsked.length = 0
        paper.landscape = false
        paper.presetIndex = 16
        verify(part("customPaperFields").visible)
        compare([backend.paperWidthMM, backend.paperHeightMM], [200, 200])
        compare(backend.presetIndicesAsked.indexOf(16), -1)
        // Typed sizes are clamped into 10 to 1000 mm; text that is no number is ignored.
        compare(paper.customFromText("5"), 10)
        compare(paper.customFromText("2000"), 1000)
        verify(isNaN(paper.customFromText("abc")))
        const widthField = part("customWidthField")
        widthField.text = "350"
        widthField.editingFinished()
        compare(backend.paperWidthMM, 350)
    }

    function test_orientationRecommendationTurnsThePaper() {
        backend.orientationRecommended(true)
        verify(part("paperLayoutSection").landscape)
        compare(backend.paperWidthMM, 609.6)
        backend.orientationRecommended(false)
        compare(backend.paperWidthMM, 457.2)
    }

    function test_unitSwitchKeepsStoredLengths() {
        const margin = part("marginSlider")
        part("paperLayoutSection").marginMM = 20
        App.settings.unitsInMM = false
        tryVerify(() => Math.abs(margin.slider.value - 20 / 25.4) < 0.03)
        compare(part("paperLayoutSection").marginMM, 20)
        compare(backend.paperMarginMM, 20)
        App.settings.unitsInMM = true
        tryVerify(() => Math.abs(margin.slider.value - 20) < 0.3)
        compare(backend.paperMarginMM, 20)
    }

    function test_multiBrushDisablesStrokeWidthAndEditsReachTheBackend() {
        part("renderModeSection").renderMode = "paint-shades-v2"
        const slider = part("strokeWidthSlider")
        verify(slider.enabled)
        backend.paintShadesV2UseMultiBrush = true
        verify(!slider.enabled)
        part("toolConfigSection").multiBrushSizesEdited("10, 5")
        compare(backend.paintShadesV2MultiBrushSizes, "10, 5")
        part("renderModeSection").renderMode = "lines"
        verify(slider.enabled, "multi-brush only counts in Paint Shades")
    }

    // ---- Reset ----

    function test_resetRestoresTheWindowDefaultsAndKeepsTheImage() {
        loadImage()
        part("toolConfigSection").brushWidthMM = 7
        part("toolConfigSection").strokeOverlap = 0.3
        part("paperLayoutSection").presetIndex = 12
        part("paperLayoutSection").landscape = true
        part("paperLayoutSection").customWidthMM = 500
        part("colorProcessingSection").choosePalette(3)
        part("colorProcessingSection").whiteSubstituteColor = "#123456"
        part("renderModeSection").renderMode = "paint-by-numbers-v5"
        part("renderModeSection").paintShadesV2NumFillPasses = 5
        part("detailTraceSection").detailTraceEnabled = true
        part("imageAdjustmentsSection").fillMode = "zoomToFill"
        part("imageAdjustmentsSection").hueRotationDegrees = 40

        mouseClick(part("resetButton"))
        compare(backend.strokeWidthMM, 4)
        compare(backend.strokeOverlapMM, 0)
        compare(backend.paintV5CornerSmoothingRadius, 4)
        compare([backend.paperWidthMM, backend.paperHeightMM], [457.2, 609.6])
        compare(part("paperLayoutSection").customWidthMM, 200)
        compare(backend.paletteMode, "crayola")
        compare(backend.colorCount, 9)
        compare(backend.whiteSubstituteColor, "#E3F2FD")
        compare(backend.renderMode, "lines")
        compare(backend.paintShadesV2NumFillPasses, 3)
        compare(backend.detailTraceEnabled, false)
        compare(backend.fillMode, "shrinkToFit")
        compare(backend.hueRotationDegrees, 0)
        verify(window.imageLoadedState)
    }

    // ---- saving ----

    function test_suggestedSaveLocation_data() {
        return [
            { tag: "export folder wins", exportPath: "file:///exports/art", image: "/pictures/cat.png",
              folder: "file:///exports/art", file: "/exports/art/cat.svg" },
            { tag: "image folder", exportPath: "", image: "file:///pictures/a%20%231%20%252.photo.png",
              folder: "file:///pictures", file: "/pictures/a #1 %2.photo.svg" },
            { tag: "no extension", exportPath: "", image: "/pictures/scan",
              folder: "file:///pictures", file: "/pictures/scan.svg" },
            { tag: "resource image", exportPath: "", image: "qrc:/test-images/PAROT_TEST.png",
              folder: "file:///dialog/here", file: "/dialog/here/PAROT_TEST.svg" }
        ]
    }
    function test_suggestedSaveLocation(data) {
        App.settings.pictorineExportPath = data.exportPath
        backend.imagePath = data.image
        const suggestion = window.suggestedSave("file:///dialog/here")
        compare(suggestion.folder, data.folder)
        compare(LocalPath.fromUrl(suggestion.file), data.file)
    }

    function test_acceptedSaveWritesThatExactFileAndRemembersTheFolder_data() {
        return [{ tag: "save", loadAfter: false, call: "exportSVG" },
                { tag: "save and load", loadAfter: true, call: "exportSVGAndLoadInVantor" }]
    }
    function test_acceptedSaveWritesThatExactFileAndRemembersTheFolder(data) {
        window.loadInVantorAfterSave = data.loadAfter
        window.saveAccepted("/tmp/out dir/a #1 %2?.svg")
        compare(backend.calls, [data.call + " /tmp/out dir/a #1 %2?.svg"])
        compare(LocalPath.fromUrl(App.settings.pictorineExportPath.toString()), "/tmp/out dir")
    }

    function test_saveButtonsOnlyWhenIdleWithAResult() {
        const save = part("saveButton")
        verify(!save.enabled)
        loadImage()
        verify(!save.enabled)
        backend.svgOutput = "<svg xmlns='http://www.w3.org/2000/svg'/>"
        verify(save.enabled)
        verify(part("saveAndLoadButton").enabled)
        backend.isProcessing = true
        verify(!save.enabled)
    }

    function test_openRequestIsForwardedToTheHost() {
        let received = ""
        window.openSVGInVantor.connect(path => received = path)
        backend.openInVantorRequested("/tmp/a #1.svg")
        compare(received, "/tmp/a #1.svg")
    }

    // ---- run feedback, errors, preview ----

    function test_failureShowsTheErrorDialogWithPlainText() {
        backend.processingFailed("No SVG data to export <b>now</b>")
        const dialog = findChild(window, "errorDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Image Load Failed")
        compare(findChild(dialog, "errorMessage").text, "No SVG data to export <b>now</b>")
        compare(findChild(dialog, "errorMessage").textFormat, TextEdit.PlainText)
        verify(window.visible)
    }

    function test_runFeedbackAndCancel() {
        backend.isProcessing = true
        backend.processingStarted()
        const overlay = findChild(window, "processingOverlay")
        tryCompare(overlay, "opened", true)
        compare(findChild(overlay, "processingStageText").text, "Initializing...")
        compare(findChild(overlay, "processingStatusText").text, "Please wait...")
        verify(!findChild(overlay, "processingPercentText").visible)
        mouseClick(findChild(overlay, "processingCancelButton"))
        compare(backend.count("cancelProcessing"), 1)
        backend.isProcessing = false
        backend.processingCancelled()
        tryCompare(overlay, "visible", false)
    }

    function test_paperChangeHidesTheOldDrawing() {
        loadImage()
        backend.svgOutput = "<svg xmlns='http://www.w3.org/2000/svg'/>"
        backend.processingCompleted()
        const preview = part("previewArea")
        compare(part("svgPreview").source.toString().indexOf("data:image/svg+xml;utf8,"), 0)
        verify(part("svgPreview").visible)
        part("paperLayoutSection").presetIndex = 1
        verify(!part("svgPreview").visible)
        verify(part("paperChangedNotice").visible)
        backend.processingCompleted()
        verify(part("svgPreview").visible)
    }

    function test_closeOnlyHides() {
        window.show()
        loadImage()
        mouseClick(part("closeButton"))
        verify(!window.visible)
        verify(window.imageLoadedState)
        window.openWithImage("/pictures/dog.png")
        verify(window.visible)
        compare(backend.calls, ["loadImage /pictures/dog.png"])
    }
}
