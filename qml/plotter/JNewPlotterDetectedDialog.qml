import QtQuick
import RivvelVantor
import RivvelVantorUi

// A plotter of another model than the chosen machine answered: asks whether
// to switch the machine type to it. A model the user chose to keep is not
// asked about again in this session.
JMessageDialog {
    id: dialog

    property JNetworkManager manager: App.networkManager
    property VersionManager machines: App.versionManager
    property string detectedName: ""
    property string keptName: ""

    objectName: "newPlotterDetectedDialog"
    focus: true
    textFormat: Text.PlainText
    title: qsTr("Different Plotter Detected")
    text: qsTr("The connected plotter is a %1, but Vantor is set up for another machine. Switch the machine type to %1?")
              .arg(detectedName)

    onAccepted: {
        manager.switchToDetectedPlotter()
        // The whole program follows, as a choice in the machine list does:
        // the machine list, the media sizes and the profiles.
        if (machines)
            machines.setSelectedMachine(manager.plotterVersionInt + 1)
    }
    onRejected: keptName = detectedName

    Connections {
        target: dialog.manager

        function onNewHardwareDetected(plotterVers) {
            if (plotterVers === dialog.keptName)
                return
            dialog.detectedName = plotterVers
            dialog.open()
        }
    }

    footer: JDialogFooter {
        rejectName: "keepMachineButton"
        rejectText: qsTr("Keep Current Machine")

        acceptName: "switchMachineButton"
        acceptText: qsTr("Switch to %1").arg(dialog.detectedName)
    }
}
