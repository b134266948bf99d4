import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// Controls made by the tests live on this visible stage; a TestCase itself
// is never visible.
Item {
    id: stage
    width: 600
    height: 400

    Component {
        id: tipComponent
        JToolTip {
            delay: 0
            active: true
        }
    }

    TestCase {
        id: testCase
        name: "JToolTip"
        when: windowShown

        function cleanup() {
            App.settings.showTooltips = true
        }

        function test_showsUnlessTheUserTurnedTipsOff_data() {
            return [
                { "tag": "help tip", "text": "Helps", "essential": false, "tooltipsOn": true, "shown": true },
                { "tag": "help tip, tips off", "text": "Helps", "essential": false, "tooltipsOn": false, "shown": false },
                { "tag": "essential tip, tips off", "text": "Why disabled", "essential": true, "tooltipsOn": false, "shown": true },
                { "tag": "empty text", "text": "", "essential": true, "tooltipsOn": true, "shown": false }
            ]
        }

        function test_showsUnlessTheUserTurnedTipsOff(data) {
            App.settings.showTooltips = data.tooltipsOn
            const tip = createTemporaryObject(tipComponent, stage, { "text": data.text, "essential": data.essential })
            if (data.shown)
                tryVerify(() => tip.opened)
            else
                verify(!tip.visible)
        }

        function test_longTextWrapsAtTheLimit() {
            const tip = createTemporaryObject(tipComponent, stage, { "maxTextWidth": 200, "text": "word ".repeat(60) })
            tryVerify(() => tip.opened)
            verify(tip.contentItem.width <= 200, tip.contentItem.width)
            verify(tip.contentItem.lineCount > 1)

            const shortTip = createTemporaryObject(tipComponent, stage, { "maxTextWidth": 200, "text": "OK" })
            tryVerify(() => shortTip.opened)
            verify(shortTip.contentItem.width < 100, "a short text keeps its own width")
        }
    }
}
