import QtQuick
import QtQuick.Dialogs
import LocalPath 1.0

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
    property Item hookedNameField: null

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

    // The built-in dialog's name field lives in the window's overlay, under its root item.
    function hookNameField() {
        let top = parentWindow ? parentWindow.contentItem : null
        while (top && top.parent)
            top = top.parent
        const field = namedItem(top, "fileNameTextField")
        if (!field || field === hookedNameField)
            return
        hookedNameField = field
        // Said once the keyboard reaches the name, so whoever types knows it lands there.
        const sayFocused = () => {
            if (field.activeFocus && dialog.visible)
                console.info("Save dialog: the name field has the keyboard")
        }
        field.activeFocusChanged.connect(sayFocused)
        sayFocused()
        // After the field's own editingFinished has taken the typed name.
        field.accepted.connect(() => Qt.callLater(() => {
            if (dialog.visible)
                dialog.accept()
        }))
    }

    fileMode: FileDialog.SaveFile
    // The replace question is ours, so that it is asked once, by a dialog that waits for the answer.
    options: FileDialog.DontConfirmOverwrite
    onVisibleChanged: {
        if (visible)
            Qt.callLater(hookNameField)
    }
    onAccepted: answer()

    // The built-in dialog may build its contents later than that on a busy
    // machine: look until this dialog's field is there.
    Timer {
        interval: 100
        repeat: true
        running: dialog.visible && !(dialog.hookedNameField && dialog.hookedNameField.visible)
        onTriggered: dialog.hookNameField()
    }

    MessageDialog {
        id: problemDialog
        objectName: "saveProblemDialog"
        title: qsTr("Can't Save Here")
        buttons: MessageDialog.Ok
    }

    MessageDialog {
        id: replaceDialog
        objectName: "saveReplaceDialog"
        title: qsTr("Replace File?")
        buttons: MessageDialog.Yes | MessageDialog.No
        function replace() {
            const path = dialog.pendingPath
            dialog.pendingPath = ""
            if (path !== "")
                dialog.chosen(path)
        }
        onButtonClicked: (button, role) => {
            if (button === MessageDialog.Yes)
                replace()
        }
        onAccepted: replace()
        onRejected: dialog.pendingPath = ""
    }
}
