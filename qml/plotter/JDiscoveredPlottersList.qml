pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "PlotterEntryText.js" as PlotterEntryText

// The plotters found on the local network, shown while no plotter is
// connected, and the plotter's address to type when it isn't found. Names
// come from the network: shown as plain text.
ColumnLayout {
    id: list

    readonly property JPlotterDiscovery discovery: App.plotterDiscovery
    readonly property var entries: discovery ? discovery.discoveredPlotters : []
    readonly property bool discoveryMissing: discovery !== null && !discovery.available
    // Why the last scan couldn't run, when it couldn't.
    readonly property string discoveryProblem: discovery !== null && discovery.available ? discovery.problem : ""

    function connectTo(ipAddress) {
        if (App.settings)
            App.settings.plotterIP = ipAddress
        if (App.networkManager)
            App.networkManager.reconnectFromOffline()
    }

    spacing: 8

    JText {
        objectName: "discoveredHeading"
        text: qsTr("Plotters on network")
        font.bold: true
    }

    JText {
        objectName: "discoveredEmptyText"
        visible: list.entries.length === 0 || list.discoveryProblem !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: list.discoveryMissing
              ? qsTr("Network discovery isn't available in this build.") + " "
                + qsTr("Use \"%1\" to connect to your plotter directly.").arg(qsTr("Enter IP…"))
              : list.discoveryProblem !== "" ? list.discoveryProblem
              : qsTr("No plotters found on this network.")
    }

    Repeater {
        model: list.entries

        RowLayout {
            id: discoveredRow
            required property var modelData
            objectName: "discoveredRow"
            spacing: 12
            Layout.fillWidth: true

            JText {
                objectName: "discoveredRowText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: PlotterEntryText.rowText(discoveredRow.modelData)
            }

            Button {
                objectName: "discoveredConnectButton"
                text: qsTr("Connect")
                onClicked: list.connectTo(discoveredRow.modelData.ipAddress)
            }
        }
    }

    JPlotterAddressEntry {
        objectName: "discoveredAddressEntry"
        Layout.fillWidth: true
    }
}
