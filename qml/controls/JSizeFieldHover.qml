import QtQuick
import QtQuick.Controls

// A length field bound to one property of a target object. The property holds
// millimetres; the field shows and takes millimetres or inches. When the
// target holds several different values (a multiple selection) the field is
// empty with the placeholder "Various" until the user types a value for all.
Item {
    id: sizeField

    property QtObject target: null
    property string propertyName: ""
    property bool unitsInMM: true
    property bool positiveOnly: false
    property int inputWidth: 90
    property int inputHeight: 30
    property bool showUnitText: true
    property bool showToolTip: false
    readonly property alias textField: field
    // The target's value in millimetres (null or undefined when various).
    readonly property var rawValue: target && propertyName.length > 0 ? target[propertyName] : undefined
    // Optional function from millimetres to the shown text.
    property var displayConverter: null
    // True while the field itself changes its text or the target, so hosts
    // listening to either can tell a user's edit from the echo.
    property bool programmaticUpdate: false
    readonly property bool isVarious: {
        if (!target)
            return false
        if (rawValue === null || rawValue === undefined)
            return true
        if (typeof target.isFieldVarious === "function")
            return target.isFieldVarious(propertyName)
        return false
    }

    readonly property string unitLabel: unitsInMM ? "mm" : "in"

    function _displayText() {
        if (isVarious || rawValue === null || rawValue === undefined)
            return ""
        if (typeof displayConverter === "function")
            return displayConverter(rawValue)
        const mm = Number(rawValue)
        return unitsInMM ? mm.toFixed(2) : (mm / 25.4).toFixed(3)
    }

    function _bindText() {
        programmaticUpdate = true
        field.text = Qt.binding(() => sizeField._displayText())
        programmaticUpdate = false
    }

    // Writes a finished edit to the target in millimetres.
    function _commit() {
        const typed = Number(field.text.trim().replace(",", "."))
        if (!target || propertyName.length === 0 || field.text.trim().length === 0 || !isFinite(typed)
                || (positiveOnly && typed < 0)) {
            _bindText()
            return
        }
        programmaticUpdate = true
        target[propertyName] = unitsInMM ? typed : typed * 25.4
        programmaticUpdate = false
        _bindText()
    }

    implicitWidth: inputWidth + (unit.visible ? unit.implicitWidth + 4 : 0)
    implicitHeight: inputHeight

    TextField {
        id: field
        objectName: "sizeField"
        width: sizeField.inputWidth
        height: sizeField.inputHeight
        text: sizeField._displayText()
        placeholderText: sizeField.isVarious ? "Various" : ""
        font: Theme.descriptionText
        color: Theme.toneD1
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        hoverEnabled: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator {
            regularExpression: sizeField.positiveOnly ? /\+?\d*[.,]?\d*/ : /[-+]?\d*[.,]?\d*/
        }

        // What the user types stays until the edit ends: the target may change
        // meanwhile (another field of a selection, a refresh), and its new
        // value would otherwise replace the typed text. Ending the edit binds
        // the text to the target again.
        onTextEdited: text = text
        onEditingFinished: sizeField._commit()

        background: Rectangle {
            radius: 4
            color: field.enabled ? Theme.toneW : Theme.toneL1
            border.color: field.activeFocus ? Theme.toneBlue : (field.hovered ? Theme.toneD3 : Theme.toneL3)
        }

        JToolTip {
            active: sizeField.showToolTip && field.hovered && !sizeField.isVarious
            text: sizeField.rawValue === null || sizeField.rawValue === undefined
                  ? "" : Number(sizeField.rawValue).toFixed(2) + " mm = " + (Number(sizeField.rawValue) / 25.4).toFixed(3) + " in"
        }
    }

    JText {
        id: unit
        objectName: "sizeFieldUnit"
        anchors.left: field.right
        anchors.leftMargin: 4
        height: field.height
        visible: sizeField.showUnitText
        text: sizeField.unitLabel
        color: Theme.toneD2
    }
}
