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

    readonly property var editorWindow: templateEditorLoader.item

    // Opens the editor on the active document, or says why it can't. A
    // refused open loads nothing and never touches the page preview.
    function open() {
        if (!available || typeof templateEditController === "undefined" || !templateEditController
                || typeof svgConverter === "undefined" || !svgConverter || !templateEditorLoader.item)
            return
        const reason = templateEditController.quickUnavailableReason()
        if (reason !== "") {
            window.showToast(reason)
            return
        }
        if (svgConverter.loadedFileString === "" && !svgConverter.loadBlankTemplate())
            return
        const session = templateEditController.begin(svgConverter.activeFileIndex)
        if (!session) {
            window.showToast(templateEditController.lastError)
            return
        }
        templateEditorLoader.item.showForSession(session, templateEditorSupport.documentLabel(svgConverter.activeFileIndex))
    }

    Loader {
        id: templateEditorLoader
        objectName: "templateEditorLoader"
        active: host.available

        sourceComponent: JTemplateEditorWindow {
            id: editorWindow

            transientParent: host.window
            support: typeof templateEditorSupport !== "undefined" ? templateEditorSupport : null
            quitInProgress: RvQuitIntent.quitRequested

            onShown: modalRegistry.registerModal(editorWindow, RvModalRegistry.ModalKind.EditorSession)
            onHidden: modalRegistry.unregister(editorWindow)
            onQuitHandlingStarted: modalRegistry.setReplaySuspended(true)
            onQuitResolved: proceed => {
                if (proceed)
                    Qt.callLater(() => host.window.close())
                else
                    modalRegistry.setReplaySuspended(false)
            }
        }
    }
}
