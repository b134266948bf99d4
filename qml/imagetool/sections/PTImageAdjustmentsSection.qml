import QtQuick
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantorUi

PTGroupBox {
    id: section

    property bool imageLoaded: false
    property bool advancedMode: false
    property int imageRotation: 0
    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})
    property string fillMode: defaults.fillMode
    property real saturationMultiplier: defaults.saturationMultiplier
    property real lightnessOffset: defaults.lightnessOffset
    property real contrast: defaults.contrast
    property real hueRotationDegrees: defaults.hueRotationDegrees

    signal rotateRequested
    signal flipHorizontalRequested
    signal flipVerticalRequested

    function resetAdjustments() {
        saturationMultiplier = defaults.saturationMultiplier
        lightnessOffset = defaults.lightnessOffset
        contrast = defaults.contrast
        hueRotationDegrees = defaults.hueRotationDegrees
    }
    function reset() {
        resetAdjustments()
        fillMode = defaults.fillMode
    }
    function describe() {
        const parts = []
        if (fillMode === "zoomToFill")
            parts.push("Zoom to Fill")
        if (imageRotation !== 0)
            parts.push(imageRotation + "°")
        if (Math.abs(saturationMultiplier - 1.0) > 1e-9)
            parts.push("Sat: " + saturationMultiplier.toFixed(2))
        if (lightnessOffset !== 0)
            parts.push("Light: " + lightnessOffset.toFixed(2))
        if (hueRotationDegrees !== 0)
            parts.push("Hue: " + Math.round(hueRotationDegrees) + "°")
        if (contrast !== 0)
            parts.push("Contrast: " + Math.round(contrast))
        return parts.length > 0 ? parts.join(", ") : "Default settings"
    }

    title: "Image Adjustments"
    summary: describe()

    RowLayout {
        visible: section.imageLoaded
        Layout.fillWidth: true

        PTButton {
            objectName: "rotateButton"
            text: "Rotate 90° ↻"
            onClicked: section.rotateRequested()
        }
        PTButton {
            objectName: "flipHorizontalButton"
            text: "Flip Horizontal"
            onClicked: section.flipHorizontalRequested()
        }
        PTButton {
            objectName: "flipVerticalButton"
            text: "Flip Vertical"
            onClicked: section.flipVerticalRequested()
        }
    }
    PTSegmentedControl {
        objectName: "fillModeControl"
        visible: section.imageLoaded
        Layout.fillWidth: true
        model: ["Shrink to Fit", "Zoom to Fill"]
        currentIndex: section.fillMode === "zoomToFill" ? 1 : 0
        onActivated: index => section.fillMode = index === 1 ? "zoomToFill" : "shrinkToFit"
    }
    PTHint {
        visible: section.imageLoaded
        Layout.fillWidth: true
        text: section.fillMode === "zoomToFill" ? "Image fills paper (may crop)" : "Entire image visible (may have borders)"
    }
    ColumnLayout {
        visible: section.advancedMode
        Layout.fillWidth: true

        PTSliderRow {
            objectName: "saturationSlider"
            Layout.fillWidth: true
            label: "Saturation:"
            from: 0
            to: 2
            stepSize: 0.05
            decimals: 2
            value: section.saturationMultiplier
            onEdited: v => section.saturationMultiplier = v
        }
        PTSliderRow {
            objectName: "brightnessSlider"
            Layout.fillWidth: true
            label: "Brightness:"
            from: -0.5
            to: 0.5
            stepSize: 0.02
            decimals: 2
            value: section.lightnessOffset
            onEdited: v => section.lightnessOffset = v
        }
        PTSliderRow {
            objectName: "contrastSlider"
            Layout.fillWidth: true
            label: "Contrast:"
            from: -100
            to: 100
            stepSize: 1
            value: section.contrast
            onEdited: v => section.contrast = v
        }
        PTSliderRow {
            objectName: "hueSlider"
            Layout.fillWidth: true
            label: "Hue:"
            from: -180
            to: 180
            stepSize: 1
            suffix: "°"
            value: section.hueRotationDegrees
            onEdited: v => section.hueRotationDegrees = v
        }
        PTButton {
            objectName: "resetAdjustmentsButton"
            text: "Reset Adjustments"
            onClicked: section.resetAdjustments()
        }
    }
}
