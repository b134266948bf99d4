import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Asks before another profile replaces the current settings: what would
// change, and that unsaved changes would be lost.
Dialog {
    id: dialog

    property RvProfileManager manager: null
    property string targetUuid
    property string targetName
    property var summary: []

    function ask(uuid, name, changes) {
        targetUuid = uuid;
        targetName = name;
        summary = changes;
        open();
    }

    title: "Switch Profile"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 560
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: result = Dialog.Rejected
    onAccepted: manager.selectProfile(targetUuid)
    // Cancelled or closed: the selector goes back to the selected row.
    onClosed: {
        if (result !== Dialog.Accepted && manager)
            manager.notifyProfileSelectionRefresh();
    }

    contentItem: ColumnLayout {
        spacing: 10

        JText {
            objectName: "unsavedWarning"
            Layout.fillWidth: true
            visible: dialog.manager !== null && dialog.manager.isDirty
            text: "The profile “%1” has unsaved changes. Switching discards them.".arg(
                      dialog.manager ? dialog.manager.selectedProfileName : "")
            color: Theme.toneTangerine
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }

        JText {
            objectName: "targetLine"
            Layout.fillWidth: true
            text: table.changeCount > 0 ? "Switching to “%1” will change these settings:".arg(dialog.targetName)
                                        : "Switching to “%1” will not change any settings.".arg(dialog.targetName)
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(table.implicitHeight, 360)
            visible: table.changeCount > 0
            clip: true

            JChangeSummaryTable {
                id: table

                objectName: "changeTable"
                width: dialog.availableWidth
                summary: dialog.summary
            }
        }
    }

    footer: JDialogFooter {
        rejectName: "cancelButton"
        rejectText: "Cancel"

        acceptName: "switchButton"
        acceptText: dialog.manager && dialog.manager.isDirty ? "Switch and Discard Changes" : "Switch"
    }
}
