import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// One numeric setting of the edit copy: label, field, unit and, where the
// setting has bounds, its available range. The field shows the stored value
// in the user's unit; a typed value outside the range is not written.
ColumnLayout {
    id: field

    required property var editor
    property string property: ""
    property string kind: "plain"
    property string label: ""
    property string toolTip: ""
    property string help: ""
    property bool editable: true
    // Bounds in stored units; a field named here takes them from the tool.
    property string rangeField: ""
    property real minimum: -Infinity
    property real maximum: Infinity
    property bool showRange: rangeField.length > 0
    // Written after the main property, with the same value (X and Y acceleration).
    property string alsoProperty: ""
    // Shown instead of the kind's own unit.
    property string unitOverride: ""

    readonly property RvTool tool: editor.copy
    readonly property bool unitsInMM: editor.unitsInMM
    readonly property var value: tool && property.length > 0 ? tool[property] : undefined
    readonly property bool various: value === undefined || value === null || ToolMath.isVariousNumber(value)
    readonly property real lowest: editor.revision >= 0 && tool && rangeField.length > 0
                                   ? tool.displayFieldMin(rangeField) : minimum
    readonly property real highest: editor.revision >= 0 && tool && rangeField.length > 0
                                    ? tool.displayFieldMax(rangeField) : maximum
    readonly property string rangeText: tool && showRange
                                        ? tool.formatAvailableRange(ToolMath.toDisplay(kind, lowest, unitsInMM),
                                                                    ToolMath.toDisplay(kind, highest, unitsInMM),
                                                                    ToolMath.decimals(kind, unitsInMM))
                                        : ""
    property bool refused: false
    readonly property alias input: input

    function shownText() {
        return various ? "" : ToolMath.formatNumber(kind, Number(value), unitsInMM);
    }

    function commit() {
        // Leaving the field with the text it showed is no edit: writing the
        // shown, rounded value back would change the setting.
        if (input.text === shownText()) {
            refused = false;
            return true;
        }
        const stored = ToolMath.parseTyped(kind, input.text, unitsInMM);
        if (stored === null) {
            refused = false;
            input.text = Qt.binding(shownText);
            return false;
        }
        if (!ToolMath.inRange(kind, stored, lowest, highest, unitsInMM)) {
            refused = true;
            input.text = Qt.binding(shownText);
            return false;
        }
        refused = false;
        editor.writeValue(property, stored);
        if (alsoProperty.length > 0)
            editor.writeValue(alsoProperty, stored);
        input.text = Qt.binding(shownText);
        return true;
    }

    objectName: "field_" + property
    spacing: 2

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        JText {
            id: caption

            objectName: "label"
            Layout.preferredWidth: 190
            text: field.label
            textFormat: Text.PlainText

            HoverHandler {
                id: captionHover
            }
            JToolTip {
                text: field.help.length > 0 ? field.help : field.toolTip
                active: captionHover.hovered
            }
        }

        TextField {
            id: input

            objectName: "input"
            Layout.preferredWidth: 110
            enabled: field.editable && field.tool !== null
            text: field.shownText()
            placeholderText: field.various ? "Various" : ""
            font: Theme.descriptionText
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onEditingFinished: field.commit()
        }

        JText {
            objectName: "unit"
            text: field.unitOverride.length > 0 ? field.unitOverride : ToolMath.unitText(field.kind, field.unitsInMM)
            color: Theme.toneD2
        }
    }

    JText {
        objectName: "range"
        Layout.leftMargin: 196
        visible: text.length > 0
        text: field.refused ? "Not written: outside the available range. " + field.rangeText : field.rangeText
        color: field.refused ? Theme.toneTangerine : Theme.toneD3
        font.pixelSize: 12
    }
}
