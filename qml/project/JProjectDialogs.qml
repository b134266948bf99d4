import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The project in the main window: saving the working state as one bundle,
// the question about unsaved work before quitting or opening another
// project, and the open with its machine and changes questions.
Item {
    id: projects

    // The window these dialogs fit in, report to and close.
    required property var window
    // Project opens from outside take the window's one open route.
    required property var openRoute

    // Unsaved settings count only for an open project; an applied template always.
    readonly property bool projectWorkUnsaved: App.projectManager !== null
        && (App.projectManager.hasUnsavedAuthoredWork
            || (App.projectManager.hasUnsavedChanges && App.projectManager.currentProjectPath !== ""))
    property bool quitWithoutSaving: false
    // Set while the clipboard opener's refusal of a copied project is on its way.
    property bool clipboardProjectRefusalPending: false

    readonly property alias saveProjectDialog: saveProjectDialog
    readonly property alias openProjectDialog: openProjectDialog

    // A project without a file yet asks where to go.
    function saveProject() {
        if (App.projectManager.currentProjectPath === "")
            saveProjectDialog.openForProject()
        else
            App.projectManager.saveCurrentProject()
    }

    JSaveFileDialog {
        id: saveProjectDialog
        objectName: "saveProjectDialog"

        // Starts beside the open project, else beside the document, named after it.
        function openForProject() {
            let base = App.projectManager.currentProjectPath
            if (base === "" && App.svgConverter && App.svgConverter.fileCount > 0)
                base = App.svgConverter.loadedFileString
            const slash = base.lastIndexOf("/")
            if (slash > 0) {
                const name = base.substring(slash + 1)
                const dot = name.lastIndexOf(".")
                currentFolder = LocalPath.toUrl(base.substring(0, slash))
                selectedFile = currentFolder + "/" + (dot > 0 ? name.substring(0, dot) : name) + ".rvsp"
            }
            open()
        }
        // The bundle carries the session log unless the user turned that off in the settings.
        readonly property bool includesSupportInfo: App.settings !== null && App.settings.includeSupportInfo
        title: includesSupportInfo ? qsTr("Save Project (includes support info: the session log)")
                                   : qsTr("Save Project")
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("Rivvel Vantor project (*.rvsp)")]
        defaultSuffix: "rvsp"

        // The outcome comes back through the manager's signals.
        onChosen: path => App.projectManager.saveProject(LocalPath.toUrl(path))
    }

    JModalRegistration {
        target: saveProjectDialog
        shownLine: "Project save dialog shown: " + saveProjectDialog.title
    }

    Connections {
        target: App.projectManager
        ignoreUnknownSignals: true
        function onSaveError(path, category, message) {
            console.warn("Project not saved:", message)
            projects.window.showMessage(qsTr("Can't Save Project"), message)
        }
        function onProjectSaved(path) {
            console.info("Project saved:", path)
            const saved = qsTr("Project saved to %1").arg(path.substring(path.lastIndexOf("/") + 1))
            const left = projects.placeholderPagesText()
            projects.window.showToast(left === "" ? saved : saved + ". " + left)
        }
    }

    // A placeholder page stands for a drawing the project could not load:
    // there is nothing of it to save, so a save leaves it out and says so.
    function placeholderPagesText() {
        const converter = App.svgConverter
        const numbers = []
        for (let i = 0; converter && i < converter.fileCount; ++i) {
            if (converter.snapshotIsPlaceholder(i))
                numbers.push(i + 1)
        }
        if (numbers.length === 0)
            return ""
        if (numbers.length === 1)
            return qsTr("Page %1 could not be loaded and was not saved.").arg(numbers[0])
        return qsTr("Pages %1 and %2 could not be loaded and were not saved.")
            .arg(numbers.slice(0, -1).join(", ")).arg(numbers[numbers.length - 1])
    }

    function holdQuitForUnsavedWork() {
        if (quitWithoutSaving || !projectWorkUnsaved)
            return false
        quitConfirmDialog.open()
        console.info("Unsaved work question shown")
        return true
    }

    JMessageDialog {
        id: quitConfirmDialog
        objectName: "quitConfirmDialog"
        title: qsTr("Unsaved Changes")
        text: App.projectManager !== null && App.projectManager.hasUnsavedAuthoredWork
              ? qsTr("A page template you applied isn't saved in a project yet. Quit anyway?")
              : qsTr("The project has unsaved changes. Quit anyway?")
        footer: JDialogFooter {
            rejectName: "quitCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "quitSaveButton"
            acceptText: qsTr("Save Project")
            acceptRole: DialogButtonBox.InvalidRole
            onAcceptClicked: {
                quitConfirmDialog.close()
                if (App.projectManager.currentProjectPath === "")
                    saveProjectDialog.openForProject()
                else if (App.projectManager.saveCurrentProject())
                    projects.window.close()
            }

            JDialogButtonHover {
                objectName: "quitDiscardButton"
                text: qsTr("Quit Without Saving")
                onClicked: {
                    quitConfirmDialog.close()
                    projects.quitWithoutSaving = true
                    projects.window.close()
                }
            }
        }
    }

    // Unsaved project work is confirmed away before another project is read.
    function openProject(fileUrl) {
        if (!App.projectManager)
            return
        if (projectWorkUnsaved) {
            projectReplaceDialog.ask(fileUrl)
            return
        }
        App.projectManager.prepareProjectLoad(fileUrl)
    }

    JMessageDialog {
        id: projectReplaceDialog
        objectName: "projectReplaceDialog"

        property string fileUrl: ""

        function ask(url) {
            fileUrl = url
            open()
        }

        title: qsTr("Unsaved Changes")
        text: App.projectManager !== null && App.projectManager.hasUnsavedAuthoredWork
              ? qsTr("A page template you applied isn't saved in a project yet. Open the project anyway?")
              : qsTr("The project has unsaved changes. Open the other project anyway?")
        footer: JDialogFooter {
            rejectName: "projectReplaceCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "projectReplaceOpenButton"
            acceptText: qsTr("Open Anyway")
        }
        onAccepted: App.projectManager.prepareProjectLoad(fileUrl)
    }

    // No changes apply at once; otherwise the user chooses what to load.
    function offerProjectChanges(ready) {
        if (!ready.summary || ready.summary.length === 0) {
            App.projectManager.applyProjectLoad(false)
            return
        }
        projectChangesTable.summary = ready.summary
        projectChangesDialog.projectName = ready.projectName
        projectChangesDialog.choose()
    }

    FileDialog {
        id: openProjectDialog
        objectName: "openProjectDialog"
        title: qsTr("Open Project")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Rivvel Vantor project (*.rvsp)")]
        onAccepted: projects.openProject(selectedFile)
    }

    JModalRegistration {
        target: openProjectDialog
    }

    // Asked first when the project was saved for another machine.
    JMessageDialog {
        id: projectMachineDialog
        objectName: "projectMachineDialog"

        property var ready: null
        property bool answered: false

        function ask(readyProject) {
            ready = readyProject
            answered = false
            text = qsTr("\"%1\" was saved for the %2. The current machine is the %3. Opening it with its settings "
                        + "switches to the %2.").arg(readyProject.projectName)
                   .arg(readyProject.projectMachine).arg(readyProject.currentMachine)
            open()
        }

        title: qsTr("Different Machine")
        textFormat: Text.PlainText
        footer: JDialogFooter {
            rejectName: "projectMachineCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "projectMachineContinueButton"
            acceptText: qsTr("Continue")
        }
        onAccepted: {
            answered = true
            projects.offerProjectChanges(ready)
        }
        onClosed: {
            if (!answered)
                App.projectManager.cancelProjectLoad()
        }
    }

    // What the project changes, and whether to load its settings too; every
    // way of closing it other than the two load buttons cancels the open.
    JMessageDialog {
        id: projectChangesDialog
        objectName: "projectChangesDialog"

        property string projectName: ""
        property bool answered: false

        function choose() {
            answered = false
            open()
        }
        function load(filesOnly) {
            answered = true
            close()
            App.projectManager.applyProjectLoad(filesOnly)
        }

        title: qsTr("Open Project")
        width: Math.min(projects.window.width - 80, 640)
        contentItem: ColumnLayout {
            spacing: 12

            JText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                textFormat: Text.PlainText
                text: qsTr("Opening \"%1\" changes these settings:").arg(projectChangesDialog.projectName)
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(projectChangesTable.implicitHeight, projects.window.height / 2)
                clip: true

                JChangeSummaryTable {
                    id: projectChangesTable
                    objectName: "projectChangesTable"
                    width: projectChangesDialog.availableWidth
                }
            }
        }
        footer: JDialogFooter {
            rejectName: "projectCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "loadFilesAndSettingsButton"
            acceptText: qsTr("Load Files + Settings")
            acceptRole: DialogButtonBox.InvalidRole
            onAcceptClicked: projectChangesDialog.load(false)

            JDialogButtonHover {
                objectName: "openFilesOnlyButton"
                text: qsTr("Open Files Only")
                onClicked: projectChangesDialog.load(true)
            }
        }
        onClosed: {
            if (!answered)
                App.projectManager.cancelProjectLoad()
        }
    }

    Connections {
        target: App.projectManager
        ignoreUnknownSignals: true
        function onProjectLoadReady(projectName, projectMachineName, currentMachineName, changeSummary) {
            const ready = {"projectName": projectName, "projectMachine": projectMachineName,
                           "currentMachine": currentMachineName, "summary": changeSummary}
            if (projectMachineName !== currentMachineName)
                projectMachineDialog.ask(ready)
            else
                projects.offerProjectChanges(ready)
        }
        function onLoadError(path, category, message) {
            console.warn("Project not opened:", message)
            projects.window.showMessage(qsTr("Can't Open Project"), message)
        }
        function onLoadCompletedWithWarnings(path, category, failedSnapshotIndices, message) {
            console.warn("Project opened with warnings:", message)
            projects.window.showMessage(qsTr("Project Opened with Warnings"), message)
        }
        function onProjectLoaded(path) {
            console.info("Project opened:", path, "pages:", App.svgConverter.fileCount)
        }
    }

    Connections {
        target: App.fileOpenHandler
        function onProjectOpenRequested(filePath) {
            projects.openRoute.request("projectOpen", [filePath])
        }
    }

    Connections {
        target: App.clipboardOpener
        function onOpenProjectFile(url) {
            projects.clipboardProjectRefusalPending = true
            projects.openProject(url)
        }
    }
}
