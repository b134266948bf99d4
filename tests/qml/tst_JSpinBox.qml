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

    TestCase {
        id: testCase
        name: "JSpinBox"
        when: windowShown

        // A host that binds the value to its model and writes edits back.
        QtObject {
            id: model
            property real speed: 10
        }

        Component {
            id: boundComponent
            JSpinBox {
                from: 0
                to: 100
                stepSize: 2.5
                decimals: 2
                value: model.speed
                onValueModified: v => model.speed = v
            }
        }

        Component {
            id: unboundComponent
            JSpinBox {
                from: -0.5
                to: 1
                stepSize: 0.3
                decimals: 1
                value: 0.3
            }
        }

        Component {
            id: spyComponent
            SignalSpy {}
        }

        function makeSpin(properties) {
            model.speed = 10
            const spin = createTemporaryObject(boundComponent, stage, properties || {})
            const spy = createTemporaryObject(spyComponent, testCase, { "target": spin, "signalName": "valueModified" })
            return [spin, spy]
        }


        function test_partsCarryTheirNames() {
            const [spin] = makeSpin()
            for (const name of ["spinBoxField", "spinBoxUp", "spinBoxDown"])
                verify(findChild(spin, name), name)
            compare(findChild(spin, "spinBoxField").text, "10.00")
        }

        function test_typedValues_data() {
            return [
                { "tag": "decimal comma, rounded to the shown decimals", "typed": "2,345", "value": 2.35, "shown": "2.35" },
                { "tag": "above the range", "typed": "250", "value": 100, "shown": "100.00" },
                { "tag": "below the range", "typed": "-4", "value": 0, "shown": "0.00" },
                { "tag": "not a number", "typed": "abc", "value": 10, "shown": "10.00", "unchanged": true },
                { "tag": "same value", "typed": "10.001", "value": 10, "shown": "10.00", "unchanged": true }
            ]
        }

        function test_typedValues(data) {
            const [spin, spy] = makeSpin()
            const field = findChild(spin, "spinBoxField")
            Typing.typeInto(testCase, field, data.typed)
            compare(spy.count, data.unchanged ? 0 : 1)
            if (!data.unchanged)
                fuzzyCompare(spy.signalArguments[0][0], data.value, 1e-9)
            fuzzyCompare(spin.value, data.value, 1e-9)
            compare(field.text, data.shown)
        }

        function test_steppersAndArrowKeysKeepTheHostBinding() {
            const [spin, spy] = makeSpin()
            mouseClick(findChild(spin, "spinBoxUp"))
            compare(model.speed, 12.5)
            const field = findChild(spin, "spinBoxField")
            field.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(model.speed, 7.5)
            compare(spy.count, 3)

            model.speed = 42
            compare(spin.value, 42, "the model still drives the field")
            compare(field.text, "42.00")
        }

        // Without a host that writes back, the field keeps the value itself.
        function test_unboundStepsStopAtTheEnds() {
            const spin = createTemporaryObject(unboundComponent, stage)
            const up = findChild(spin, "spinBoxUp")
            const down = findChild(spin, "spinBoxDown")
            mouseClick(up)
            mouseClick(up)
            compare(spin.value, 0.9, "steps are rounded to the decimals, not 0.8999…")
            mouseClick(up)
            compare(spin.value, 1, "the step stops at the end")
            verify(!up.enabled)
            for (let i = 0; i < 5; ++i)
                mouseClick(down)
            compare(spin.value, -0.5)
            verify(!down.enabled)
            compare(findChild(spin, "spinBoxField").text, "-0.5")
        }

        function test_presetsAreQuickChoices() {
            const [spin, spy] = makeSpin({ "presets": [5, 20, 50], "unitText": "mm" })
            const button = findChild(spin, "spinBoxPresets")
            verify(button.visible)
            mouseClick(button)
            const menu = findChild(spin, "spinBoxPresetMenu")
            tryVerify(() => menu.opened)
            compare(menu.count, 3)
            compare(menu.itemAt(1).text, "20.00 mm")
            mouseClick(menu.itemAt(1))
            compare(spy.count, 1)
            compare(model.speed, 20)
        }

        function test_noPresetsNoMenu() {
            const [spin] = makeSpin()
            verify(!findChild(spin, "spinBoxPresets").visible)
        }
    }
}
