import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pictorine.Components.Styled

// A labelled slider for one setting. `value` is the stored value (millimetres
// for a length); a length is shown and dragged in the display unit.
ColumnLayout {
    id: row

    property string label: ""
    property real from: 0
    property real to: 1
    property real stepSize: 1
    // Steps of a length in each display unit.
    property real stepInches: 0.01
    property real stepMillimetres: 0.1
    property real value: 0
    property bool length: false
    property bool applyOnRelease: false
    property int decimals: 0
    property string suffix: ""
    property string valueText: length ? UnitConverter.format(value) : value.toFixed(decimals) + suffix
    property alias slider: slider

    // The user chose a new stored value.
    signal edited(real value)

    function sync() {
        slider.value = length ? UnitConverter.toDisplay(value) : value
    }
    function commit() {
        const stored = length ? UnitConverter.toMM(slider.value) : slider.value
        if (Math.abs(stored - value) > 1e-9)
            edited(stored)
    }

    spacing: 2
    onValueChanged: sync()
    Component.onCompleted: sync()

    // The new range arrives with the new unit in one turn; syncing a turn
    // later keeps the stored value from being clamped by the old range.
    Connections {
        target: UnitConverter
        enabled: row.length
        function onUnitsChanged() {
            Qt.callLater(row.sync)
        }
    }

    RowLayout {
        Layout.fillWidth: true

        Text {
            text: row.label
            color: row.enabled ? PTTheme.textPrimary : PTTheme.textDisabled
            font.pixelSize: PTTheme.fontSize
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Text {
            objectName: "valueText"
            text: row.valueText
            color: PTTheme.textSecondary
            font.pixelSize: PTTheme.fontSize
        }
    }
    PTSlider {
        id: slider

        Layout.fillWidth: true
        from: row.length ? UnitConverter.toDisplay(row.from) : row.from
        to: row.length ? UnitConverter.toDisplay(row.to) : row.to
        stepSize: row.length ? (UnitConverter.units === "in" ? row.stepInches : row.stepMillimetres) : row.stepSize
        snapMode: Slider.SnapAlways
        onMoved: {
            if (!row.applyOnRelease)
                row.commit()
        }
        onPressedChanged: {
            if (!pressed && row.applyOnRelease)
                row.commit()
        }
    }
}
