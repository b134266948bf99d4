import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantorUi

// The detail-trace (pen layer) settings.
PTGroupBox {
    id: section

    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})
    property bool detailTraceEnabled: defaults.detailTraceEnabled
    property int detailTraceStrategy: defaults.detailTraceStrategy
    property real detailTraceStrokeWidthMM: defaults.detailTraceStrokeWidthMM
    property real detailTraceMinPathLengthMM: defaults.detailTraceMinPathLengthMM
    property real detailTraceDogSigma1: defaults.detailTraceDogSigma1
    property real detailTraceDogSigma2: defaults.detailTraceDogSigma2
    property int detailTraceBlockSize: defaults.detailTraceBlockSize
    property real detailTraceThresholdC: defaults.detailTraceThresholdC
    property real detailTraceLineLengthPx: defaults.detailTraceLineLengthPx
    property real detailTraceSmoothingEpsilon: defaults.detailTraceSmoothingEpsilon
    property int detailTraceSmoothingIterations: defaults.detailTraceSmoothingIterations
    property int detailTraceWhiteThreshold: defaults.detailTraceWhiteThreshold
    property bool detailTraceEnableWhiteDilation: defaults.detailTraceEnableWhiteDilation
    property real detailTraceMinContrast: defaults.detailTraceMinContrast

    function describe() {
        if (!detailTraceEnabled)
            return "Disabled"
        return (detailTraceStrategy === 1 ? "Geometric" : "Organic") + ", " + detailTraceStrokeWidthMM.toFixed(1) + "mm stroke"
    }
    function reset() {
        detailTraceEnabled = defaults.detailTraceEnabled
        detailTraceStrategy = defaults.detailTraceStrategy
        detailTraceStrokeWidthMM = defaults.detailTraceStrokeWidthMM
        detailTraceMinPathLengthMM = defaults.detailTraceMinPathLengthMM
        detailTraceDogSigma1 = defaults.detailTraceDogSigma1
        detailTraceDogSigma2 = defaults.detailTraceDogSigma2
        detailTraceBlockSize = defaults.detailTraceBlockSize
        detailTraceThresholdC = defaults.detailTraceThresholdC
        detailTraceLineLengthPx = defaults.detailTraceLineLengthPx
        detailTraceSmoothingEpsilon = defaults.detailTraceSmoothingEpsilon
        detailTraceSmoothingIterations = defaults.detailTraceSmoothingIterations
        detailTraceWhiteThreshold = defaults.detailTraceWhiteThreshold
        detailTraceEnableWhiteDilation = defaults.detailTraceEnableWhiteDilation
        detailTraceMinContrast = defaults.detailTraceMinContrast
    }

    title: "Detail Trace (Pen Layer)"
    summary: describe()

    PTCheckBox {
        objectName: "detailTraceCheck"
        text: "Enable detail trace"
        checked: section.detailTraceEnabled
        onToggled: section.detailTraceEnabled = checked
    }
    ColumnLayout {
        visible: section.detailTraceEnabled
        Layout.fillWidth: true

        Text {
            text: "Strategy:"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
        }
        PTRadioButton {
            text: "Organic (art/photos)"
            checked: section.detailTraceStrategy === 0
            onToggled: if (checked) section.detailTraceStrategy = 0
        }
        PTRadioButton {
            text: "Geometric (architecture)"
            checked: section.detailTraceStrategy === 1
            onToggled: if (checked) section.detailTraceStrategy = 1
        }
        PTSliderRow {
            Layout.fillWidth: true
            label: "Stroke width:"
            from: 0.1
            to: 10
            stepSize: 0.1
            decimals: 1
            suffix: " mm"
            value: section.detailTraceStrokeWidthMM
            onEdited: v => section.detailTraceStrokeWidthMM = v
        }
        PTGroupBox {
            title: "Advanced"
            Layout.fillWidth: true

            PTSliderRow {
                Layout.fillWidth: true
                label: "Min path length:"
                from: 0.5
                to: 20
                stepSize: 0.5
                decimals: 1
                value: section.detailTraceMinPathLengthMM
                onEdited: v => section.detailTraceMinPathLengthMM = v
            }
            ColumnLayout {
                visible: section.detailTraceStrategy === 0
                Layout.fillWidth: true

                PTSliderRow {
                    Layout.fillWidth: true
                    label: "DoG Sigma 1:"
                    from: 0.5
                    to: 3
                    stepSize: 0.1
                    decimals: 1
                    value: section.detailTraceDogSigma1
                    onEdited: v => section.detailTraceDogSigma1 = v
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "DoG Sigma 2:"
                    from: 1
                    to: 6
                    stepSize: 0.1
                    decimals: 1
                    value: section.detailTraceDogSigma2
                    onEdited: v => section.detailTraceDogSigma2 = v
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "Block size:"
                    from: 3
                    to: 51
                    stepSize: 2
                    value: section.detailTraceBlockSize
                    onEdited: v => section.detailTraceBlockSize = Math.round(v)
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "Threshold C:"
                    from: -10
                    to: 10
                    stepSize: 0.5
                    decimals: 1
                    value: section.detailTraceThresholdC
                    onEdited: v => section.detailTraceThresholdC = v
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "Smoothing:"
                    from: 0.5
                    to: 3
                    stepSize: 0.1
                    decimals: 1
                    value: section.detailTraceSmoothingEpsilon
                    onEdited: v => section.detailTraceSmoothingEpsilon = v
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "Smooth passes:"
                    from: 0
                    to: 5
                    stepSize: 1
                    value: section.detailTraceSmoothingIterations
                    onEdited: v => section.detailTraceSmoothingIterations = Math.round(v)
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "White thresh:"
                    from: 240
                    to: 255
                    stepSize: 1
                    value: section.detailTraceWhiteThreshold
                    onEdited: v => section.detailTraceWhiteThreshold = Math.round(v)
                }
                PTCheckBox {
                    text: "Expand white filter"
                    checked: section.detailTraceEnableWhiteDilation
                    onToggled: section.detailTraceEnableWhiteDilation = checked
                }
                PTSliderRow {
                    Layout.fillWidth: true
                    label: "Min contrast:"
                    from: 0
                    to: 100
                    stepSize: 5
                    value: section.detailTraceMinContrast
                    onEdited: v => section.detailTraceMinContrast = v
                }
            }
            PTSliderRow {
                visible: section.detailTraceStrategy === 1
                Layout.fillWidth: true
                label: "Min line length:"
                from: 5
                to: 100
                stepSize: 1
                suffix: " px"
                value: section.detailTraceLineLengthPx
                onEdited: v => section.detailTraceLineLengthPx = v
            }
        }
    }
}
