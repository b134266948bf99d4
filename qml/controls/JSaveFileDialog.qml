import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import RivvelVantor

// The program's save dialog. Its answer is the file the user meant: a typed
// absolute or "~" path stands for itself, a missing folder is said and never
// made, an existing file is replaced only after the user agreed, and Enter
// in the name field saves as the Save button does. Hosts act on `chosen`.
FileDialog {
    id: dialog

    // The local path to write, once the answer holds.
    signal chosen(string path)

    // The answer waiting for the replace question.
    property string pendingPath: ""
    // The user is still answering: the dialog or its replace question is open.
    readonly property bool answering: visible || pendingPath !== ""
    property Item hookedNameField: null
    // The name field was found shown this time and given the keyboard.
    property bool nameFieldOffered: false

    function answer() {
        const path = LocalPath.savePath(selectedFile.toString(), currentFolder.toString())
        const problem = LocalPath.saveProblem(path)
        if (problem !== "") {
            console.info("Save refused:", problem)
            problemDialog.text = problem
            problemDialog.open()
            return
        }
        if (LocalPath.fileExists(path)) {
            pendingPath = path
            replaceDialog.text = qsTr("%1 already exists. Replace it?").arg(path.substring(path.lastIndexOf("/") + 1))
            replaceDialog.open()
            return
        }
        chosen(path)
    }

    // Only shown items count: every dialog of the window keeps its own name
    // field in the same overlay once it has been opened.
    function namedItem(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = namedItem(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The name field stays in the window's overlay after this dialog is
    // gone: what it calls here is let go with the dialog.
    function unhookNameField() {
        if (!hookedNameField)
            return
        hookedNameField.activeFocusChanged.disconnect(sayHookedNameFocus)
        hookedNameField.accepted.disconnect(acceptFromNameField)
        hookedNameField = null
    }

    function sayHookedNameFocus() {
        if (hookedNameField)
            sayNameFocus(hookedNameField)
    }

    // After the field's own editingFinished has taken the typed name.
    function acceptFromNameField() {
        Qt.callLater(() => {
            if (dialog.visible)
                dialog.accept()
        })
    }

    // The built-in dialog's name field lives in the window's overlay, under its root item.
    function hookNameField() {
        let top = parentWindow ? parentWindow.contentItem : null
        while (top && top.parent)
            top = top.parent
        const field = namedItem(top, "fileNameTextField")
        if (!field)
            return
        if (field !== hookedNameField) {
            unhookNameField()
            hookedNameField = field
            widenFooter(field)
            field.activeFocusChanged.connect(sayHookedNameFocus)
            field.accepted.connect(acceptFromNameField)
        }
        if (!field.visible)
            return  // the timer comes back once it is shown
        nameFieldOffered = true
        // A save dialog asks for a name: the keyboard starts there.
        if (field.activeFocus)
            sayNameFocus(field)
        else
            field.forceActiveFocus()
    }

    // The built-in footer gives the name and the filter only what its labels
    // and buttons leave of a narrow dialog: a name hardly shows and a filter
    // is cut ("Support bundle (*"). Both ask for their room, which widens the dialog.
    function widenFooter(field) {
        field.implicitWidth = nameFieldWidth
        const row = field.parent.children
        for (let i = 0; i < row.length; ++i) {
            if (row[i] instanceof ComboBox)
                row[i].implicitContentWidthPolicy = ComboBox.WidestText
        }
    }
    readonly property int nameFieldWidth: 320

    // Said whenever the keyboard reaches or leaves the name, so whoever types knows where it lands.
    function sayNameFocus(field) {
        if (dialog.visible)
            console.info(field.activeFocus ? "Save dialog: the name field has the keyboard"
                                           : "Save dialog: the name field lost the keyboard")
    }

    fileMode: FileDialog.SaveFile
    // The replace question is ours, so that it is asked once, by a dialog that waits for the answer.
    options: FileDialog.DontConfirmOverwrite
    onVisibleChanged: {
        nameFieldOffered = false
        if (visible)
            Qt.callLater(hookNameField)
    }
    onAccepted: answer()
    Component.onDestruction: unhookNameField()

    // The built-in dialog may build its contents later than that on a busy
    // machine: look until this dialog's field is there.
    Timer {
        interval: 100
        repeat: true
        running: dialog.visible && !dialog.nameFieldOffered
        onTriggered: dialog.hookNameField()
    }

    MessageDialog {
        id: problemDialog
        objectName: "saveProblemDialog"
        title: qsTr("Can't Save Here")
        buttons: MessageDialog.Ok
    }

    // Ours rather than the built-in message box, whose buttons did not keep
    // one order from one showing to the next: these follow the platform's
    // order by their roles, every time.
    JMessageDialog {
        id: replaceDialog
        objectName: "saveReplaceDialog"
        parent: dialog.parentWindow ? dialog.parentWindow.contentItem : null
        title: qsTr("Replace File?")
        textFormat: Text.PlainText
        footer: JDialogFooter {
            rejectName: "saveReplaceNoButton"
            rejectText: qsTr("No")
            rejectRole: DialogButtonBox.NoRole
            acceptName: "saveReplaceYesButton"
            acceptText: qsTr("Yes")
            acceptRole: DialogButtonBox.YesRole
        }
        onAccepted: {
            const path = dialog.pendingPath
            dialog.pendingPath = ""
            if (path !== "")
                dialog.chosen(path)
        }
        onRejected: dialog.pendingPath = ""
    }
}
