import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "PlotterAddress.js" as PlotterAddress

// The plotter's address typed by the user, and "Connect": stores it as the
// Wi-Fi plotter and opens the link to it. Starts with the saved address.
ColumnLayout {
    id: entry

    property JNetworkManager manager: App.networkManager
    property JSettings settings: App.settings
    readonly property string savedAddress: settings && settings.plotterIP !== "0.0.0.0" ? settings.plotterIP : ""
    readonly property string problem: PlotterAddress.problem(field.text)
    // The user has typed since the field was last filled: show what is wrong.
    property bool edited: false

    // The link was asked to connect to this address.
    signal connectRequested(string address)

    function connectTyped() {
        edited = true
        if (problem !== "" || !settings || !manager)
            return
        const address = PlotterAddress.trimmed(field.text)
        settings.plotterIP = address
        manager.reconnectFromOffline()
        connectRequested(address)
    }

    spacing: 4

    JText {
        text: qsTr("Plotter IP Address")
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        TextField {
            id: field
            objectName: "plotterAddressField"
            Layout.preferredWidth: 240
            selectByMouse: true
            font: Theme.descriptionText
            placeholderText: qsTr("e.g., 192.168.1.100")
            text: entry.savedAddress
            onTextEdited: entry.edited = true
            onAccepted: entry.connectTyped()
        }

        Button {
            objectName: "plotterAddressConnectButton"
            text: qsTr("Connect")
            onClicked: entry.connectTyped()
        }
    }

    JText {
        objectName: "plotterAddressProblem"
        Layout.fillWidth: true
        visible: entry.edited && entry.problem !== ""
        wrapMode: Text.Wrap
        color: Theme.toneTangerine
        text: entry.problem
    }
}
