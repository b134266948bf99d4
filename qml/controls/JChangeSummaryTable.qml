import QtQuick
import QtQuick.Layouts

// A change summary as one table: a heading row per group, then its changes
// under the columns "Setting", "Current" and "New".
ColumnLayout {
    id: table

    // Groups of {groupName, changes: [{settingName, currentValue, newValue}]}.
    property var summary: []
    readonly property var rows: {
        const flat = [];
        for (const group of summary || []) {
            flat.push({"heading": true, "text": group.groupName});
            for (const change of group.changes)
                flat.push({"heading": false, "setting": change.settingName,
                              "current": change.currentValue, "proposed": change.newValue});
        }
        return flat;
    }
    readonly property int changeCount: rows.filter(row => !row.heading).length

    spacing: 2

    component Cell: JText {
        Layout.preferredWidth: 1
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        visible: table.changeCount > 0

        Cell {
            text: "Setting"
            font.bold: true
            Layout.preferredWidth: 2
        }
        Cell {
            text: "Current"
            font.bold: true
        }
        Cell {
            text: "New"
            font.bold: true
        }
    }

    Repeater {
        model: table.rows

        RowLayout {
            id: row
            required property var modelData

            Layout.fillWidth: true

            Cell {
                visible: row.modelData.heading
                text: row.modelData.heading ? row.modelData.text : ""
                font.bold: true
                color: Theme.toneD2
                Layout.topMargin: 6
            }
            Cell {
                visible: !row.modelData.heading
                text: row.modelData.heading ? "" : row.modelData.setting
                Layout.preferredWidth: 2
            }
            Cell {
                visible: !row.modelData.heading
                text: row.modelData.heading ? "" : row.modelData.current
            }
            Cell {
                visible: !row.modelData.heading
                text: row.modelData.heading ? "" : row.modelData.proposed
            }
        }
    }
}
