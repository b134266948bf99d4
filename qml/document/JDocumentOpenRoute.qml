import QtQuick
import RivvelVantor

// The one way an open reaches the window. While the template editor is open
// the open waits for it to close; an open that would replace the document
// asks first when that loses work; then `open` carries it out.
//
// Kinds and their arguments: "fileOpen" [path], "folderOpen" [paths],
// "clipboard" [file URL the clipboard opener wrote], "pictorine" [the image
// tool's drawing], "projectOpen" [bundle URL], "mergeCsv" and "mergePackage"
// [the merge request's values, in the order of the file-open handler's signals].
Item {
    id: route

    property RvModalRegistry registry: null
    property ProjectFileManager projects: null
    property RvClipboardOpener clipboardSource: null
    property JSettings settings: null
    // Raster images go to the image tool first; they replace nothing yet.
    property var isImage: path => false

    signal open(string kind, var args)

    // False when the open waits for the template editor to close.
    function request(kind, args) {
        if (registry && registry.deferWhileEditing(kind, args))
            return false
        if (!asksBeforeReplacing(kind, args)) {
            open(kind, args)
            return true
        }
        const path = String(args[0])
        question.ask({"kind": kind, "args": args}, path.substring(path.lastIndexOf("/") + 1),
                     projects.hasUnsavedAuthoredWork, kind === "pictorine")
        return true
    }

    // An applied template on the open document is named before the clipboard
    // is read; the open that follows then asks nothing more.
    function openFromClipboard() {
        if (projects
                && projects.clipboardOpenPrompt() === ProjectFileManager.ReplacePrompt.TemplateWarning) {
            question.ask({"kind": "readClipboard", "args": []}, "", true, false)
            return
        }
        clipboardSource.openFromClipboard()
    }

    function asksBeforeReplacing(kind, args) {
        if (!projects || ["fileOpen", "folderOpen", "clipboard", "pictorine"].indexOf(kind) < 0
                || args.some(path => route.isImage(path)))
            return false
        return kind === "clipboard" ? projects.clipboardReplaceNeedsConfirmation()
                                    : projects.replaceNeedsConfirmation()
    }

    JReplaceDocumentDialog {
        id: question

        objectName: "replaceDocumentDialog"
        settings: route.settings
        onConfirmed: pending => {
            if (pending.kind === "readClipboard") {
                route.projects.confirmClipboardOpen()
                route.clipboardSource.openFromClipboard()
            } else {
                route.open(pending.kind, pending.args)
            }
        }
    }
}
