import QtQuick

// The main window's messages for failed saves of the tools, the colours, the
// profiles and the session log, each naming the file and the cause; and the
// open drawing made again when another profile is chosen.
Item {
    id: messages

    // The window whose messages these show.
    required property var window

    Connections {
        target: toolLibrary
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }

    Connections {
        target: colorMap
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }

    Connections {
        target: profileManager
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
        // Another profile brings other machine and pen settings: the open
        // drawing is generated and shown with them.
        function onSelectedProfileChanged() {
            if (typeof svgConverter === "undefined" || !svgConverter || svgConverter.loadedFileString === "")
                return
            svgConverter.updateGenerationSettings()
            svgConverter.reinitRender()
        }
    }

    Connections {
        target: sessionLogger
        function onOperationFailed(operation, errorMessage) {
            messages.window.showMessage(operation, errorMessage)
        }
    }
}
