import QtQuick
import RivvelVantor
import RivvelVantorUi

// Told when the files opened together differ in size: each page then got
// its own fit to the paper instead of sharing the current placement.
JQuestionDialog {
    id: dialog

    property SvgConverter converter: null
    property JSettings settings: null

    function tell() {
        if (settings && settings.skipMixedFileSizesWarning)
            return
        skipChecked = false
        open()
    }

    objectName: "mixedFileSizesDialog"
    title: qsTr("Files of Different Sizes")

    text: qsTr("The files you opened have different page sizes, so each page was fitted to the paper "
               + "on its own. Check the placement of each page before you plot.")
    skipObjectName: "skipMixedFileSizesWarning"

    footer: JDialogFooter {
        acceptName: "mixedFileSizesOkButton"
        acceptText: qsTr("OK")
    }

    onClosed: {
        if (skipChecked && settings)
            settings.skipMixedFileSizesWarning = true
    }

    Connections {
        target: dialog.converter
        ignoreUnknownSignals: true
        function onMixedFileSizesDetected() {
            dialog.tell()
        }
    }
}
