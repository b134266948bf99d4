import QtQuick
import QtQuick.Controls
import "../controls"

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

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: dialog.finish("cancel")
        }
        Button {
            objectName: "discardButton"
            text: "Discard"
            onClicked: dialog.finish("discard")
        }
        Button {
            objectName: "saveButton"
            text: "Save"
            highlighted: true
            onClicked: dialog.finish("save")
        }
    }
}
