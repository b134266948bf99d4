pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls

// A number field with up and down steppers, a unit label and optional quick
// choices. Works with real numbers: `decimals` sets the shown precision and
// the rounding of typed values.
//
// `valueModified` reports every change the user makes (typing, stepping,
// arrow keys, a preset). Bind `value` to the model and write the model in
// `onValueModified`; the binding then stays in place.
Item {
    id: spin

    property real from: 0
    property real to: 100
    property real stepSize: 1
    property int decimals: 0
    // Quick choices offered in a menu beside the field; empty hides the menu.
    property var presets: []
    property string unitText: ""
    property string tooltipText: ""
    property int inputHeight: 30
    property real value: 0
    readonly property alias textField: field

    signal valueModified(real value)

    // Text shown for a value; hosts may replace it.
    function _format(v) {
        return Number(v).toFixed(Math.max(0, decimals))
    }

    // The number in typed text (a comma is taken as the decimal point), or NaN.
    function _parse(text) {
        const cleaned = String(text).trim().replace(",", ".")
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(cleaned))
            return NaN
        return Number(cleaned)
    }

    // Rounds in decimal notation: 2.345 at two decimals is 2.35, although
    // 2.345 * 100 is just below 234.5 in binary.
    function _rounded(v) {
        const places = Math.max(0, decimals)
        const viaText = Number(Math.round(Number(v + "e" + places)) + "e-" + places)
        if (isFinite(viaText))
            return viaText
        // Numbers that print in exponent form.
        const factor = Math.pow(10, places)
        return Math.round(v * factor) / factor
    }

    function _bounded(v) {
        const low = Math.min(from, to)
        const high = Math.max(from, to)
        return Math.min(high, Math.max(low, _rounded(v)))
    }

    // Applies a user's choice: reports it first so a bound host can update
    // `value` itself, then sets it only if the host did not.
    function _commit(v) {
        const next = _bounded(v)
        if (next !== value) {
            valueModified(next)
            if (value !== next)
                value = next
        }
        field.text = Qt.binding(() => spin._format(spin.value))
    }

    function increase() {
        _commit(value + stepSize)
    }

    function decrease() {
        _commit(value - stepSize)
    }

    readonly property real _besideField: steppers.width + unit.width + presetButton.width + row.spacing * 3

    implicitWidth: 90 + _besideField
    implicitHeight: inputHeight

    Row {
        id: row
        height: parent.height
        spacing: 4

        TextField {
            id: field
            objectName: "spinBoxField"
            width: Math.max(40, spin.width - spin._besideField)
            height: parent.height
            text: spin._format(spin.value)
            font: Theme.descriptionText
            color: Theme.toneD1
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            hoverEnabled: true

            onEditingFinished: {
                const typed = spin._parse(text)
                if (isNaN(typed))
                    text = Qt.binding(() => spin._format(spin.value))
                else
                    spin._commit(typed)
            }
            Keys.onUpPressed: spin.increase()
            Keys.onDownPressed: spin.decrease()

            background: Rectangle {
                radius: 4
                color: field.enabled ? Theme.toneW : Theme.toneL1
                border.color: field.activeFocus ? Theme.toneBlue : (field.hovered ? Theme.toneD3 : Theme.toneL3)
            }

            JToolTip {
                text: spin.tooltipText
                active: field.hovered
            }
        }

        Column {
            id: steppers
            height: parent.height
            width: 18

            Repeater {
                model: [
                    { "name": "spinBoxUp", "glyph": "\u25b4", "up": true },
                    { "name": "spinBoxDown", "glyph": "\u25be", "up": false }
                ]
                delegate: AbstractButton {
                    id: stepper
                    required property var modelData
                    objectName: modelData.name
                    width: steppers.width
                    height: steppers.height / 2
                    focusPolicy: Qt.NoFocus
                    autoRepeat: true
                    enabled: spin.enabled && (modelData.up ? spin.value < Math.max(spin.from, spin.to)
                                                           : spin.value > Math.min(spin.from, spin.to))
                    contentItem: Text {
                        text: stepper.modelData.glyph
                        color: parent.enabled ? Theme.toneD2 : Theme.toneL3
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        color: parent.down ? Theme.toneL3 : (parent.hovered ? Theme.toneL1 : "transparent")
                        radius: 2
                    }
                    onClicked: modelData.up ? spin.increase() : spin.decrease()
                }
            }
        }

        JText {
            id: unit
            height: parent.height
            visible: spin.unitText.length > 0
            width: visible ? implicitWidth : 0
            text: spin.unitText
            color: Theme.toneD2
        }

        ToolButton {
            id: presetButton
            objectName: "spinBoxPresets"
            height: parent.height
            visible: spin.presets.length > 0
            width: visible ? implicitWidth : 0
            focusPolicy: Qt.NoFocus
            text: "\u25be"
            onClicked: presetMenu.open()

            Menu {
                id: presetMenu
                objectName: "spinBoxPresetMenu"
                y: presetButton.height

                Instantiator {
                    model: spin.presets
                    delegate: MenuItem {
                        required property var modelData
                        text: spin._format(modelData) + (spin.unitText.length > 0 ? " " + spin.unitText : "")
                        onTriggered: spin._commit(Number(modelData))
                    }
                    onObjectAdded: (index, item) => presetMenu.insertItem(index, item)
                    onObjectRemoved: (index, item) => presetMenu.removeItem(item)
                }
            }
        }
    }
}
