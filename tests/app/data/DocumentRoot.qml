import QtQuick
import QtQuick.Window

// Logs what QML sees of the document controller and the preview geometry,
// then quits.
Window {
    Timer {
        running: true
        interval: 0
        onTriggered: {
            console.log("probe: document " + JSON.stringify({
                pages: svgConverter.pageCount,
                activeFileIndex: svgConverter.activeFileIndex,
                documentMode: svgConverter.documentMode,
                inputFile: svgConverter.inputFile,
                keys: svgConverter.activeCollectionModel.rowCount(),
                renderGroup: bezierGrouping.renderGroup,
                visible: bezierGrouping.getGroupingVisibility("FF0000")
            }))
            Qt.quit()
        }
    }
}
