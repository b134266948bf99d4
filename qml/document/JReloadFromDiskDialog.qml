import QtQuick
import RivvelVantor
import RivvelVantorUi

// "Reload file from disk" and "Reload all files from disk". The project
// manager decides the one question a reload asks: a document whose original
// is gone is refused, an applied template (which a reload drops) is named,
// and reloading every file asks before it replaces unsaved authored work.
JMessageDialog {
    id: dialog

    property SvgConverter converter: null
    property ProjectFileManager projects: null
    property bool allFiles: false
    property int prompt: ProjectFileManager.ReplacePrompt.None

    function reload(all) {
        if (!converter)
            return
        const answer = projects ? projects.reloadPrompt(all) : ProjectFileManager.ReplacePrompt.None
        allFiles = all
        if (answer === ProjectFileManager.ReplacePrompt.Refused) {
            converter.reportReloadRefusal(all)
        } else if (answer === ProjectFileManager.ReplacePrompt.None) {
            carryOut()
        } else if (answer === ProjectFileManager.ReplacePrompt.TemplateWarning
                   || (answer === ProjectFileManager.ReplacePrompt.ReplaceConfirm && all)) {
            prompt = answer
            open()
        }
    }

    function carryOut() {
        console.info(allFiles ? "Reloading all files from disk" : "Reloading the file from disk")
        if (allFiles)
            converter.reloadAllFiles()
        else
            converter.reloadCurrentFile(false)
    }

    objectName: "reloadFromDiskDialog"
    title: prompt === ProjectFileManager.ReplacePrompt.TemplateWarning ? qsTr("Remove Page Template?")
                                                                       : qsTr("Unsaved Changes")
    textFormat: Text.PlainText
    text: {
        if (prompt !== ProjectFileManager.ReplacePrompt.TemplateWarning)
            return qsTr("A page template you applied isn't saved in a project yet. "
                        + "Reloading all files from disk replaces it. Reload anyway?")
        if (allFiles)
            return qsTr("A page template is applied to an open document. Reloading from disk removes it. "
                        + "Reload anyway?")
        const path = converter ? converter.loadedFileString : ""
        return qsTr("The page template applied to \"%1\" is removed when it is reloaded from disk. Reload anyway?")
               .arg(path.substring(path.lastIndexOf("/") + 1))
    }
    footer: JDialogFooter {
        rejectName: "reloadCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "reloadAcceptButton"
        acceptText: qsTr("Reload")
    }
    onAccepted: carryOut()
}
