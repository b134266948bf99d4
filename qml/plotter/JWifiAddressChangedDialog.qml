import QtQuick
import RivvelVantor
import RivvelVantorUi

// The saved plotter stopped answering, but its network name now leads to
// another address: asks whether to use that address. Nothing changes
// without a yes.
JMessageDialog {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property JSettings settings: App.settings
    property string savedAddress: ""
    property string newAddress: ""

    objectName: "wifiAddressChangedDialog"
    focus: true
    // The addresses come from the network.
    textFormat: Text.PlainText
    title: qsTr("Plotter Address Changed")
    text: qsTr("Your plotter no longer answers at %1, but it was found at %2. Use the new address?")
              .arg(savedAddress).arg(newAddress)

    onAccepted: {
        settings.plotterIP = newAddress
        manager.reconnectFromOffline()
    }

    Connections {
        target: dialog.manager

        function onWifiAddressChangedSuggestion(newIp) {
            dialog.savedAddress = dialog.settings ? dialog.settings.plotterIP : ""
            dialog.newAddress = newIp
            dialog.open()
        }
    }

    footer: JDialogFooter {
        rejectName: "keepAddressButton"
        rejectText: qsTr("Keep %1").arg(dialog.savedAddress)

        acceptName: "useNewAddressButton"
        acceptText: qsTr("Use %1").arg(dialog.newAddress)
    }
}
