import QtQuick
import QtQuick.Controls
import RivvelVantorUi

// Leaving a tool or toolset with unsaved changes: Save, Discard or Cancel.
Dialog {
    id: dialog

    property var pendingAction: null
    property var cancelAction: null
    property string subject: ""

    // Save is the host's: it runs the action only when the save worked.
    signal saveChosen(var action)

    function ask(name, action, cancelled) {
        subject = name;
        pendingAction = action;
        cancelAction = cancelled;
        open();
    }

    function finish(choice) {
        const action = pendingAction, cancelled = cancelAction;
        pendingAction = null;
        cancelAction = null;
        close();
        if (choice === "save")
            saveChosen(action);
        else if (choice === "discard")
            action();
        else if (cancelled)
            cancelled();
    }

    objectName: "toolLeaveDialog"
    title: "Unsaved Changes"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 440
    closePolicy: Popup.NoAutoClose

    contentItem: JText {
        objectName: "question"
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: "Save the changes to \"%1\" before leaving?".arg(dialog.subject)
    }

    // Each choice ends the dialog through finish(), which runs its action.
    footer: JDialogFooter {
        rejectName: "cancelButton"
        rejectText: "Cancel"
        rejectRole: DialogButtonBox.InvalidRole
        onRejectClicked: dialog.finish("cancel")

        acceptName: "saveButton"
        acceptText: "Save"
        acceptRole: DialogButtonBox.InvalidRole
        onAcceptClicked: dialog.finish("save")

        JDialogButtonHover {
            objectName: "discardButton"
            text: "Discard"
            DialogButtonBox.buttonRole: DialogButtonBox.InvalidRole
            onClicked: dialog.finish("discard")
        }
    }
}
