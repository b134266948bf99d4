pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi
import "PlotterAddress.js" as PlotterAddress

// The setup wizard's third page: sending the settings, restarting the
// plotter and finding it on the network, one phase at a time.
ColumnLayout {
    id: page

    required property var wizard
    readonly property int phase: wizard.phase

    function inPhase(p) {
        return page.phase === p
    }

    spacing: 12

    Connections {
        target: page.wizard
        function onPagesReset() {
            manualAddress.text = ""
        }
    }

    // ConnectUsb: waiting for the plotter on USB.
    JPlotterSetupWizardUsbStatus {
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.ConnectUsb)
        wizard: page.wizard
    }

    // Sending.
    ColumnLayout {
        objectName: "sendingSection"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Sending)
        spacing: 8

        JText {
            objectName: "sendingText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: page.wizard.useSDCard ? qsTr("Creating your WiFi setup file…")
                                        : qsTr("Sending your settings to the plotter…")
        }

        Repeater {
            objectName: "sendingSteps"
            model: page.wizard.useSDCard ? [] : [qsTr("WiFi Mode"), qsTr("Hostname"), qsTr("SSID"), qsTr("Password")]

            RowLayout {
                required property int index
                required property string modelData
                readonly property bool done: page.wizard.settingSuccesses > index
                spacing: 8

                Rectangle {
                    width: 10
                    height: 10
                    radius: 5
                    color: parent.done ? Theme.toneBlue : Theme.toneL3
                }

                JText {
                    text: parent.modelData
                    color: parent.done ? Theme.toneD1 : Theme.toneD3
                }
            }
        }
    }

    // Sent.
    ColumnLayout {
        objectName: "sentSection"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Sent)
        spacing: 8

        Text {
            text: qsTr("Your settings are saved")
            font: Theme.sectionTitle
            color: Theme.toneD1
        }

        JText {
            objectName: "sentInstructions"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: page.wizard.serialOpen
                  ? qsTr("Reboot your plotter now to join your network.")
                  : qsTr("Save your WiFi setup file, copy it onto the plotter's microSD card as wifi_setup.txt, then reboot the plotter.")
        }

        RowLayout {
            spacing: 12

            JDialogButtonHover {
                objectName: "rebootPlotterButton"
                visible: page.wizard.serialOpen
                text: qsTr("Reboot Plotter")
                onClicked: page.wizard.rebootPlotter()
            }

            JDialogButtonHover {
                objectName: "sentSaveFileButton"
                visible: !page.wizard.serialOpen && page.wizard.useSDCard
                text: qsTr("Save File")
                onClicked: page.wizard.cardSend()
            }

            JDialogButtonHover {
                objectName: "plotterRebootedButton"
                visible: !page.wizard.serialOpen && page.wizard.settingSuccesses > 0
                text: qsTr("Plotter Rebooted")
                onClicked: page.wizard.startRebootWait()
            }
        }
    }

    // A save of the setup file that was cancelled or failed can be tried again.
    JDialogButtonHover {
        objectName: "retrySaveFileButton"
        visible: page.inPhase(JPlotterSetupWizard.Sending) && page.wizard.useSDCard
                 && !page.wizard.serialOpen && !page.wizard.saveDialogOpen
                 && page.wizard.setupFileContent.length > 0
        text: qsTr("Save File")
        onClicked: page.wizard.cardSend()
    }

    JText {
        objectName: "saveProblemText"
        Layout.fillWidth: true
        visible: text.length > 0 && (page.inPhase(JPlotterSetupWizard.Sending) || page.inPhase(JPlotterSetupWizard.Sent))
        wrapMode: Text.Wrap
        color: Theme.toneTangerine
        text: page.wizard.saveProblem
    }

    // Rebooting and Searching.
    JText {
        objectName: "rebootingText"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Rebooting)
        wrapMode: Text.Wrap
        text: qsTr("Rebooting your plotter…")
    }

    ColumnLayout {
        objectName: "searchingSection"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Searching)
        spacing: 8

        JText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Searching for your plotter on your network…")
        }

        JText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.toneD2
            text: qsTr("This can take up to a minute after a reboot.")
        }
    }

    // NotFound.
    ColumnLayout {
        objectName: "notFoundSection"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.NotFound)
        spacing: 8

        RowLayout {
            spacing: 8

            Text {
                text: qsTr("Plotter not found on your network")
                font: Theme.sectionTitle
                color: Theme.toneD1
            }

            JRichToolTip {
                objectName: "plotterNotFoundTip"
                tooltipId: "plotter-not-found"
            }
        }

        JText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Your plotter may be online but unreachable from this computer.")
        }

        RowLayout {
            visible: !page.wizard.manualEntryOpen
            spacing: 12

            JDialogButtonHover {
                objectName: "retrySearchButton"
                text: qsTr("Retry")
                onClicked: page.wizard.startSearch()
            }

            JDialogButtonHover {
                objectName: "switchToUsbButton"
                text: qsTr("Switch to USB")
                onClicked: page.wizard.switchToUsb()
            }

            JDialogButtonHover {
                objectName: "enterIpButton"
                text: qsTr("Enter IP address manually")
                onClicked: page.wizard.manualEntryOpen = true
            }
        }

        JText {
            visible: page.wizard.manualEntryOpen
            text: qsTr("Plotter IP Address")
        }

        RowLayout {
            visible: page.wizard.manualEntryOpen
            spacing: 12

            TextField {
                id: manualAddress
                objectName: "manualIpField"
                Layout.preferredWidth: 240
                selectByMouse: true
                font: Theme.descriptionText
                placeholderText: qsTr("e.g., 192.168.1.100")
            }

            JDialogButtonHover {
                objectName: "useAddressButton"
                enabled: manualAddress.text.length >= 7 && PlotterAddress.problem(manualAddress.text) === ""
                text: qsTr("Use This Address")
                onClicked: page.wizard.useManualAddress(manualAddress.text)
            }
        }
    }

    // Found.
    Rectangle {
        objectName: "foundCard"
        Layout.fillWidth: true
        implicitHeight: foundColumn.implicitHeight + 32
        visible: page.inPhase(JPlotterSetupWizard.Found)
        radius: 6
        color: Theme.toneL1
        border.color: Theme.toneL3

        ColumnLayout {
            id: foundColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            Text {
                objectName: "foundTitle"
                text: page.wizard.manualIp ? qsTr("Using %1").arg(page.wizard.foundIP) : qsTr("Your plotter is ready")
                textFormat: Text.PlainText
                font: Theme.sectionTitle
                color: Theme.toneD1
            }

            GridLayout {
                columns: 2
                columnSpacing: 16

                JText {
                    text: qsTr("Name")
                    color: Theme.toneD2
                }
                JText {
                    objectName: "foundName"
                    textFormat: Text.PlainText
                    text: page.wizard.plotterName
                }
                JText {
                    text: qsTr("IP Address")
                    color: Theme.toneD2
                }
                JText {
                    objectName: "foundAddress"
                    textFormat: Text.PlainText
                    text: page.wizard.foundIP
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Found)
        spacing: 8

        JText {
            text: qsTr("Select Connect below to start.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            JText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.toneD2
                text: qsTr("Tip: keep the USB cable handy for large files. You can switch transports any time from the upload menu.")
            }

            JRichToolTip {
                objectName: "wifiVsUsbSpeedTip"
                tooltipId: "wifi-vs-usb-speed"
            }
        }
    }

    // Error.
    ColumnLayout {
        objectName: "errorSection"
        Layout.fillWidth: true
        visible: page.inPhase(JPlotterSetupWizard.Error)
        spacing: 8

        Text {
            text: qsTr("Some settings didn't send")
            font: Theme.sectionTitle
            color: Theme.toneD1
        }

        JText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("We sent some of your settings before the connection failed, so your plotter may be partly configured. Try again, or set it up with an SD card file.")
        }

        JText {
            objectName: "sendFailureText"
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.toneD2
            text: page.wizard.sendFailure
        }

        JDialogButtonHover {
            objectName: "tryAgainButton"
            text: qsTr("Try Again")
            onClicked: page.wizard.startSend()
        }
    }

    Item {
        Layout.fillHeight: true
    }
}
