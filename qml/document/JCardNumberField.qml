import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// A labelled number of a Prepare card. `value` is the stored value: a
// length in millimetres (shown in the user's unit, or in degrees where the
// machine says so) or, for kind "percent", a plain number. The field shows
// the stored value except while it has the focus; a finished edit that
// changed the text emits `committed` with the stored value once.
RowLayout {
    id: field

    property string label
    property real value: 0
    property string kind: "length"
    property bool positiveOnly: false
    property UnitFormatter units: App.unitFormatter
    property JSettings settings: App.settings
    property PlotterConfigManager machine: App.plotterConfig
    readonly property bool isLength: kind === "length"
    // Degrees are stored as they are shown, with the millimetre setting on.
    readonly property bool degrees: isLength && machine !== null && machine.unitTypeOverride === 3
    readonly property bool inches: isLength && !degrees && settings !== null && !settings.unitsInMM
    readonly property int decimals: isLength && units ? units.getDecimalPrecision(0, inches) : 0
    readonly property string unitText: {
        if (!isLength)
            return "%";
        if (machine && machine.unitTypeOverride !== 0 && machine.defaultUnitText !== "")
            return machine.defaultUnitText;
        return units ? units.getUnitSuffix(0, inches, degrees).trim() : "mm";
    }
    readonly property alias input: input

    signal committed(real value)

    function shownText() {
        const shown = inches && units ? units.toDisplayUnits(value, true) : value;
        return Number(shown).toFixed(decimals);
    }

    function commit() {
        // Leaving the field as it was shown is no edit: writing the rounded
        // text back would change the stored value.
        if (input.text === shownText())
            return;
        const typed = Number(input.text.trim().replace(",", "."));
        const valid = input.text.trim().length > 0 && isFinite(typed) && !(positiveOnly && typed <= 0);
        input.text = Qt.binding(shownText);
        if (!valid)
            return;
        committed(inches && units ? units.toStorageUnits(typed, true) : typed);
    }

    objectName: "field"
    spacing: 6

    JText {
        objectName: "label"
        Layout.fillWidth: true
        text: field.label
        textFormat: Text.PlainText
    }

    TextField {
        id: input

        objectName: "input"
        Layout.preferredWidth: 100
        text: field.shownText()
        font: Theme.descriptionText
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator {
            regularExpression: field.positiveOnly ? /\+?\d*[.,]?\d*/ : /[-+]?\d*[.,]?\d*/
        }
        onEditingFinished: field.commit()
        // While focused the field keeps what it shows; leaving it commits
        // (a second commit finds the text unchanged) and binds it again.
        onActiveFocusChanged: {
            if (activeFocus) {
                text = field.shownText();
                return;
            }
            field.commit();
            text = Qt.binding(field.shownText);
        }
    }

    JText {
        objectName: "unit"
        Layout.preferredWidth: 28
        text: field.unitText
        color: Theme.toneD2
    }
}
