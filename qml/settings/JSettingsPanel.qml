import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Settings view: the machine, program options, the job queue, the
// interface scale, support, updates and the two resets. Every switch shows
// and writes one setting.
ScrollView {
    id: panel

    property JSettings settings: App.settings
    property VersionManager machines: App.versionManager
    property PlotterConfigManager machine: App.plotterConfig
    property RvToolLibrary library: App.toolLibrary
    property JVersionUpdater updater: App.versionUpdater
    property RvUploadTransportManager transports: App.uploadTransportManager
    property RvVantorJobQueue jobQueue: App.vantorJobQueue
    // The link's firmware and configuration read-back.
    property JNetworkManager link: App.networkManager
    property var scaleStartup: App.uiScaleStartup.effectivePercent !== undefined ? App.uiScaleStartup
                                                                                       : ({
                                                                                              "effectivePercent": 100,
                                                                                              "developerOverride": false
                                                                                          })
    property int featureLevel: FeatureLevel.current

    readonly property var scalePercents: settings ? settings.allowedUiScalePercents() : []
    readonly property bool scaleAwaitsRestart: settings !== null && settings.uiScalePercent !== scaleStartup.effectivePercent
    readonly property var defaultConfigCandidates: link ? link.defaultConfigCandidates : []
    readonly property alias resetDialog: resetDialog
    readonly property alias factoryResetDialog: factoryResetDialog
    readonly property alias restartDialog: restartDialog
    readonly property alias defaultConfigDialog: defaultConfigDialog

    signal relaunchRequested
    signal supportBundleRequested
    signal updateWindowRequested

    function chooseMachine(row) {
        const id = machines.getMachineIDFromModelIndex(row);
        machines.setSelectedMachine(id);
        // Once more through the current machine, as every selection does.
        if (machine)
            machine.setMachineType(id);
    }

    function chooseScale(row) {
        settings.uiScalePercent = scalePercents[row];
        if (scaleAwaitsRestart)
            restartDialog.open();
    }

    function checkForUpdates() {
        if (updater)
            updater.checkForNewVersionAsync();
        updateWindowRequested();
    }

    function resetSettings() {
        settings.resetAll();
        if (machine)
            machine.setDefaultsForCurrentPlotter();
        // No recorded layout step describes the reset settings.
        if (App.layoutHistory)
            App.layoutHistory.clearAll();
    }

    // Nothing runs after the settings' factory reset: the queue goes first.
    function factoryReset() {
        if (jobQueue)
            jobQueue.clearAllJobs();
        settings.factoryReset();
    }

    contentWidth: availableWidth
    clip: true

    component SectionTitle: Text {
        Layout.fillWidth: true
        Layout.topMargin: 12
        horizontalAlignment: Text.AlignHCenter
        font: Theme.sectionTitle
        color: Theme.toneD2
    }

    component Note: Text {
        Layout.fillWidth: true
        font: Theme.descriptionText
        color: Theme.toneD3
        wrapMode: Text.Wrap
    }

    component PanelButton: Button {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 280
        font: Theme.descriptionText
    }

    // A confirmation that takes the keyboard without preselecting a button:
    // Escape cancels, Tab reaches Cancel first.
    component Confirmation: JMessageDialog {
        id: confirmation

        property string actionText

        textFormat: Text.PlainText
        focus: true

        footer: JDialogFooter {
            rejectName: "cancel"
            rejectText: "Cancel"

            acceptName: "confirm"
            acceptText: confirmation.actionText
        }
    }

    ColumnLayout {
        width: panel.availableWidth - 24
        x: 12
        spacing: 12
        enabled: panel.settings !== null

        SectionTitle {
            text: "MACHINE"
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            JText {
                text: "Machine"
            }
            JComboBoxHover {
                id: machineBox

                objectName: "machineChooser"
                Layout.fillWidth: true
                model: panel.machines ? panel.machines.machineListModel : null
                textRole: "display"
                currentIndex: panel.machines ? panel.machines.machineListModel.currentIndex : -1
                onActivated: index => {
                    currentIndex = Qt.binding(() => panel.machines ? panel.machines.machineListModel.currentIndex : -1);
                    panel.chooseMachine(index);
                }
            }
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "unitsInMM"
            Layout.fillWidth: true
            title: "Show Millimeters"
        }

        JProfileSelector {
            objectName: "profileSelector"
            Layout.fillWidth: true
            featureLevel: panel.featureLevel
        }

        PanelButton {
            objectName: "reloadToolPresets"
            text: "RELOAD TOOL PRESETS"
            enabled: panel.library !== null
            onClicked: panel.library.reloadDefaultGroupings()
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "autoAssignOnToolsetChange"
            Layout.fillWidth: true
            title: "Auto-Assign Tools When the Toolset Changes"
        }

        SectionTitle {
            text: "Program Options"
        }

        GenerationChoice {
            settings: panel.settings
            settingName: "illustratorDpiMode"
            Layout.fillWidth: true
            title: "72-DPI Correction"
            model: ["None", "When identified", "All px documents"]
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "showControl"
            Layout.fillWidth: true
            title: "Show Machine Control Tab"
            tooltipId: "show-machine-control-tab"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "autoConnectUsb"
            Layout.fillWidth: true
            title: "Connect over USB Automatically"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "verifyUploadChecksum"
            Layout.fillWidth: true
            title: "Verify Upload Checksum"
            tooltipId: "verify-upload-checksum"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "autoRecoverUnresponsiveMachine"
            Layout.fillWidth: true
            title: "Recover an Unresponsive Machine"
        }

        // The choice writes the setting; choosing through the transport
        // chooser too re-arms its fall-back notice.
        GenerationChoice {
            objectName: "preferredUploadTransport"
            settings: panel.settings
            settingName: "preferredUploadTransport"
            Layout.fillWidth: true
            title: "Preferred Upload Transport"
            model: ["USB", "WiFi"]
            onEdited: index => {
                if (panel.transports)
                    panel.transports.setPreferredTransport(index);
            }
        }

        SectionTitle {
            text: "QUEUE"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "queuePregenerate"
            Layout.fillWidth: true
            title: "Generate Queued Jobs Ahead"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "vantorQueueAutoStartPlot"
            Layout.fillWidth: true
            title: "Start Plots Automatically"
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "vantorQueueAutoProcess"
            Layout.fillWidth: true
            visible: panel.featureLevel >= FeatureLevel.Private
            title: "Process Queued Jobs Automatically"
        }

        SectionTitle {
            visible: scaleRow.visible
            text: "INTERFACE"
        }

        RowLayout {
            id: scaleRow

            Layout.fillWidth: true
            visible: panel.featureLevel >= FeatureLevel.Private
            spacing: 8

            JText {
                Layout.fillWidth: true
                text: "Interface Scale"
            }
            JComboBoxHover {
                id: scaleBox

                objectName: "uiScalePercent"
                Layout.preferredWidth: 240
                model: panel.scalePercents.map(percent => percent + " %")
                enabled: !panel.scaleStartup.developerOverride
                currentIndex: panel.settings ? panel.scalePercents.indexOf(panel.settings.uiScalePercent) : -1
                onActivated: index => {
                    currentIndex = Qt.binding(() => panel.settings ? panel.scalePercents.indexOf(panel.settings.uiScalePercent) : -1);
                    panel.chooseScale(index);
                }
            }
        }

        Note {
            objectName: "scaleNote"
            visible: scaleRow.visible && text !== ""
            text: panel.scaleStartup.developerOverride ? "Set by QT_SCALE_FACTOR"
                                                       : (panel.scaleAwaitsRestart ? "Takes effect after restart" : "")
        }

        SectionTitle {
            text: "SUPPORT"
        }

        PanelButton {
            objectName: "saveSupportBundle"
            text: "Save Support Bundle..."
            onClicked: panel.supportBundleRequested()
        }

        GenerationToggle {
            settings: panel.settings
            settingName: "includeSupportInfo"
            Layout.fillWidth: true
            title: "Include support info in project files"
        }

        PanelButton {
            objectName: "checkForUpdates"
            text: "CHECK FOR UPDATES"
            onClicked: panel.checkForUpdates()
        }

        SectionTitle {
            text: "RESET"
        }

        PanelButton {
            objectName: "resetSettings"
            text: "RESET SETTINGS"
            onClicked: resetDialog.open()
        }

        PanelButton {
            objectName: "factoryReset"
            text: "FACTORY RESET"
            onClicked: factoryResetDialog.open()
        }

        SectionTitle {
            visible: firmwareLine.visible
            text: "FIRMWARE"
        }

        Note {
            id: firmwareLine

            objectName: "firmwareStatus"
            visible: panel.featureLevel >= FeatureLevel.Dev && panel.link !== null
            text: panel.link ? "Latest firmware %1 (%2), configurations %3".arg(panel.link.latestKnownFirmwareVersion)
                               .arg(panel.link.latestKnownFirmwareChannel === "prerelease" ? "pre-release" : "release")
                               .arg(("" + panel.link.bundledConfigsCommit).substring(0, 7)) : ""
        }

        PanelButton {
            objectName: "uploadDefaultConfig"
            visible: firmwareLine.visible
            text: "UPLOAD DEFAULT CONFIGURATION"
            onClicked: defaultConfigDialog.open()
        }

        Item {
            Layout.preferredHeight: 12
        }
    }

    Confirmation {
        id: resetDialog

        objectName: "resetDialog"
        title: "Reset Settings"
        text: "Set every setting back to its default and take the current machine's values? Tools, toolsets, palettes and profiles are kept."
        actionText: "Reset"
        onAccepted: panel.resetSettings()
    }

    Confirmation {
        id: factoryResetDialog

        objectName: "factoryResetDialog"
        title: "Factory Reset"
        text: "Erase every setting, empty the job queue and delete your own tools, toolsets, palettes and profiles? Vantor then restarts. This can't be undone."
        actionText: "Erase and Restart"
        onAccepted: panel.factoryReset()
    }

    Confirmation {
        id: restartDialog

        objectName: "restartDialog"
        title: "Restart Vantor"
        text: "The new interface scale takes effect after a restart. Restart now?"
        actionText: "Restart"
        onAccepted: panel.relaunchRequested()
    }

    Confirmation {
        id: defaultConfigDialog

        objectName: "defaultConfigDialog"
        title: "Upload Default Configuration"
        actionText: "Upload"
        onAccepted: panel.link.uploadDefaultConfig()

        contentItem: ColumnLayout {
            spacing: 12

            Text {
                objectName: "defaultConfigText"
                Layout.fillWidth: true
                text: "Upload %1 to the plotter? It replaces the plotter's configuration.".arg(panel.link ? panel.link.defaultConfigName : "")
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
                wrapMode: Text.Wrap
            }
            JComboBoxHover {
                objectName: "defaultConfigChoice"
                Layout.fillWidth: true
                visible: panel.defaultConfigCandidates.length >= 2
                model: panel.defaultConfigCandidates
                currentIndex: panel.link ? panel.link.defaultConfigChoice : 0
                onActivated: index => {
                    currentIndex = Qt.binding(() => panel.link ? panel.link.defaultConfigChoice : 0);
                    panel.link.defaultConfigChoice = index;
                }
            }
        }
    }
}
