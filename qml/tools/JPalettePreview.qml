import QtQuick
import RivvelVantor
import RivvelVantorUi

// A palette as the user knows it: its own picture with the wells marked,
// or, without a picture that loads, the generated map of its wells.
Item {
    id: preview

    property RvPaletteWrapper paletteObject: null
    property RvToolLibrary library: App.toolLibrary
    property RvTool selectedTool: null
    property bool forceGenerated: false

    readonly property bool pictureValid: paletteObject !== null && paletteObject.svgFile !== ""
                                         && picture.status === Image.Ready
    readonly property bool hasWells: paletteObject !== null && paletteObject.locationCount > 0
    readonly property bool showsPicture: pictureValid && !forceGenerated
    readonly property bool showsGeneratedMap: !showsPicture && hasWells
    readonly property string message: paletteObject === null ? "Select a palette to preview"
                                                               : (!showsPicture && !hasWells ? "Palette has no locations defined" : "")

    Image {
        id: picture

        objectName: "palettePicture"
        anchors.fill: parent
        visible: preview.showsPicture
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.max(1, width)
        sourceSize.height: Math.max(1, height)
        source: preview.paletteObject && preview.paletteObject.svgFile !== "" ? "qrc:/" + preview.paletteObject.svgFile : ""
    }

    JPaletteColorOverlay {
        objectName: "paletteOverlay"
        anchors.fill: parent
        visible: preview.showsPicture
        paletteObject: preview.showsPicture ? preview.paletteObject : null
        library: preview.library
        selectedTool: preview.selectedTool
        pictureArea: Qt.rect((width - picture.paintedWidth) / 2, (height - picture.paintedHeight) / 2,
                             picture.paintedWidth, picture.paintedHeight)
    }

    JPaletteGenerator {
        objectName: "paletteMap"
        anchors.fill: parent
        visible: preview.showsGeneratedMap
        paletteObject: preview.showsGeneratedMap ? preview.paletteObject : null
        library: preview.library
        selectedTool: preview.selectedTool
    }

    Text {
        objectName: "previewMessage"
        anchors.centerIn: parent
        visible: text !== ""
        text: preview.message
        font: Theme.descriptionText
        color: Theme.toneD3
    }
}
