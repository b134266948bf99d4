pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantor
import RivvelVantorUi

// Paper preset or custom size, margin and orientation. The preset sizes come
// from the backend; the custom size is kept here.
PTGroupBox {
    id: section

    readonly property int customIndex: 16
    readonly property var presetLabels: [
        "ANSI A (Letter) - 8.5 × 11\"", "ANSI B (Tabloid) - 11 × 17\"", "ANSI C - 17 × 22\"",
        "ANSI D - 22 × 34\"", "Arch A - 9 × 12\"", "Arch B - 12 × 18\"", "Arch C - 18 × 24\"",
        "Arch D - 24 × 36\"", "Arch E - 30 × 42\"", "Full Imperial - 22 × 30\"", "Vistara max - 72 × 24\"",
        "ISO A4 - 210 × 297 mm", "ISO A3 - 297 × 420 mm", "ISO A2 - 420 × 594 mm", "ISO A1 - 594 × 841 mm",
        "ISO A0 - 841 × 1189 mm", "Custom"
    ]
    readonly property var shortNames: [
        "Letter", "Tabloid", "ANSI C", "ANSI D", "Arch A", "Arch B", "Arch C", "Arch D", "Arch E",
        "Full Imperial", "Vistara", "A4", "A3", "A2", "A1", "A0", "Custom"
    ]
    readonly property real minCustomMM: 10
    readonly property real maxCustomMM: 1000

    property PictorineBackend backend: null
    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})
    property int presetIndex: 0
    property real customWidthMM: 200
    property real customHeightMM: 200
    property real marginMM: defaults.paperMarginMM
    property bool landscape: false
    // The main window's paper, when there is one: the tool starts from it
    // and follows it until a paper is picked here.
    property real hostPaperWidthMM: 0
    property real hostPaperHeightMM: 0
    property bool paperChosen: false

    readonly property real baseWidthMM: presetIndex === customIndex ? customWidthMM
                                                                    : (backend ? backend.getPaperPresetWidth(presetIndex) : 0)
    readonly property real baseHeightMM: presetIndex === customIndex ? customHeightMM
                                                                     : (backend ? backend.getPaperPresetHeight(presetIndex) : 0)
    readonly property real paperWidthMM: landscape ? baseHeightMM : baseWidthMM
    readonly property real paperHeightMM: landscape ? baseWidthMM : baseHeightMM

    function clampCustom(mm) {
        return Math.min(maxCustomMM, Math.max(minCustomMM, mm))
    }
    // Text typed in display units, as a stored size; NaN when it is no number.
    function customFromText(text) {
        const value = parseFloat(text)
        return isNaN(value) ? NaN : clampCustom(UnitConverter.toMM(value))
    }
    function describe() {
        return shortNames[presetIndex] + (landscape ? " (landscape)" : "") + ", " + UnitConverter.format(marginMM) + " margin"
    }
    function reset() {
        marginMM = defaults.paperMarginMM
        customWidthMM = 200
        customHeightMM = 200
        takeHostPaper()
        paperChosen = false
    }
    // The preset of the main window's paper, turned or not, else that size
    // as the custom one; the first preset without a main window.
    function takeHostPaper() {
        landscape = false
        if (!(hostPaperWidthMM > 0 && hostPaperHeightMM > 0) || !backend) {
            presetIndex = 0
            return
        }
        const same = (a, b) => Math.abs(a - b) < 0.5
        for (let i = 0; i < customIndex; ++i) {
            const w = backend.getPaperPresetWidth(i)
            const h = backend.getPaperPresetHeight(i)
            if (same(w, hostPaperWidthMM) && same(h, hostPaperHeightMM)
                    || same(h, hostPaperWidthMM) && same(w, hostPaperHeightMM)) {
                presetIndex = i
                landscape = !same(w, hostPaperWidthMM)
                return
            }
        }
        customWidthMM = clampCustom(hostPaperWidthMM)
        customHeightMM = clampCustom(hostPaperHeightMM)
        presetIndex = customIndex
    }

    title: "Paper & Layout"
    summary: describe()

    Text {
        text: "Paper:"
        color: PTTheme.textPrimary
        font.pixelSize: PTTheme.fontSize
    }
    PTComboBox {
        objectName: "paperCombo"
        Layout.fillWidth: true
        model: section.presetLabels
        currentIndex: section.presetIndex
        onActivated: index => {
            section.presetIndex = index
            section.paperChosen = true
        }
    }
    ColumnLayout {
        objectName: "customPaperFields"
        visible: section.presetIndex === section.customIndex
        Layout.fillWidth: true

        Text {
            text: "Custom Paper Size"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
            font.bold: true
        }
        Repeater {
            model: [{ "label": "Width:", "width": true }, { "label": "Height:", "width": false }]

            RowLayout {
                id: sizeRow

                required property var modelData
                readonly property real storedMM: modelData.width ? section.customWidthMM : section.customHeightMM

                function shown() {
                    return UnitConverter.toDisplay(storedMM).toFixed(UnitConverter.units === "in" ? 2 : 1)
                }
                function store(text) {
                    const mm = section.customFromText(text)
                    if (!isNaN(mm)) {
                        section.paperChosen = true
                        if (modelData.width)
                            section.customWidthMM = mm
                        else
                            section.customHeightMM = mm
                    }
                    field.text = shown()
                }

                Layout.fillWidth: true

                Text {
                    text: sizeRow.modelData.label
                    color: PTTheme.textPrimary
                    font.pixelSize: PTTheme.fontSize
                    Layout.preferredWidth: 60
                }
                TextField {
                    id: field

                    objectName: sizeRow.modelData.width ? "customWidthField" : "customHeightField"
                    Layout.fillWidth: true
                    text: sizeRow.shown()
                    color: PTTheme.textPrimary
                    validator: DoubleValidator { bottom: 0 }
                    onEditingFinished: sizeRow.store(text)
                }
                Text {
                    text: UnitConverter.units
                    color: PTTheme.textSecondary
                    font.pixelSize: PTTheme.fontSize
                }
            }
        }
        PTHint {
            text: "Size: " + UnitConverter.format(section.customWidthMM) + " x " + UnitConverter.format(section.customHeightMM)
        }
    }
    PTSliderRow {
        objectName: "marginSlider"
        Layout.fillWidth: true
        label: "Paper Margin"
        length: true
        applyOnRelease: true
        from: 0
        to: 25
        stepInches: 0.05
        stepMillimetres: 0.5
        value: section.marginMM
        onEdited: v => section.marginMM = v
    }
    RowLayout {
        Layout.fillWidth: true

        PTButton {
            objectName: "portraitButton"
            text: "Portrait"
            primary: !section.landscape
            onClicked: section.landscape = false
        }
        PTButton {
            objectName: "landscapeButton"
            text: "Landscape"
            primary: section.landscape
            onClicked: section.landscape = true
        }
    }
    PTHint {
        objectName: "paperSizeText"
        text: UnitConverter.format(section.paperWidthMM) + " x " + UnitConverter.format(section.paperHeightMM)
    }
}
