import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Pictorine.Components.Styled
import RivvelVantorUi
import "../PTColor.js" as PTColor

// Palette, colour count, white handling and line opacity.
PTGroupBox {
    id: section

    // A palette sets its own colour count; the last three keep the current one.
    readonly property var paletteEntries: [
        { "label": "Crayola 8 Colors", "mode": "crayola", "colorCount": 9 },
        { "label": "Winsor & Newton", "mode": "winsor-newton", "colorCount": 12 },
        { "label": "Pentel 22 Colors", "mode": "pentel", "colorCount": 23 },
        { "label": "Phoenix Watercolors", "mode": "phoenix", "colorCount": 35 },
        { "label": "Grayscale", "mode": "grayscale", "colorCount": 0 },
        { "label": "Image Colors", "mode": "image-derived", "colorCount": 0 },
        { "label": "Custom Palette", "mode": "custom", "colorCount": 0 }
    ]

    // Each setting's starting value, by the backend's property names.
    property var defaults: ({})
    property string paletteMode: defaults.paletteMode
    property int colorCount: defaults.colorCount
    property bool includeWhite: defaults.includeWhite
    property string whiteSubstituteColor: defaults.whiteSubstituteColor
    property int lineOpacity: defaults.lineOpacity
    property bool mixingEnabled: true
    property real mixingPreference: 10
    property var customPalette: defaults.customPalette

    readonly property int paletteIndex: indexOfPalette(paletteMode)
    readonly property bool isCustom: paletteMode === "custom"

    signal editCustomPaletteRequested

    function indexOfPalette(mode) {
        for (let i = 0; i < paletteEntries.length; ++i) {
            if (paletteEntries[i].mode === mode)
                return i
        }
        return 0
    }
    function choosePalette(index) {
        const entry = paletteEntries[index]
        paletteMode = entry.mode
        if (entry.colorCount > 0)
            colorCount = entry.colorCount
    }
    function describe() {
        return paletteEntries[paletteIndex].label + (mixingEnabled && !isCustom ? " + mixing" : "")
                + (includeWhite ? " + white" : "") + ", " + lineOpacity + "% opacity"
    }
    function reset() {
        paletteMode = defaults.paletteMode
        colorCount = defaults.colorCount
        includeWhite = defaults.includeWhite
        whiteSubstituteColor = defaults.whiteSubstituteColor
        lineOpacity = defaults.lineOpacity
        mixingEnabled = true
        mixingPreference = 10
    }

    title: "Color Processing"
    summary: describe()

    Text {
        text: "Palette:"
        color: PTTheme.textPrimary
        font.pixelSize: PTTheme.fontSize
    }
    PTComboBox {
        objectName: "paletteCombo"
        Layout.fillWidth: true
        model: section.paletteEntries.map(e => e.label)
        currentIndex: section.paletteIndex
        onActivated: index => section.choosePalette(index)
    }
    RowLayout {
        objectName: "colorCountRow"
        visible: section.paletteMode === "grayscale" || section.paletteMode === "image-derived"

        Text {
            text: "Colors:"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
        }
        PTButton {
            text: "-"
            enabled: section.colorCount > 1
            onClicked: section.colorCount = Math.max(1, section.colorCount - 1)
        }
        TextField {
            objectName: "colorCountField"
            Layout.preferredWidth: 56
            text: section.colorCount
            color: PTTheme.textPrimary
            horizontalAlignment: Text.AlignHCenter
            validator: IntValidator { bottom: 1; top: 128 }
            onEditingFinished: section.colorCount = Math.max(1, Math.min(128, parseInt(text) || section.colorCount))
        }
        PTButton {
            text: "+"
            enabled: section.colorCount < 128
            onClicked: section.colorCount = Math.min(128, section.colorCount + 1)
        }
    }
    PTButton {
        objectName: "editCustomPaletteButton"
        visible: section.isCustom
        Layout.fillWidth: true
        text: "Edit Custom Palette (" + section.customPalette.length + " colors)"
        onClicked: section.editCustomPaletteRequested()
    }
    PTCheckBox {
        visible: !section.isCustom
        text: "Extend palette by allowing mixing"
        checked: section.mixingEnabled
        onToggled: section.mixingEnabled = checked
    }
    PTSliderRow {
        visible: !section.isCustom && section.mixingEnabled
        Layout.fillWidth: true
        label: "Mixing preference:"
        from: 0
        to: 30
        stepSize: 1
        value: section.mixingPreference
        onEdited: v => section.mixingPreference = v
    }
    PTCheckBox {
        objectName: "includeWhiteCheck"
        text: "Include white as a color"
        checked: section.includeWhite
        onToggled: section.includeWhite = checked
    }
    RowLayout {
        visible: section.includeWhite

        Text {
            text: "Replace with:"
            color: PTTheme.textPrimary
            font.pixelSize: PTTheme.fontSize
        }
        Rectangle {
            objectName: "whiteSwatch"
            width: 40
            height: 22
            radius: 3
            color: section.whiteSubstituteColor
            border.color: PTTheme.border

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    whiteDialog.selectedColor = section.whiteSubstituteColor
                    whiteDialog.open()
                }
            }
        }
    }
    PTSliderRow {
        objectName: "lineOpacitySlider"
        Layout.fillWidth: true
        label: "Line opacity:"
        from: 10
        to: 100
        stepSize: 5
        suffix: "%"
        value: section.lineOpacity
        onEdited: v => section.lineOpacity = Math.round(v)
    }

    ColorDialog {
        id: whiteDialog

        objectName: "whiteSubstituteDialog"
        title: "Choose White Substitute Color"
        onAccepted: section.whiteSubstituteColor = PTColor.hex(selectedColor)
    }
}
