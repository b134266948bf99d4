import QtQuick
import RivvelVantor

// The template editor as the main window holds it: its window, made while
// the build offers the editor, and the open on the active document.
Item {
    id: host

    // The window the editor stays above, whose toasts say why it can't open
    // and which closes once the editor lets a quit go on.
    required property var window
    // Whether this build offers the template editor.
    property bool available: false

    readonly property JTemplateEditorWindow editorWindow: templateEditorLoader.item

    // Opens the editor on the active document, or says why it can't. A
    // refused open loads nothing and never touches the page preview.
    function open() {
        if (!available || !App.templateEditController
                || !App.svgConverter || !templateEditorLoader.item)
            return
        const reason = App.templateEditController.quickUnavailableReason()
        if (reason !== "") {
            window.showToast(reason)
            return
        }
        if (App.svgConverter.loadedFileString === "" && !App.svgConverter.loadBlankTemplate())
            return
        const session = App.templateEditController.begin(App.svgConverter.activeFileIndex)
        if (!session) {
            window.showToast(App.templateEditController.lastError)
            return
        }
        templateEditorLoader.item.showForSession(session, App.templateEditorSupport.documentLabel(App.svgConverter.activeFileIndex))
    }

    // By its file, so that the editor's files are read only where it is offered.
    Loader {
        id: templateEditorLoader
        objectName: "templateEditorLoader"
        active: host.available
        source: "JTemplateEditorWindow.qml"
        onLoaded: item.support = App.templateEditorSupport

        // What the editor takes from the main window is given from here: Qt
        // 6.4's Loader can't make a component bound to this file's scope.
        Binding {
            target: templateEditorLoader.item
            property: "transientParent"
            value: host.window
            when: templateEditorLoader.item !== null
        }

        Binding {
            target: templateEditorLoader.item
            property: "quitInProgress"
            value: App.quitIntent !== null && App.quitIntent.quitRequested
            when: templateEditorLoader.item !== null
        }

        Connections {
            target: templateEditorLoader.item
            function onShown() {
                App.modalRegistry.registerModal(templateEditorLoader.item, RvModalRegistry.ModalKind.EditorSession)
            }
            function onHidden() {
                App.modalRegistry.unregister(templateEditorLoader.item)
            }
            function onQuitHandlingStarted() {
                App.modalRegistry.setReplaySuspended(true)
            }
            function onQuitResolved(proceed) {
                if (proceed)
                    Qt.callLater(() => host.window.close())
                else
                    App.modalRegistry.setReplaySuspended(false)
            }
        }
    }
}
