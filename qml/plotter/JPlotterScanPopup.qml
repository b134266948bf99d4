pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "PlotterEntryText.js" as PlotterEntryText

// "Scan for Plotters": a short scan of the local network and the plotters it
// finds; choosing one makes it the Wi-Fi plotter and connects to it. A
// plotter that isn't found can be reached by its typed address; a scan that
// can't run says why. "Enter IP…" opens it for the address alone.
JMessageDialog {
    id: popup

    property JPlotterDiscovery discovery: App.plotterDiscovery
    property JNetworkManager manager: App.networkManager
    property JSettings settings: App.settings
    readonly property int scanTimeoutMs: 10000
    readonly property bool scanning: discovery !== null && discovery.scanning
    readonly property var entries: discovery ? discovery.discoveredPlotters : []
    readonly property string problem: discovery ? discovery.problem : ""
    // Opened by "Enter IP…": no scan, only the address.
    property bool addressOnly: false

    function scan() {
        addressOnly = false
        discovery.startTimedScan(scanTimeoutMs)
        open()
    }

    function enterAddress() {
        addressOnly = true
        open()
    }

    function choose(entry) {
        settings.plotterIP = entry.ipAddress
        manager.reconnectFromOffline()
        discovery.stopScan()
        close()
    }

    objectName: "plotterScanPopup"
    title: addressOnly ? qsTr("Connect to Your Plotter") : qsTr("Scan for Plotters")
    closeButtonVisible: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    footer: null

    contentItem: ColumnLayout {
        spacing: 8

        JText {
            objectName: "scanStatusText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            visible: !popup.addressOnly && (popup.scanning || popup.entries.length === 0 || popup.problem !== "")
            text: popup.scanning ? qsTr("Scanning for plotters...")
                                 : popup.problem !== "" ? popup.problem : qsTr("No plotters found on this network.")
        }

        Repeater {
            model: popup.addressOnly ? [] : popup.entries

            ItemDelegate {
                id: scanRow
                required property var modelData
                objectName: "scanRow"
                Layout.fillWidth: true
                // Names come from the network.
                contentItem: JText {
                    objectName: "scanRowText"
                    textFormat: Text.PlainText
                    text: PlotterEntryText.rowText(scanRow.modelData)
                }
                onClicked: popup.choose(modelData)
            }
        }

        JPlotterAddressEntry {
            objectName: "scanAddressEntry"
            Layout.fillWidth: true
            manager: popup.manager
            settings: popup.settings
            onConnectRequested: {
                if (popup.discovery)
                    popup.discovery.stopScan()
                popup.close()
            }
        }
    }
}
