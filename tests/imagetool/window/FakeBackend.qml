import QtQuick
import RivvelVantor

// The real backend with its runs, exports and loads replaced by records, and
// its running state and estimate under the test's control.
PictorineBackend {
    property bool isProcessing: false
    property string svgOutput: ""
    property string imagePath: ""
    property bool detailCacheValid: false
    property var estimate: ({ "estimatedSeconds": 0, "complexityLevel": "low", "totalCells": 1200,
                              "gridWidth": 30, "gridHeight": 40 })
    property var calls: []
    // Recorded without notifying: the paper size bindings call the preset functions.
    readonly property var presetIndicesAsked: []

    function record(call) {
        calls = calls.concat([call])
    }
    function count(call) {
        return calls.filter(c => c === call).length
    }
    function processImage() { record("processImage") }
    function processDetailTraceOnly() { record("processDetailTraceOnly") }
    function hasValidDetailTraceCache() { return detailCacheValid }
    function estimateProcessingComplexity() { return estimate }
    function cancelProcessing() { record("cancelProcessing") }
    function loadImage(path) { record("loadImage " + path) }
    function exportSVG(path) { record("exportSVG " + path) }
    function exportSVGAndLoadInVantor(path) { record("exportSVGAndLoadInVantor " + path) }
    function getPaperPresetWidth(index) {
        presetIndicesAsked.push(index)
        return [215.9, 279.4, 431.8, 558.8, 228.6, 304.8, 457.2, 609.6, 762.0, 558.8, 1828.8, 210.0, 297.0, 420.0,
                594.0, 841.0][index] || 215.9
    }
    function getPaperPresetHeight(index) {
        presetIndicesAsked.push(index)
        return [279.4, 431.8, 558.8, 863.6, 304.8, 457.2, 609.6, 914.4, 1066.8, 762.0, 609.6, 297.0, 420.0, 594.0,
                841.0, 1189.0][index] || 279.4
    }
}
