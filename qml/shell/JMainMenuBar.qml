pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "../templateeditor/TemplateEditorEntry.js" as TemplateEditorEntry

// The main window's menu bar: File with Open Recent and the template
// editor's item while it is offered, Edit, Plotter and Help.
MenuBar {
    id: bar

    // The window whose commands the menus run.
    required property var window
    // The families of dialogs the menus open.
    required property var documents
    required property var projects
    required property var generation
    required property var plotter
    required property var openRoute
    // The list Open Recent shows.
    required property RecentFilesMenu recentFiles
    // The window's actions the menus share with its buttons and shortcuts.
    required property Action saveAction
    required property Action uploadAction
    required property Action batchUploadAction
    required property Action undoAction
    required property Action redoAction
    // Whether this build offers the template editor.
    property bool templateEditorAvailable: false

    readonly property alias fileMenu: fileMenu
    readonly property alias recentMenu: recentMenu
    readonly property alias openFromClipboardAction: openFromClipboardAction

    // Escape closes the open menu through the bar, as a click on its title
    // does: closed under the pointer by the menu itself, Qt's bar stays in
    // its open mode, and the next click on a title only ended that mode.
    // An open submenu closes by itself first.
    delegate: MenuBarItem {
        id: barItem

        Binding {
            target: barItem.menu
            property: "closePolicy"
            value: Popup.CloseOnPressOutside
            when: barItem.menu !== null
        }

        Shortcut {
            sequence: "Escape"
            enabled: {
                const menu = barItem.menu
                if (!menu || !menu.visible)
                    return false
                const current = menu.itemAt(menu.currentIndex)
                return !(current && current.subMenu && current.subMenu.visible)
            }
            onActivated: barItem.triggered()
        }
    }

    JMenu {
        id: fileMenu
        title: qsTr("&File")

        Action {
            text: qsTr("Open...")
            shortcut: "Ctrl+O"
            onTriggered: bar.documents.chooseDocuments()
        }

        Action {
            text: qsTr("Open Project…")
            enabled: App.projectManager !== null
                     && !App.projectManager.isSaving && !App.projectManager.isLoading
            onTriggered: bar.projects.openProjectDialog.open()
        }

        Action {
            id: openFromClipboardAction
            text: qsTr("Open from Clipboard")
            shortcut: "Ctrl+Shift+V"
            onTriggered: bar.openRoute.openFromClipboard()
        }

        JMenu {
            id: recentMenu
            objectName: "recentMenu"
            title: qsTr("Open &Recent")
        }

        MenuItem {
            objectName: "reloadFileMenuItem"
            text: qsTr("Reload file from disk")
            enabled: bar.window.documentLoaded
            onTriggered: bar.documents.reloadFromDiskDialog.reload(false)
        }
        MenuItem {
            objectName: "reloadAllFilesMenuItem"
            text: qsTr("Reload all files from disk")
            visible: bar.window.fileBatchOpen
            height: visible ? implicitHeight : 0
            onTriggered: bar.documents.reloadFromDiskDialog.reload(true)
        }

        // ---- project save ----
        MenuSeparator {}

        Action {
            text: qsTr("Save Project")
            shortcut: "Ctrl+S"
            enabled: App.projectManager !== null && !App.projectManager.isSaving
            onTriggered: bar.projects.saveProject()
        }

        Action {
            text: qsTr("Save Project As…")
            shortcut: "Ctrl+Shift+S"
            enabled: App.projectManager !== null && !App.projectManager.isSaving
            onTriggered: bar.projects.saveProjectDialog.openForProject()
        }
        // ---- end of the project save ----

        // ---- G-code save ----
        MenuSeparator {}

        JMenuItem {
            action: bar.saveAction
            text: qsTr("Save G-code...")
        }
        JMenuItem { action: bar.uploadAction }
        JMenuItem { action: bar.batchUploadAction }
        // ---- end of the G-code save ----

        // ---- Rendered exports ----
        Action {
            text: qsTr("Save SVG as...")
            enabled: App.svgConverter !== null && App.svgConverter.fileCount > 0
            onTriggered: bar.generation.renderedExportDialog.openFor("svg")
        }
        Action {
            text: qsTr("Save Plob as...")
            enabled: App.svgConverter !== null && App.svgConverter.fileCount > 0
            onTriggered: bar.generation.renderedExportDialog.openFor("plob")
        }
        // ---- end of the rendered exports ----

        // ---- quit ----
        MenuSeparator {}

        JMenuItem {
            objectName: "quitMenuItem"
            action: Action {
                text: qsTr("Quit")
                shortcut: "Ctrl+Q"
                // The application's quit: every window is asked to close,
                // so unsaved work is asked about as for the close button.
                onTriggered: Qt.quit()
            }
        }
        // ---- end of quit ----
    }

    JMenu {
        title: qsTr("&Edit")

        JMenuItem { action: bar.undoAction }
        JMenuItem { action: bar.redoAction }
    }

    JMenu {
        title: qsTr("&Plotter")

        Action {
            text: qsTr("Set Up Your Plotter...")
            onTriggered: bar.window.openPlotterSetupWizard()
        }

        Action {
            objectName: "scanForPlottersAction"
            text: qsTr("Scan for Plotters")
            enabled: bar.plotter.scanPopup.discovery !== null && !bar.plotter.scanPopup.scanning
            onTriggered: bar.plotter.scanPopup.scan()
        }

        Action {
            objectName: "enterPlotterAddressAction"
            text: qsTr("Enter IP…")
            onTriggered: bar.plotter.scanPopup.enterAddress()
        }
    }

    JMenu {
        title: qsTr("&Help")

        Action {
            text: qsTr("Save Support Bundle...")
            shortcut: "Ctrl+Shift+D"
            onTriggered: bar.window.openSupportBundleDialog()
        }
    }

    // The menu's rows follow the list: documents, a separator, "Clear Menu".
    QtObject {
        id: recentMenuBuilder

        Component.onCompleted: rebuild()

        function rebuild() {
            while (recentMenu.count > 0)
                recentMenu.takeItem(0).destroy()
            const names = bar.recentFiles.recentFileNames
            for (let i = 0; i < names.length; ++i) {
                if (bar.recentFiles.isSeparator(i))
                    recentMenu.addItem(recentSeparator.createObject(null))
                else if (bar.recentFiles.isClearMenu(i))
                    recentMenu.addItem(recentEntry.createObject(null, {text: qsTr("Clear Menu"), clears: true}))
                else
                    recentMenu.addItem(recentEntry.createObject(null, {text: names[i], row: i}))
            }
        }
    }

    Connections {
        target: bar.recentFiles
        function onRecentFileNamesChanged() {
            recentMenuBuilder.rebuild()
        }
    }

    Component {
        id: recentSeparator
        MenuSeparator {}
    }

    Component {
        id: recentEntry
        MenuItem {
            property int row: -1
            property bool clears: false
            onTriggered: clears ? bar.recentFiles.clearRecentFiles() : bar.window.openRecentFile(row)
        }
    }

    // File > the editor's item, below Open Recent, only while the editor is offered.
    QtObject {
        id: templateEditorMenuEntry

        property var item: null

        function sync() {
            if (bar.templateEditorAvailable && !item) {
                let at = fileMenu.count
                for (let i = 0; i < fileMenu.count; ++i) {
                    if (fileMenu.itemAt(i).subMenu === recentMenu)
                        at = i + 1
                }
                item = templateEditorMenuItem.createObject(null)
                fileMenu.insertItem(at, item)
            } else if (!bar.templateEditorAvailable && item) {
                fileMenu.removeItem(item)
                item = null
            }
        }

        Component.onCompleted: sync()
    }
    onTemplateEditorAvailableChanged: templateEditorMenuEntry.sync()

    Component {
        id: templateEditorMenuItem

        MenuItem {
            objectName: "templateEditorMenuItem"
            text: TemplateEditorEntry.label(App.svgConverter, false)
            enabled: TemplateEditorEntry.canOpen(
                App.templateEditController,
                App.svgConverter)
            onTriggered: bar.window.openTemplateEditor()
        }
    }
}
