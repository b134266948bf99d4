import QtQuick
import QtTest
import RivvelVantorUi
import "Typing.js" as Typing

// Controls made by the tests live on this visible stage; a TestCase itself
// is never visible.
Item {
    id: stage
    width: 400
    height: 300

    // A selection of boxes: `width` is null while the boxes differ; `height`
    // is a number but the selection still reports it as mixed.
    QtObject {
        id: selection
        property var width: 25.4
        property var height: 10
        property var variousNames: []
        function isFieldVarious(name) {
            return variousNames.indexOf(name) >= 0
        }
    }

    Component {
        id: fieldComponent
        JSizeFieldHover {
            target: selection
            propertyName: "width"
        }
    }

    TestCase {
        id: testCase
        name: "JSizeFieldHover"
        when: windowShown

        function makeField(properties) {
            selection.width = 25.4
            selection.height = 10
            selection.variousNames = []
            return createTemporaryObject(fieldComponent, stage, properties || {})
        }


        function test_writesMillimetres_data() {
            return [
                { "tag": "millimetres", "unitsInMM": true, "shown": "25.40", "typed": "12,5", "stored": 12.5, "after": "12.50" },
                { "tag": "inches", "unitsInMM": false, "shown": "1.000", "typed": "2", "stored": 50.8, "after": "2.000" },
                { "tag": "negative allowed", "unitsInMM": true, "shown": "25.40", "typed": "-3", "stored": -3, "after": "-3.00" },
                { "tag": "positive only drops the sign", "unitsInMM": true, "positiveOnly": true, "shown": "25.40", "typed": "-3",
                  "stored": 3, "after": "3.00" }
            ]
        }

        function test_writesMillimetres(data) {
            const sizeField = makeField({ "unitsInMM": data.unitsInMM, "positiveOnly": data.positiveOnly === true })
            const field = sizeField.textField
            compare(field.text, data.shown)
            Typing.typeInto(testCase, field, data.typed)
            fuzzyCompare(selection.width, data.stored, 1e-9)
            compare(field.text, data.after)
            selection.width = 76.2
            compare(field.text, data.unitsInMM ? "76.20" : "3.000", "the text follows the target again after an edit")
        }

        // The target changing while the user types (another field of the
        // selection, a refresh of the box) leaves what was typed alone.
        function test_typingSurvivesAChangeOfTheTarget() {
            const sizeField = makeField()
            const field = sizeField.textField
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick("6")
            selection.width = 30
            keyClick("0")
            compare(field.text, "60")
            keyClick(Qt.Key_Return)
            compare(selection.width, 60)
            compare(field.text, "60.00")
            selection.width = 12
            compare(field.text, "12.00", "the text follows the target again once the edit is done")
        }

        function test_variousShowsAPlaceholder_data() {
            return [
                { "tag": "null", "value": null, "variousNames": [] },
                { "tag": "undefined", "value": undefined, "variousNames": [] },
                { "tag": "target says mixed", "value": 25.4, "variousNames": ["width"] }
            ]
        }

        function test_variousShowsAPlaceholder(data) {
            const sizeField = makeField()
            selection.variousNames = data.variousNames
            selection.width = data.value
            verify(sizeField.isVarious)
            compare(sizeField.textField.text, "")
            compare(sizeField.textField.placeholderText, "Various")

            // Leaving the empty field keeps the mixed values.
            Typing.typeInto(testCase, sizeField.textField, "")
            compare(selection.width, data.value)
            verify(sizeField.isVarious)

            Typing.typeInto(testCase, sizeField.textField, "30")
            compare(selection.width, 30)
        }

        function test_otherPropertyIsNotVarious() {
            selection.variousNames = ["width"]
            const sizeField = createTemporaryObject(fieldComponent, stage, { "propertyName": "height" })
            verify(!sizeField.isVarious)
            compare(sizeField.textField.text, "10.00")
        }

        function test_displayConverterAndUnitText() {
            const sizeField = makeField({ "displayConverter": mm => (mm / 10).toFixed(1), "unitsInMM": false })
            compare(sizeField.textField.text, "2.5")
            compare(findChild(sizeField, "sizeFieldUnit").text, "in")
            sizeField.showUnitText = false
            verify(!findChild(sizeField, "sizeFieldUnit").visible)
        }
    }
}
