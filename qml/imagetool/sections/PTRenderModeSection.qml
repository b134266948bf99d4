import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantorUi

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

    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})

    property string renderMode: defaults.renderMode

    property string lineCap: defaults.lineCap
    property bool linesVertical: defaults.linesVertical
    property real linesAngleDegrees: defaults.linesAngleDegrees
    property real linesMinStrokeLengthMM: defaults.linesMinStrokeLengthMM
    property real linesMaxStrokeLengthMM: defaults.linesMaxStrokeLengthMM
    property bool linesDitheringEnabled: defaults.linesDitheringEnabled
    property string linesDitheringAlgorithm: defaults.linesDitheringAlgorithm

    property real paintByNumbersMinAreaMM2: defaults.paintByNumbersMinAreaMM2
    property real paintByNumbersMinWidthMM: defaults.paintByNumbersMinWidthMM
    property bool paintByNumbersGenerateInfill: defaults.paintByNumbersGenerateInfill
    property bool paintByNumbersEnableFormGeneration: defaults.paintByNumbersEnableFormGeneration
    property bool paintByNumbersPreserveEdges: defaults.paintByNumbersPreserveEdges
    property int paintV5DifficultyPreset: defaults.paintV5DifficultyPreset
    property real paintV5MmcqQuality: defaults.paintV5MmcqQuality
    property bool paintV5ApplyHslAdjustments: defaults.paintV5ApplyHslAdjustments
    property real paintV5SmoothingMultiplier: defaults.paintV5SmoothingMultiplier
    property bool paintV5EnableWaterWash: defaults.paintV5EnableWaterWash
    property bool paintV5WaterWashBeforeColor: defaults.paintV5WaterWashBeforeColor

    property bool paintShadesEnableTonalSubdivision: defaults.paintShadesEnableTonalSubdivision
    property bool paintShadesEnableWaterWash: defaults.paintShadesEnableWaterWash
    property bool paintShadesWaterWashBeforeColor: defaults.paintShadesWaterWashBeforeColor
    property real paintShadesMinAreaMM2: defaults.paintShadesMinAreaMM2
    property real paintShadesSmoothingMultiplier: defaults.paintShadesSmoothingMultiplier
    property bool paintShadesGenerateInfill: defaults.paintShadesGenerateInfill
    property bool paintShadesEnableOverlapDetail: defaults.paintShadesEnableOverlapDetail
    property real paintShadesDetailWidthMM: defaults.paintShadesDetailWidthMM
    property real paintShadesDetailMinContrast: defaults.paintShadesDetailMinContrast
    property bool paintShadesUseFlowAlignedInfill: defaults.paintShadesUseFlowAlignedInfill
    property bool paintShadesUseHertzmannMode: defaults.paintShadesUseHertzmannMode
    property real paintShadesHertzmannMinStrokeMM: defaults.paintShadesHertzmannMinStrokeMM
    property real paintShadesHertzmannMaxStrokeMM: defaults.paintShadesHertzmannMaxStrokeMM
    property int paintShadesHertzmannNumScales: defaults.paintShadesHertzmannNumScales
    property real paintShadesHertzmannScaleFactor: defaults.paintShadesHertzmannScaleFactor
    property real paintShadesHertzmannGridFactor: defaults.paintShadesHertzmannGridFactor

    property int paintShadesV2VoronoiRelaxationSteps: defaults.paintShadesV2VoronoiRelaxationSteps
    property int paintShadesV2EtfSmoothingIterations: defaults.paintShadesV2EtfSmoothingIterations
    property int paintShadesV2BaseSeedDensity: defaults.paintShadesV2BaseSeedDensity
    property real paintShadesV2FidelityWeight: defaults.paintShadesV2FidelityWeight
    property real paintShadesV2SaturationWeight: defaults.paintShadesV2SaturationWeight
    property real paintShadesV2MinDensityThreshold: defaults.paintShadesV2MinDensityThreshold
    property int paintShadesV2StrokeLimitOffset: defaults.paintShadesV2StrokeLimitOffset
    property real paintShadesV2OverLimitPenalty: defaults.paintShadesV2OverLimitPenalty
    property int paintShadesV2NumFillPasses: defaults.paintShadesV2NumFillPasses
    property bool paintShadesV2EnableWaterBlending: defaults.paintShadesV2EnableWaterBlending
    property real paintShadesV2WaterStrokeOpacity: defaults.paintShadesV2WaterStrokeOpacity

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
        renderMode = defaults.renderMode
        lineCap = defaults.lineCap
        linesVertical = defaults.linesVertical
        linesAngleDegrees = defaults.linesAngleDegrees
        linesMinStrokeLengthMM = defaults.linesMinStrokeLengthMM
        linesMaxStrokeLengthMM = defaults.linesMaxStrokeLengthMM
        linesDitheringEnabled = defaults.linesDitheringEnabled
        linesDitheringAlgorithm = defaults.linesDitheringAlgorithm
        paintByNumbersMinAreaMM2 = defaults.paintByNumbersMinAreaMM2
        paintByNumbersMinWidthMM = defaults.paintByNumbersMinWidthMM
        paintByNumbersGenerateInfill = defaults.paintByNumbersGenerateInfill
        paintByNumbersEnableFormGeneration = defaults.paintByNumbersEnableFormGeneration
        paintByNumbersPreserveEdges = defaults.paintByNumbersPreserveEdges
        paintV5DifficultyPreset = defaults.paintV5DifficultyPreset
        paintV5MmcqQuality = defaults.paintV5MmcqQuality
        paintV5ApplyHslAdjustments = defaults.paintV5ApplyHslAdjustments
        paintV5SmoothingMultiplier = defaults.paintV5SmoothingMultiplier
        paintV5EnableWaterWash = defaults.paintV5EnableWaterWash
        paintV5WaterWashBeforeColor = defaults.paintV5WaterWashBeforeColor
        paintShadesEnableTonalSubdivision = defaults.paintShadesEnableTonalSubdivision
        paintShadesEnableWaterWash = defaults.paintShadesEnableWaterWash
        paintShadesWaterWashBeforeColor = defaults.paintShadesWaterWashBeforeColor
        paintShadesMinAreaMM2 = defaults.paintShadesMinAreaMM2
        paintShadesSmoothingMultiplier = defaults.paintShadesSmoothingMultiplier
        paintShadesGenerateInfill = defaults.paintShadesGenerateInfill
        paintShadesEnableOverlapDetail = defaults.paintShadesEnableOverlapDetail
        paintShadesDetailWidthMM = defaults.paintShadesDetailWidthMM
        paintShadesDetailMinContrast = defaults.paintShadesDetailMinContrast
        paintShadesUseFlowAlignedInfill = defaults.paintShadesUseFlowAlignedInfill
        paintShadesUseHertzmannMode = defaults.paintShadesUseHertzmannMode
        paintShadesHertzmannMinStrokeMM = defaults.paintShadesHertzmannMinStrokeMM
        paintShadesHertzmannMaxStrokeMM = defaults.paintShadesHertzmannMaxStrokeMM
        paintShadesHertzmannNumScales = defaults.paintShadesHertzmannNumScales
        paintShadesHertzmannScaleFactor = defaults.paintShadesHertzmannScaleFactor
        paintShadesHertzmannGridFactor = defaults.paintShadesHertzmannGridFactor
        paintShadesV2VoronoiRelaxationSteps = defaults.paintShadesV2VoronoiRelaxationSteps
        paintShadesV2EtfSmoothingIterations = defaults.paintShadesV2EtfSmoothingIterations
        paintShadesV2BaseSeedDensity = defaults.paintShadesV2BaseSeedDensity
        paintShadesV2FidelityWeight = defaults.paintShadesV2FidelityWeight
        paintShadesV2SaturationWeight = defaults.paintShadesV2SaturationWeight
        paintShadesV2MinDensityThreshold = defaults.paintShadesV2MinDensityThreshold
        paintShadesV2StrokeLimitOffset = defaults.paintShadesV2StrokeLimitOffset
        paintShadesV2OverLimitPenalty = defaults.paintShadesV2OverLimitPenalty
        paintShadesV2NumFillPasses = defaults.paintShadesV2NumFillPasses
        paintShadesV2EnableWaterBlending = defaults.paintShadesV2EnableWaterBlending
        paintShadesV2WaterStrokeOpacity = defaults.paintShadesV2WaterStrokeOpacity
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
