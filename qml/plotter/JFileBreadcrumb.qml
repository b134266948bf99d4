pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantorUi

// The folder trail above the card's file list: "SD", then one crumb per
// folder of the path. Every crumb but the last takes the user back there.
Row {
    id: root

    property string path: ""
    readonly property var crumbs: {
        const list = [{ label: "SD", path: "" }];
        if (path.length === 0)
            return list;
        const parts = path.split("/");
        for (let i = 0; i < parts.length; ++i)
            list.push({ label: parts[i], path: parts.slice(0, i + 1).join("/") });
        return list;
    }
    readonly property bool atRoot: crumbs.length === 1

    signal navigate(string target)

    spacing: 4

    Repeater {
        model: root.crumbs

        Row {
            id: crumb

            required property var modelData
            required property int index
            readonly property bool isLast: index === root.crumbs.length - 1

            spacing: root.spacing

            JText {
                visible: crumb.index > 0
                text: "/"
                color: Theme.toneD3
            }

            JText {
                objectName: "crumb" + crumb.index
                // Folder names come from the card: never read them as markup.
                textFormat: Text.PlainText
                text: crumb.modelData.label
                color: crumb.isLast ? Theme.toneD1 : Theme.toneBlue

                MouseArea {
                    anchors.fill: parent
                    enabled: !crumb.isLast
                    cursorShape: crumb.isLast ? Qt.ArrowCursor : Qt.PointingHandCursor
                    onClicked: root.navigate(crumb.modelData.path)
                }
            }
        }
    }
}
