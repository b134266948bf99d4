import QtQuick
import RivvelVantor

// The document controller's interface test runs only where a controller is
// published; the shared controls' run scans this folder too and has none.
Item {
    Loader {
        active: !!App.svgConverter
        source: "DocumentControllerInterfaceCase.qml"
    }
}
