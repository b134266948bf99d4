import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import RivvelVantor

// The control tab's machine page: the plotter card while a plotter is
// connected or known, the connection error banner on its own while the card
// is hidden, and the plotters found on the network while nothing is
// connected. The main window (`host`) provides the homing capability, the
// toast, the upload picker and the unplotted-batch question.
ColumnLayout {
    id: panel

    property JNetworkManager manager: App.networkManager
    property var host: Window.window
    readonly property bool serialOpen: manager !== null && manager.serialOpen
    readonly property bool stateUnknown: manager === null || manager.machineStat === "Unknown"
    readonly property alias card: plotterCard

    function callHost(name, argument) {
        if (host && typeof host[name] === "function")
            host[name](argument)
    }

    objectName: "machinePanel"
    spacing: 12

    JPlotterCard {
        id: plotterCard
        Layout.fillWidth: true
        manager: panel.manager
        visible: panel.serialOpen || !panel.stateUnknown
        machineCanHome: panel.host !== null && panel.host.machineCanHome === true
        selectUploadAfterListing: panel.host !== null && panel.host.selectUploadAfterListing === true
        onUploadSelectionDone: {
            if (panel.host)
                panel.host.selectUploadAfterListing = false
        }
        onToastRequested: text => panel.callHost("showToast", text)
        onUploadFileRequested: panel.callHost("openUploadFilePicker")
        onQueueUnplottedRequested: panel.callHost("openQueueUnplottedDialog")
    }

    JConnectionErrorBanner {
        objectName: "loneErrorBanner"
        Layout.fillWidth: true
        manager: panel.manager
        visible: !plotterCard.visible && manager !== null && manager.connectionErrorNeedsAttention
    }

    JPlotterSelector {
        Layout.fillWidth: true
        visible: count > 0
    }

    JDiscoveredPlottersList {
        objectName: "discoveredPlotters"
        Layout.fillWidth: true
        visible: !panel.serialOpen && panel.stateUnknown
    }
}
