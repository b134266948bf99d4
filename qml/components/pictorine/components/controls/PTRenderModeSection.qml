import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled
import ".."

// The settings panel of the selected render mode, and the window's values
// of every mode setting (those without a control keep them too).
PTGroupBox {
    id: section

    // The modes the selector offers; "paint-shades" is not one of them.
    readonly property var modeEntries: [
        { "label": "Paint Stripes", "mode": "lines" },
        { "label": "Paint Shapes", "mode": "paint-by-numbers-v5" },
        { "label": "Paint Shades", "mode": "paint-shades-v2" }
    ]
    readonly property var ditheringEntries: [
        { "label": "Floyd-Steinberg", "algorithm": "floyd-steinberg" },
        { "label": "Ordered (Bayer)", "algorithm": "ordered" },
        { "label": "Atkinson", "algorithm": "atkinson" }
    ]

    property string renderMode: "lines"

    property string lineCap: "butt"
    property bool linesVertical: true
    property real linesAngleDegrees: 90
    property real linesMinStrokeLengthMM: 1.0
    property real linesMaxStrokeLengthMM: 200
    property bool linesDitheringEnabled: false
    property string linesDitheringAlgorithm: "floyd-steinberg"

    property real paintByNumbersMinAreaMM2: 4
    property real paintByNumbersMinWidthMM: 5
    property bool paintByNumbersGenerateInfill: true
    property bool paintByNumbersEnableFormGeneration: false
    property bool paintByNumbersPreserveEdges: true
    property int paintV5DifficultyPreset: 1
    property real paintV5MmcqQuality: 30
    property bool paintV5ApplyHslAdjustments: false
    property real paintV5SmoothingMultiplier: 1.0
    property bool paintV5EnableWaterWash: false
    property bool paintV5WaterWashBeforeColor: true

    property bool paintShadesEnableTonalSubdivision: true
    property bool paintShadesEnableWaterWash: true
    property bool paintShadesWaterWashBeforeColor: true
    property real paintShadesMinAreaMM2: 20
    property real paintShadesSmoothingMultiplier: 1.0
    property bool paintShadesGenerateInfill: true
    property bool paintShadesEnableOverlapDetail: false
    property real paintShadesDetailWidthMM: 3.0
    property real paintShadesDetailMinContrast: 10
    property bool paintShadesUseFlowAlignedInfill: false
    property bool paintShadesUseHertzmannMode: true
    property real paintShadesHertzmannMinStrokeMM: 4
    property real paintShadesHertzmannMaxStrokeMM: 75
    property int paintShadesHertzmannNumScales: 3
    property real paintShadesHertzmannScaleFactor: 2.0
    property real paintShadesHertzmannGridFactor: 2.0

    property int paintShadesV2VoronoiRelaxationSteps: 3
    property int paintShadesV2EtfSmoothingIterations: 30
    property int paintShadesV2BaseSeedDensity: 1000
    property real paintShadesV2FidelityWeight: 1.0
    property real paintShadesV2SaturationWeight: 0
    property real paintShadesV2MinDensityThreshold: 0.1
    property int paintShadesV2StrokeLimitOffset: 0
    property real paintShadesV2OverLimitPenalty: 50
    property int paintShadesV2NumFillPasses: 3
    property bool paintShadesV2EnableWaterBlending: true
    property real paintShadesV2WaterStrokeOpacity: 0.3

    // The selector's entry for a mode id; ids it does not offer show as the first.
    function modeIndex(mode) {
        for (let i = 0; i < modeEntries.length; ++i) {
            if (modeEntries[i].mode === mode)
                return i
        }
        return 0
    }
    function ditheringIndex(algorithm) {
        for (let i = 0; i < ditheringEntries.length; ++i) {
            if (ditheringEntries[i].algorithm === algorithm)
                return i
        }
        return 0
    }
    function describe() {
        if (renderMode === "paint-by-numbers-v5")
            return "Min area " + Math.round(paintByNumbersMinAreaMM2) + " mm²" + (paintByNumbersGenerateInfill ? ", infill" : "")
                    + (paintV5EnableWaterWash ? ", water wash" : "")
        if (renderMode === "paint-shades-v2")
            return paintShadesV2BaseSeedDensity + " seeds, " + paintShadesV2NumFillPasses + " passes"
                    + (paintShadesV2EnableWaterBlending ? ", water blending" : "")
        return "Angle " + Math.round(linesAngleDegrees) + "°, " + (lineCap === "round" ? "round" : "butt") + " ends"
                + (linesDitheringEnabled ? ", dithering" : "")
    }
    function reset() {
        renderMode = "lines"
        lineCap = "butt"
        linesVertical = true
        linesAngleDegrees = 90
        linesMinStrokeLengthMM = 1.0
        linesMaxStrokeLengthMM = 200
        linesDitheringEnabled = false
        linesDitheringAlgorithm = "floyd-steinberg"
        paintByNumbersMinAreaMM2 = 4
        paintByNumbersMinWidthMM = 5
        paintByNumbersGenerateInfill = true
        paintByNumbersEnableFormGeneration = false
        paintByNumbersPreserveEdges = true
        paintV5DifficultyPreset = 1
        paintV5MmcqQuality = 30
        paintV5ApplyHslAdjustments = false
        paintV5SmoothingMultiplier = 1.0
        paintV5EnableWaterWash = false
        paintV5WaterWashBeforeColor = true
        paintShadesEnableTonalSubdivision = true
        paintShadesEnableWaterWash = true
        paintShadesWaterWashBeforeColor = true
        paintShadesMinAreaMM2 = 20
        paintShadesSmoothingMultiplier = 1.0
        paintShadesGenerateInfill = true
        paintShadesEnableOverlapDetail = false
        paintShadesDetailWidthMM = 3.0
        paintShadesDetailMinContrast = 10
        paintShadesUseFlowAlignedInfill = false
        paintShadesUseHertzmannMode = true
        paintShadesHertzmannMinStrokeMM = 4
        paintShadesHertzmannMaxStrokeMM = 75
        paintShadesHertzmannNumScales = 3
        paintShadesHertzmannScaleFactor = 2.0
        paintShadesHertzmannGridFactor = 2.0
        paintShadesV2VoronoiRelaxationSteps = 3
        paintShadesV2EtfSmoothingIterations = 30
        paintShadesV2BaseSeedDensity = 1000
        paintShadesV2FidelityWeight = 1.0
        paintShadesV2SaturationWeight = 0
        paintShadesV2MinDensityThreshold = 0.1
        paintShadesV2StrokeLimitOffset = 0
        paintShadesV2OverLimitPenalty = 50
        paintShadesV2NumFillPasses = 3
        paintShadesV2EnableWaterBlending = true
        paintShadesV2WaterStrokeOpacity = 0.3
    }

    title: "Mode Options"
    summary: describe()

    // Paint Stripes
    ColumnLayout {
        objectName: "linesOptions"
        visible: section.modeIndex(section.renderMode) === 0
        Layout.fillWidth: true

        PTCheckBox {
            objectName: "roundLineEndsCheck"
            text: "Rounded line ends"
            checked: section.lineCap === "round"
            onToggled: section.lineCap = checked ? "round" : "butt"
        }
        PTCheckBox {
            objectName: "ditheringCheck"
            text: "Enable dithering"
            checked: section.linesDitheringEnabled
            onToggled: section.linesDitheringEnabled = checked
        }
        PTComboBox {
            objectName: "ditheringCombo"
            Layout.fillWidth: true
            visible: section.linesDitheringEnabled
            model: section.ditheringEntries.map(e => e.label)
            currentIndex: section.ditheringIndex(section.linesDitheringAlgorithm)
            onActivated: index => section.linesDitheringAlgorithm = section.ditheringEntries[index].algorithm
        }
        PTSliderRow {
            objectName: "strokeAngleSlider"
            Layout.fillWidth: true
            label: "Stroke angle:"
            from: 0
            to: 180
            stepSize: 1
            suffix: "°"
            value: section.linesAngleDegrees
            onEdited: v => section.linesAngleDegrees = v
        }
        PTSliderRow {
            objectName: "minStrokeSlider"
            Layout.fillWidth: true
            label: "Min stroke:"
            length: true
            from: 0.1
            to: 100
            stepInches: 0.01
            stepMillimetres: 0.1
            value: section.linesMinStrokeLengthMM
            onEdited: v => section.linesMinStrokeLengthMM = v
        }
        PTSliderRow {
            objectName: "maxStrokeSlider"
            Layout.fillWidth: true
            label: "Max stroke:"
            length: true
            from: 1
            to: 1000
            stepInches: 0.5
            stepMillimetres: 1
            value: section.linesMaxStrokeLengthMM
            onEdited: v => section.linesMaxStrokeLengthMM = v
        }
    }

    // Paint Shapes
    ColumnLayout {
        objectName: "shapesOptions"
        visible: section.renderMode === "paint-by-numbers-v5"
        Layout.fillWidth: true

        PTSliderRow {
            objectName: "minAreaSlider"
            Layout.fillWidth: true
            label: "Min area (mm²):"
            from: 4
            to: 500
            stepSize: 4
            value: section.paintByNumbersMinAreaMM2
            onEdited: v => section.paintByNumbersMinAreaMM2 = v
        }
        PTCheckBox {
            text: "Generate infill patterns"
            checked: section.paintByNumbersGenerateInfill
            onToggled: section.paintByNumbersGenerateInfill = checked
        }
        PTCheckBox {
            text: "Enable detail lines"
            checked: section.paintByNumbersEnableFormGeneration
            onToggled: section.paintByNumbersEnableFormGeneration = checked
        }
        PTSliderRow {
            objectName: "complexitySlider"
            Layout.fillWidth: true
            label: "Complexity:"
            from: 0
            to: 3
            stepSize: 0.1
            value: section.paintV5SmoothingMultiplier
            valueText: value <= 0 ? "Max" : (value >= 3 ? "Min" : value.toFixed(1))
            onEdited: v => section.paintV5SmoothingMultiplier = v
        }
        PTCheckBox {
            objectName: "waterWashCheck"
            text: "Enable water wash blending"
            checked: section.paintV5EnableWaterWash
            onToggled: section.paintV5EnableWaterWash = checked
        }
        PTCheckBox {
            objectName: "waterWashBeforeColorCheck"
            text: "Water wash before color"
            enabled: section.paintV5EnableWaterWash
            checked: section.paintV5WaterWashBeforeColor
            onToggled: section.paintV5WaterWashBeforeColor = checked
        }
    }

    // Paint Shades
    ColumnLayout {
        objectName: "shadesOptions"
        visible: section.renderMode === "paint-shades-v2"
        Layout.fillWidth: true

        PTSliderRow {
            Layout.fillWidth: true
            label: "Voronoi iterations:"
            from: 0
            to: 20
            stepSize: 1
            value: section.paintShadesV2VoronoiRelaxationSteps
            onEdited: v => section.paintShadesV2VoronoiRelaxationSteps = Math.round(v)
        }
        PTSliderRow {
            Layout.fillWidth: true
            label: "Flow coherence:"
            from: 0
            to: 100
            stepSize: 5
            value: section.paintShadesV2EtfSmoothingIterations
            onEdited: v => section.paintShadesV2EtfSmoothingIterations = Math.round(v)
        }
        PTSliderRow {
            Layout.fillWidth: true
            label: "Seed density:"
            from: 100
            to: 10000
            stepSize: 100
            value: section.paintShadesV2BaseSeedDensity
            onEdited: v => section.paintShadesV2BaseSeedDensity = Math.round(v)
        }
        PTSliderRow {
            Layout.fillWidth: true
            label: "Fidelity:"
            from: 0
            to: 10
            stepSize: 0.1
            decimals: 1
            value: section.paintShadesV2FidelityWeight
            onEdited: v => section.paintShadesV2FidelityWeight = v
        }
        PTSliderRow {
            Layout.fillWidth: true
            label: "Fill passes:"
            from: 1
            to: 5
            stepSize: 1
            value: section.paintShadesV2NumFillPasses
            onEdited: v => section.paintShadesV2NumFillPasses = Math.round(v)
        }
        PTCheckBox {
            objectName: "waterBlendingCheck"
            text: "Enable water blending"
            checked: section.paintShadesV2EnableWaterBlending
            onToggled: section.paintShadesV2EnableWaterBlending = checked
        }
        PTSliderRow {
            objectName: "waterOpacitySlider"
            Layout.fillWidth: true
            visible: section.paintShadesV2EnableWaterBlending
            label: "Water opacity:"
            from: 0.1
            to: 0.5
            stepSize: 0.05
            decimals: 2
            value: section.paintShadesV2WaterStrokeOpacity
            onEdited: v => section.paintShadesV2WaterStrokeOpacity = v
        }
    }
}
