import QtQuick
import RivvelVantor

// Keeps a dialog in the modal registry while it is shown: the registry holds
// back the opens that arrive meanwhile and closes the dialog when it must.
Connections {
    // The window's registry; a host that has its own (a test's) hands it over.
    property RvModalRegistry registry: App.modalRegistry
    property int kind: RvModalRegistry.ModalKind.UserReview
    // Logged when the dialog shows; the program tests wait for some of these lines.
    property string shownLine: ""

    function onVisibleChanged() {
        if (!registry)
            return
        if (target.visible) {
            registry.registerModal(target, kind)
            if (shownLine !== "")
                console.info(shownLine)
        } else {
            registry.unregister(target)
        }
    }
}
