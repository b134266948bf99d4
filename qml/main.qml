import QtQuick
import QtQuick.Controls
import "components"

ApplicationWindow {
    id: root

    title: "Rivvel Vantor"
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true

    LoadingProgressDialog {
        id: loadingProgressDialog
        objectName: "loadingProgressDialog"
        progress: typeof loadProgress !== "undefined" ? loadProgress : null
    }

    UpdateWindow {
        id: updateWindow
        objectName: "updateWindow"
        updater: typeof VersionUpdater !== "undefined" ? VersionUpdater : null
        opener: typeof urlOpener !== "undefined" ? urlOpener : null
    }
}
