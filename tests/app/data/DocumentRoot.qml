import QtQuick
import QtQuick.Window
import RivvelVantor

// Logs what QML sees of the document controller and the preview geometry,
// then quits.
Window {
    Timer {
        running: true
        interval: 0
        onTriggered: {
            console.log("probe: document " + JSON.stringify({
                pages: App.svgConverter.pageCount,
                activeFileIndex: App.svgConverter.activeFileIndex,
                documentMode: App.svgConverter.documentMode,
                inputFile: App.svgConverter.inputFile,
                keys: App.svgConverter.activeCollectionModel.rowCount(),
                renderGroup: App.bezierGrouping.renderGroup,
                visible: App.bezierGrouping.getGroupingVisibility("FF0000")
            }))
            Qt.quit()
        }
    }
}
