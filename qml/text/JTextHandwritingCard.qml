pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi

// The Handwriting card of the Text view: the handwriting defects on or off,
// one master amount that moves all six together, and the six on their own
// while the details are open.
JTextCard {
    id: card

    readonly property var defectRows: [{
            "setting": "textDefectLeading",
            "label": "Defect Leading"
        }, {
            "setting": "textDefectBaseline",
            "label": "Defect Baseline"
        }, {
            "setting": "textDefectIndent",
            "label": "Defect Indent"
        }, {
            "setting": "textDefectKerning",
            "label": "Defect Kerning"
        }, {
            "setting": "textDefectLetterSize",
            "label": "Defect Letter Size"
        }, {
            "setting": "textDefectScrunch",
            "label": "Defect Scrunch"
        }]
    readonly property bool detailsOpen: settings !== null && settings.textDefectsDetailOpen

    signal renderRequested

    objectName: "handwritingCard"
    title: "Handwriting"
    openSetting: "cardTextDefectsOpen"

    GenerationToggle {
        Layout.fillWidth: true
        settings: card.settings
        settingName: "textDefectsEnabled"
        title: "Defects Enabled"
        onEdited: card.renderRequested()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        JText {
            text: "Amount"
        }
        // One drag is one adjustment: the six values move from where they
        // stood when it began, so their differences survive the drag.
        Slider {
            id: amount

            objectName: "defectAmount"
            Layout.fillWidth: true
            from: 0
            to: 100
            stepSize: 1
            value: card.settings ? card.settings.textDefectAmount : 0
            onPressedChanged: {
                if (!card.settings)
                    return;
                if (pressed) {
                    card.settings.beginTextDefectAmountAdjust();
                    return;
                }
                card.settings.endTextDefectAmountAdjust();
                card.renderRequested();
            }
            onMoved: {
                const chosen = Math.round(value);
                value = Qt.binding(() => card.settings ? card.settings.textDefectAmount : 0);
                card.settings.textDefectAmount = chosen;
                if (!pressed)
                    card.renderRequested();
            }
        }
        JText {
            Layout.preferredWidth: 32
            horizontalAlignment: Text.AlignRight
            text: card.settings ? card.settings.textDefectAmount : ""
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Button {
            objectName: "defectDetails"
            text: card.detailsOpen ? "Hide Details" : "Show Details"
            onClicked: card.settings.textDefectsDetailOpen = !card.detailsOpen
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "resetDefects"
            text: "Reset"
            onClicked: {
                card.settings.resetTextDefectValues();
                card.renderRequested();
            }
        }
    }

    Repeater {
        model: card.detailsOpen ? card.defectRows : []

        RowLayout {
            id: defectRow
            required property var modelData

            Layout.fillWidth: true
            spacing: 8

            JText {
                Layout.fillWidth: true
                text: defectRow.modelData.label
            }
            JSpinBox {
                objectName: defectRow.modelData.setting
                Layout.preferredWidth: 130
                from: 0
                to: 100
                value: card.settings ? card.settings[defectRow.modelData.setting] : 0
                onValueModified: v => {
                    card.settings[defectRow.modelData.setting] = Math.round(v);
                    card.renderRequested();
                }
            }
        }
    }
}
