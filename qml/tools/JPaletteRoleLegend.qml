import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// What the well cells' looks mean.
ColumnLayout {
    id: legend

    spacing: 6

    Repeater {
        model: [{
                "text": "Tool color — a tool refills here",
                "role": {
                    "locationNumber": "",
                    "state": "paint",
                    "refillTools": [{
                            "name": "",
                            "colorHex": "#FFE67E22"
                        }],
                    "waterRoles": []
                }
            }, {
                "text": "Water dip — prime, pre-refill, or post-refill",
                "role": {
                    "locationNumber": "",
                    "state": "unassigned",
                    "refillTools": [],
                    "waterRoles": ["prime"]
                }
            }, {
                "text": "Unassigned — no tool uses this location",
                "role": {
                    "locationNumber": "",
                    "state": "unassigned",
                    "refillTools": [],
                    "waterRoles": []
                }
            }]

        RowLayout {
            id: legendRow
            required property var modelData

            spacing: 8

            JPaletteLocationCell {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                cornerRadius: 4
                role: legendRow.modelData.role
                enabled: false
            }
            Text {
                text: legendRow.modelData.text
                font: Theme.descriptionText
                color: Theme.toneD1
            }
        }
    }
}
