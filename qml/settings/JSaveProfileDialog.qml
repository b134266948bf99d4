import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Saves the current settings as a new profile for the current machine.
Dialog {
    id: dialog

    property RvProfileManager manager: null
    readonly property string trimmedName: nameField.text.trim()
    property bool failed: false

    function save() {
        if (trimmedName.length === 0 || !manager)
            return;
        failed = !manager.saveCurrentAsProfileForCurrentMachine(trimmedName);
        if (!failed)
            close();
    }

    title: "Save Profile As"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: {
        failed = false;
        nameField.text = manager ? manager.selectedProfileName : "";
        nameField.selectAll();
        nameField.forceActiveFocus();
    }

    contentItem: ColumnLayout {
        spacing: 8

        JText {
            text: "Profile name:"
        }

        TextField {
            id: nameField

            objectName: "nameField"
            Layout.fillWidth: true
            font: Theme.descriptionText
            Keys.onReturnPressed: dialog.save()
            Keys.onEnterPressed: dialog.save()
        }

        JText {
            objectName: "saveError"
            visible: dialog.failed
            text: "The profile could not be saved."
            color: Theme.toneTangerine
        }
    }

    footer: JDialogFooter {
        rejectName: "cancelButton"
        rejectText: "Cancel"

        acceptName: "saveButton"
        acceptText: "Save"
        acceptEnabled: dialog.trimmedName.length > 0
        // Not the accept role: a failed save keeps the dialog open.
        acceptRole: DialogButtonBox.ApplyRole
        onAcceptClicked: dialog.save()
    }
}
