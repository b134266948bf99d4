import QtQuick
import RivvelVantor

// The main window's messages for failed saves of the tools, the colours, the
// profiles and the session log, each naming the file and the cause; and the
// open drawing made again when another profile is chosen.
Item {
    id: messages

    // The window whose messages these show.
    required property var window

    Connections {
        target: App.toolLibrary
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }

    Connections {
        target: App.colorMap
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }

    Connections {
        target: App.profileManager
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
        // Another profile brings other machine and pen settings: the open
        // drawing is generated and shown with them.
        function onSelectedProfileChanged() {
            if (!App.svgConverter || App.svgConverter.loadedFileString === "")
                return
            App.svgConverter.updateGenerationSettings()
            App.svgConverter.reinitRender()
        }
    }

    Connections {
        target: App.sessionLogger
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }
}
