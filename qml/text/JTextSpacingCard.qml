pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// The Spacing card of the Text view: letter and word spacing in percent of
// the font's own.
JTextCard {
    id: card

    signal renderRequested

    objectName: "spacingCard"
    title: "Spacing"
    openSetting: "cardTextSpacingOpen"

    Repeater {
        model: [{
                "setting": "textLetterSpacing",
                "label": "Letter Spacing"
            }, {
                "setting": "textWordSpacing",
                "label": "Word Spacing"
            }]

        RowLayout {
            id: spacingRow
            required property var modelData

            Layout.fillWidth: true
            spacing: 8

            JText {
                Layout.fillWidth: true
                text: spacingRow.modelData.label
            }
            JSpinBox {
                objectName: spacingRow.modelData.setting
                Layout.preferredWidth: 150
                from: 0
                to: 500
                stepSize: 5
                unitText: "%"
                value: card.settings ? card.settings[spacingRow.modelData.setting] : 100
                onValueModified: v => {
                    card.settings[spacingRow.modelData.setting] = Math.round(v);
                    card.renderRequested();
                }
            }
        }
    }
}
