import QtQuick
import QtQuick.Controls

// Asks for a new name of a palette or a toolset. The field starts with the
// current name selected, so typing replaces it; Enter renames.
JMessageDialog {
    id: dialog

    // Not "palette": every control has a colour palette of that name.
    property var target: null

    signal renamed(var target, string name)

    function ask(item) {
        target = item;
        nameField.text = item ? item.name : "";
        open();
        nameField.forceActiveFocus();
        nameField.selectAll();
    }

    onAccepted: renamed(target, nameField.text)

    contentItem: TextField {
        id: nameField

        objectName: "nameField"
        font: Theme.descriptionText
        onAccepted: dialog.accept()
    }

    footer: JDialogFooter {
        rejectText: "Cancel"

        acceptName: "rename"
        acceptText: "Rename"
    }
}
