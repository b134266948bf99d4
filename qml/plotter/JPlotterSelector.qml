import QtQuick
import QtQuick.Controls
import RivvelVantor
import "PlotterEntryText.js" as PlotterEntryText

// The plotters found on the network, one to choose as the Wi-Fi plotter. It
// shows the saved plotter when it was found, else the first one; only a
// choice of the user changes the saved address.
ComboBox {
    id: selector

    property JPlotterDiscovery discovery: App.plotterDiscovery
    property JSettings settings: App.settings
    readonly property var entries: discovery ? discovery.discoveredPlotters : []
    readonly property string savedAddress: settings ? settings.plotterIP : ""

    function savedIndex() {
        if (entries.length === 0)
            return -1
        const found = entries.findIndex(entry => entry.ipAddress === savedAddress)
        return found >= 0 ? found : 0
    }

    objectName: "plotterSelector"
    model: entries.map(entry => PlotterEntryText.rowText(entry))
    currentIndex: savedIndex()
    onActivated: index => {
        settings.plotterIP = entries[index].ipAddress
        currentIndex = Qt.binding(savedIndex)
    }
}
