import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../controls"
import "PlotterEntryText.js" as PlotterEntryText

// The plotters found on the local network, shown while no plotter is
// connected, and the plotter's address to type when it isn't found. Names
// come from the network: shown as plain text.
ColumnLayout {
    id: list

    readonly property var discovery: typeof plotterDiscovery !== "undefined" ? plotterDiscovery : null
    readonly property var entries: discovery ? discovery.discoveredPlotters : []
    readonly property bool discoveryMissing: discovery !== null && !discovery.available
    // Why the last scan couldn't run, when it couldn't.
    readonly property string discoveryProblem: discovery !== null && discovery.available ? discovery.problem : ""

    function connectTo(ipAddress) {
        if (typeof Settings !== "undefined" && Settings)
            Settings.plotterIP = ipAddress
        if (typeof networkManager !== "undefined" && networkManager)
            networkManager.reconnectFromOffline()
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
            objectName: "discoveredRow"
            spacing: 12
            Layout.fillWidth: true

            JText {
                objectName: "discoveredRowText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: PlotterEntryText.rowText(modelData)
            }

            Button {
                objectName: "discoveredConnectButton"
                text: qsTr("Connect")
                onClicked: list.connectTo(modelData.ipAddress)
            }
        }
    }

    JPlotterAddressEntry {
        objectName: "discoveredAddressEntry"
        Layout.fillWidth: true
    }
}
