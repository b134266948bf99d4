import QtQuick
import RivvelVantor

// One box's strokes on the canvas. The item paints at the view's render
// scale; until the next repaint a zoom is a scale about the page origin.
TemplateBoxItem {
    id: layer

    property TemplateCanvasView view: null

    readonly property real _renderPxPerMm: view ? view.renderPxPerMm : 0

    pxPerMm: _renderPxPerMm
    x: (view ? view.offsetX : 0) + paintRectMm.x * _renderPxPerMm
    y: (view ? view.offsetY : 0) + paintRectMm.y * _renderPxPerMm
    width: paintRectMm.width * _renderPxPerMm
    height: paintRectMm.height * _renderPxPerMm

    transform: Scale {
        origin.x: (layer.view ? layer.view.offsetX : 0) - layer.x
        origin.y: (layer.view ? layer.view.offsetY : 0) - layer.y
        xScale: layer._renderPxPerMm > 0 ? layer.view.pxPerMm / layer._renderPxPerMm : 1
        yScale: xScale
    }
}
