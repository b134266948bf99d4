pragma ComponentBehavior: Bound

import QtQuick
import RivvelVantor
import RivvelVantorUi

// The help behind the preview's "Keyboard Shortcuts & Controls" button: every
// key, wheel and pointer input of the preview, keys as menus show them.
Column {
    id: content

    property real preferredWidth: 420

    // One entry per input: what it does and the keys or gestures that do it.
    readonly property var sections: [
        {
            "title": "Zoom",
            "rows": [
                {"action": "Zoom in", "inputs": [ShortcutText.text("Ctrl++"), ShortcutText.text("Ctrl+=")]},
                {"action": "Zoom out", "inputs": [ShortcutText.text("Ctrl+-")]},
                {"action": "Fit to view", "inputs": [ShortcutText.text("Ctrl+0")]},
                {"action": "Actual size", "inputs": [ShortcutText.text("Ctrl+Alt+1")]},
                {"action": "Zoom at the pointer", "inputs": [ShortcutText.gesture("ctrl", "scroll"), "Pinch"]}
            ]
        },
        {
            "title": "Pan",
            "rows": [
                {"action": "Pan the view", "inputs": ["Scroll", "Middle-drag"]},
                {"action": "Pan with the keyboard", "inputs": ["Left", "Right", "Up", "Down"].map(key => ShortcutText.text(key))},
                {"action": "Pan five times as far", "inputs": ["Shift+Left", "Shift+Right", "Shift+Up", "Shift+Down"].map(key => ShortcutText.text(key))}
            ]
        },
        {
            "title": "Artwork and margins",
            "rows": [
                {"action": "Move the artwork", "inputs": ["Drag"]},
                {"action": "Fit and center the artwork", "inputs": ["Double-click"]},
                {"action": "Move a margin", "inputs": ["Drag its line"]},
                {"action": "Move two margins (unlinked)", "inputs": ["Drag a corner"]}
            ]
        },
        {
            "title": "Window",
            "rows": [
                {"action": "Give the preview the keyboard", "inputs": ["Click"]},
                {"action": "Dock the popped-out preview", "inputs": [ShortcutText.text("Ctrl+W")]},
                {"action": "Process and save (popped out)", "inputs": [ShortcutText.text("Ctrl+Return")]}
            ]
        }
    ]

    width: preferredWidth
    spacing: 10

    Text {
        width: content.width
        text: "Keyboard Shortcuts & Controls"
        font.family: Theme.descriptionText.family
        font.pixelSize: Theme.descriptionText.pixelSize + 1
        font.bold: true
        color: Theme.toneD1
        wrapMode: Text.Wrap
    }

    Repeater {
        model: content.sections

        Column {
            id: section
            required property var modelData

            width: content.width
            spacing: 4

            Text {
                text: section.modelData.title
                font: Theme.sectionTitle
                color: Theme.toneD2
            }

            Repeater {
                model: section.modelData.rows

                Item {
                    id: shortcut
                    required property var modelData

                    width: content.width
                    height: Math.max(action.height, inputs.height)

                    Text {
                        id: action

                        width: parent.width - inputs.width - 12
                        text: shortcut.modelData.action
                        font: Theme.descriptionText
                        color: Theme.toneD1
                        wrapMode: Text.Wrap
                    }

                    Text {
                        id: inputs

                        anchors.right: parent.right
                        text: shortcut.modelData.inputs.join("  ")
                        textFormat: Text.PlainText
                        font: Theme.descriptionText
                        color: Theme.toneD2
                    }
                }
            }
        }
    }
}
