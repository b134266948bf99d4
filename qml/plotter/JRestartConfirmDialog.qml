import QtQuick
import RivvelVantor
import RivvelVantorUi

// Asks before the link manager restarts the plotter's controller. Every way
// of closing other than "Restart" declines, once; a prompt the link manager
// withdraws closes without an answer.
JMessageDialog {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property bool answered: false

    objectName: "restartConfirmDialog"
    // Takes the keyboard, so Escape reaches it.
    focus: true
    // The message can quote the controller.
    textFormat: Text.PlainText

    onAboutToShow: answered = false
    onAccepted: {
        answered = true
        manager.confirmPendingRestart()
    }
    onClosed: {
        if (answered)
            return
        answered = true
        manager.declinePendingRestart()
    }

    Connections {
        target: dialog.manager

        function onRestartPermissionRequested(title, message) {
            dialog.title = title
            dialog.text = message
            dialog.open()
        }

        function onRestartPromptDismissed() {
            if (!dialog.opened && !dialog.visible)
                return
            dialog.answered = true
            dialog.close()
        }
    }

    footer: JDialogFooter {
        rejectName: "restartCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "restartConfirmButton"
        acceptText: qsTr("Restart")
    }
}
