pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantorUi

// Brush width, brush presets, the multi-brush widths and the stroke overlap.
PTGroupBox {
    id: section

    readonly property var brushPresets: [
        { "label": "Fine", "widthMM": 2 },
        { "label": "Size 3", "widthMM": 4 },
        { "label": "Crayola", "widthMM": 6 },
        { "label": "Flat", "widthMM": 7 }
    ]

    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})
    property real brushWidthMM: defaults.strokeWidthMM
    property real strokeOverlap: defaults.strokeOverlapMM
    // Shown from the backend; the handlers below write them there.
    property string renderMode: "lines"
    property bool multiBrushEnabled: false
    property string multiBrushSizes: ""
    property bool internalBuild: false
    property int pixelGridWidth: 0
    property int pixelGridHeight: 0
    property real cellSizeMM: 0

    signal multiBrushToggled(bool enabled)
    signal multiBrushSizesEdited(string sizes)

    function overlapText(overlap) {
        const percent = Math.round(overlap * 100)
        if (percent < 0)
            return Math.abs(percent) + "% spacing"
        if (percent === 0)
            return "0% (touching)"
        return percent + "% overlap"
    }
    function overlapHint(overlap) {
        if (overlap < -0.5)
            return "Large spacing - strokes far apart, faster coverage"
        if (overlap < 0)
            return "Small spacing - slight gaps between strokes"
        if (overlap === 0)
            return "0% = strokes just touch"
        if (overlap <= 0.25)
            return "Low overlap - good coverage with minimal paint"
        if (overlap <= 0.5)
            return "Medium overlap - balanced coverage"
        return "High overlap - dense coverage, uses more paint"
    }
    function describe() {
        return UnitConverter.format(brushWidthMM) + " brush, " + overlapText(strokeOverlap)
    }
    function reset() {
        brushWidthMM = defaults.strokeWidthMM
        strokeOverlap = defaults.strokeOverlapMM
    }

    title: "Tool Configuration"
    summary: describe()

    PTSliderRow {
        objectName: "strokeWidthSlider"
        Layout.fillWidth: true
        label: "Stroke Width"
        length: true
        applyOnRelease: true
        enabled: !(section.renderMode === "paint-shades-v2" && section.multiBrushEnabled)
        from: 0.1
        to: 10
        stepInches: 0.005
        stepMillimetres: 0.1
        value: section.brushWidthMM
        onEdited: v => section.brushWidthMM = v
    }
    RowLayout {
        Layout.fillWidth: true

        Repeater {
            model: section.brushPresets

            PTButton {
                required property var modelData

                objectName: "brushPreset_" + modelData.widthMM
                Layout.fillWidth: true
                implicitHeight: 40
                text: modelData.label + "\n" + UnitConverter.format(modelData.widthMM)
                onClicked: section.brushWidthMM = modelData.widthMM
            }
        }
    }
    PTHint {
        Layout.fillWidth: true
        text: "* Manufacturers vary - adjust as needed"
    }
    ColumnLayout {
        visible: section.renderMode === "paint-shades-v2"
        Layout.fillWidth: true

        PTCheckBox {
            objectName: "multiBrushCheck"
            text: "Multiple Brush Widths"
            checked: section.multiBrushEnabled
            onToggled: section.multiBrushToggled(checked)
        }
        ColumnLayout {
            visible: section.multiBrushEnabled
            Layout.fillWidth: true

            Text {
                text: "Brush Widths (always in mm, comma-separated):"
                color: PTTheme.textPrimary
                font.pixelSize: PTTheme.fontSize
            }
            TextField {
                objectName: "multiBrushField"
                Layout.fillWidth: true
                placeholderText: "e.g., 10, 5, 2"
                text: section.multiBrushSizes
                color: PTTheme.textPrimary
                onTextEdited: section.multiBrushSizesEdited(text)
            }
            PTHint {
                Layout.fillWidth: true
                text: "Range: 0.1-100mm, up to 10 values\nLarge brushes fill bulk areas, small brushes add detail"
            }
        }
    }
    ColumnLayout {
        objectName: "pixelGridReadout"
        visible: section.internalBuild
        Layout.fillWidth: true

        PTHint {
            text: "Pixel Grid: " + section.pixelGridWidth + " x " + section.pixelGridHeight
        }
        PTHint {
            text: "Cell size: " + section.cellSizeMM.toFixed(3) + " mm"
        }
    }
    PTSliderRow {
        objectName: "overlapSlider"
        Layout.fillWidth: true
        label: "Stroke Overlap/Spacing (%)"
        applyOnRelease: true
        from: -1.0
        to: 0.9
        stepSize: 0.05
        value: section.strokeOverlap
        valueText: Math.round(value * 100) + "%"
        onEdited: v => section.strokeOverlap = Math.round(v * 100) / 100
    }
    PTHint {
        objectName: "overlapHint"
        Layout.fillWidth: true
        text: section.overlapHint(section.strokeOverlap)
    }
    RowLayout {
        Layout.fillWidth: true

        PTButton {
            text: "Gap (-10%)"
            onClicked: section.strokeOverlap = -0.1
        }
        PTButton {
            text: "Touching (0%)"
            onClicked: section.strokeOverlap = 0
        }
        PTButton {
            text: "Overlap (+10%)"
            onClicked: section.strokeOverlap = 0.1
        }
    }
}
