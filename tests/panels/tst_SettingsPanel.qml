import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The settings panel against the real settings, machine selection, tool
// library, update check, job queue and link, the link uploading to the
// simulated controller. The factory reset ends its process, so it runs in a
// child copy of this program.
TestCase {
    id: testCase

    property var panel: null

    name: "SettingsPanel"
    when: windowShown
    visible: true
    width: 700
    height: 1000

    Component {
        id: panelComponent

        JSettingsPanel {
            width: 680
            height: 980
            featureLevel: 2
        }
    }

    SignalSpy {
        id: configUploadSpy

        target: testLink
        signalName: "uploadCfgCompleted"
    }

    // The files the link started uploading.
    QtObject {
        id: uploadLog

        property var names: []
    }

    Connections {
        target: testLink

        function onLastUploadFileNameChanged() {
            if (testLink.lastUploadFileName !== "")
                uploadLog.names = uploadLog.names.concat([testLink.lastUploadFileName]);
        }
    }

    SignalSpy {
        id: versionFoundSpy

        target: App.versionUpdater
        signalName: "newVersionFound"
    }

    SignalSpy {
        id: updateWindowSpy

        signalName: "updateWindowRequested"
    }

    SignalSpy {
        id: relaunchSpy

        signalName: "relaunchRequested"
    }

    SignalSpy {
        id: reloadSpy

        target: App.toolLibrary
        signalName: "defaultGroupingsReloaded"
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.settings.uiScalePercent = 100;
        panel = createTemporaryObject(panelComponent, testCase);
        verify(panel);
        updateWindowSpy.target = panel;
        updateWindowSpy.clear();
        relaunchSpy.target = panel;
        relaunchSpy.clear();
    }

    function cleanup() {
        App.versionManager.setSelectedMachine(1);
    }

    function row(name) {
        const found = findChild(panel, name);
        verify(found, name);
        return found;
    }

    // Shows the row, then clicks the control in it.
    function clickControl(item) {
        waitForRendering(panel);
        panel.contentItem.contentY = 0;
        const point = item.mapToItem(panel.contentItem.contentItem, 0, 0);
        panel.contentItem.contentY = Math.max(0, point.y - 100);
        waitForRendering(panel);
        mouseClick(item);
    }

    // Each switch is bound to its setting by name: a misspelt name shows off
    // and writes nothing.
    function test_everySwitchWritesItsSetting_data() {
        return ["unitsInMM", "autoAssignOnToolsetChange", "showControl", "autoConnectUsb", "verifyUploadChecksum",
                "autoRecoverUnresponsiveMachine", "queuePregenerate", "vantorQueueAutoStartPlot", "vantorQueueAutoProcess",
                "includeSupportInfo"].map(name => ({tag: name}));
    }

    function test_everySwitchWritesItsSetting(data) {
        const toggle = row(data.tag);
        verify(toggle.visible);
        const before = App.settings[data.tag];
        compare(toggle.control.checked, before);
        clickControl(toggle.control);
        compare(App.settings[data.tag], !before);
        compare(toggle.control.checked, !before);
        clickControl(toggle.control);
        compare(App.settings[data.tag], before);
    }

    function test_everyChoiceWritesItsSetting_data() {
        return [{tag: "illustratorDpiMode", index: 2}, {tag: "illustratorDpiMode", index: 1},
                {tag: "preferredUploadTransport", index: 1}, {tag: "preferredUploadTransport", index: 0}];
    }

    function test_everyChoiceWritesItsSetting(data) {
        const choice = row(data.tag);
        choice.control.activated(data.index);
        compare(App.settings[data.tag], data.index);
        compare(choice.control.currentIndex, data.index);
    }

    // The row is the machine's place in the visible list; the selection runs
    // through the version manager and the current machine.
    function test_machineChooser() {
        const chooser = row("machineChooser");
        compare(chooser.count, 6);
        compare(chooser.currentIndex, 0);
        chooser.activated(2);
        compare(App.plotterConfig.machineType, 8);
        compare(App.versionManager.machineListModel.currentIndex, 2);
        compare(chooser.currentIndex, 2);
        chooser.activated(4);
        compare(App.plotterConfig.machineType, 11);
    }

    function test_scale() {
        const scale = row("uiScalePercent");
        compare(scale.currentText, "100 %");
        verify(!row("scaleNote").visible);
        scale.activated(1);
        compare(App.settings.uiScalePercent, 85);
        verify(row("scaleNote").visible);
        compare(row("scaleNote").text, "Takes effect after restart");
        verify(panel.restartDialog.opened);
        panel.restartDialog.accept();
        compare(relaunchSpy.count, 1);

        panel.scaleStartup = {"effectivePercent": 85, "developerOverride": false};
        verify(!row("scaleNote").visible);
        panel.scaleStartup = {"effectivePercent": 125, "developerOverride": true};
        verify(!scale.enabled);
        compare(row("scaleNote").text, "Set by QT_SCALE_FACTOR");
    }

    // A change back to the running scale needs no restart.
    function test_scaleBackToTheRunningOneOffersNoRestart() {
        row("uiScalePercent").activated(3);
        compare(App.settings.uiScalePercent, 100);
        verify(!panel.restartDialog.opened);
    }

    function test_rowsByFlavour_data() {
        return [
            {tag: "public", level: 0, scale: false, profile: false, autoProcess: false, dev: false},
            {tag: "private", level: 1, scale: true, profile: true, autoProcess: true, dev: false},
            {tag: "dev", level: 2, scale: true, profile: true, autoProcess: true, dev: true}
        ];
    }

    function test_rowsByFlavour(data) {
        panel.link = testLink;
        panel.featureLevel = data.level;
        compare(row("uiScalePercent").visible, data.scale);
        compare(row("profileSelector").visible, data.profile);
        compare(row("vantorQueueAutoProcess").visible, data.autoProcess);
        compare(row("firmwareStatus").visible, data.dev);
        compare(row("uploadDefaultConfig").visible, data.dev);
        verify(row("showControl").visible);
    }

    // The line reads what the link knows of the latest firmware and the
    // built-in configurations.
    function test_firmwareLine() {
        panel.link = testLink;
        verify(testLink.latestKnownFirmwareVersion.length > 0);
        compare(testLink.latestKnownFirmwareChannel, "prerelease");
        compare(row("firmwareStatus").text, "Latest firmware %1 (pre-release), configurations %2"
                .arg(testLink.latestKnownFirmwareVersion).arg(testLink.bundledConfigsCommit.substring(0, 7)));
    }

    // The chosen built-in configuration goes to the controller once the dialog is accepted;
    // hardware with one configuration offers no choice.
    function test_defaultConfigurationUpload() {
        panel.link = testLink;
        testLink.toolheadVersionInt = 0;
        testLink.defaultConfigChoice = 0;
        configUploadSpy.clear();
        clickControl(row("uploadDefaultConfig"));
        const dialog = panel.defaultConfigDialog;
        tryVerify(() => dialog.opened);
        const choice = findChild(dialog.contentItem, "defaultConfigChoice");
        verify(choice.visible);
        choice.activated(1);
        compare(testLink.defaultConfigChoice, 1);
        compare(testLink.defaultConfigName, "Canvero1824-RevD.yaml");
        verify(findChild(dialog.contentItem, "defaultConfigText").text.indexOf("Canvero1824-RevD.yaml") >= 0);
        uploadLog.names = [];
        compare(configUploadSpy.count, 0);
        dialog.accept();
        configUploadSpy.wait(5000);
        compare(configUploadSpy.signalArguments[0][0], true);
        compare(uploadLog.names, ["Canvero1824-RevD.yaml"]);
        testLink.defaultConfigChoice = 0;

        App.versionManager.setSelectedMachine(4);
        testLink.toolheadVersionInt = 0;
        compare(testLink.defaultConfigCandidates, ["Rivvel Ovoline (vimmet-d)"]);
        verify(!choice.visible);
        App.versionManager.setSelectedMachine(1);
        testLink.toolheadVersionInt = 0;
    }

    function test_checkForUpdatesAsksAndShowsTheWindow() {
        verify(panelFiles.write(versionDocument, JSON.stringify({"major_version": 9, "minor_version": 1, "patch_version": 2})));
        versionFoundSpy.clear();
        clickControl(row("checkForUpdates"));
        compare(updateWindowSpy.count, 1);
        versionFoundSpy.wait(5000);
        compare(App.versionUpdater.newVersionSemver, "9.1.2");
    }

    function test_reloadToolPresets() {
        reloadSpy.clear();
        clickControl(row("reloadToolPresets"));
        compare(reloadSpy.count, 1);
        compare(reloadSpy.signalArguments[0][0], 6);
    }

    // The machine's own values follow the reset.
    function test_resetTakesTheMachinesValues() {
        App.versionManager.setSelectedMachine(8);
        App.settings.showControl = true;
        App.settings.illustratorDpiMode = 2;
        App.settings.xyFeedrate = 1234;
        clickControl(row("resetSettings"));
        tryVerify(() => panel.resetDialog.opened);
        panel.resetDialog.accept();
        compare(App.settings.showControl, false);
        compare(App.settings.illustratorDpiMode, 0);
        compare(App.settings.xyFeedrate, Math.round(App.plotterConfig.xyFeedrate));
        verify(App.settings.xyFeedrate !== 8000);
    }

    // Nothing runs after the settings' factory reset, so the queue is emptied
    // first: the job queued before it is gone, the store is empty and the
    // program starts again as it was started. Without a queue the reset runs all the same.
    function test_factoryReset_data() {
        return [{tag: "with a queue", queue: true}, {tag: "without a queue", queue: false}];
    }

    function test_factoryReset(data) {
        const run = factoryResets.run(data.queue);
        verify(run.finished);
        compare(run.exitCode, 0);
        verify(run.relaunchedWith, "the program was not relaunched");
        compare(run.relaunchedWith[0], "-input");
        verify(run.relaunchedWith[1].endsWith("FactoryResetRun.qml"));
        compare(run.settingsKeys, []);
        compare(run.queueCount, 0);
    }

    function test_richTooltips_data() {
        return [{tag: "showControl", id: "show-machine-control-tab"}, {tag: "verifyUploadChecksum", id: "verify-upload-checksum"}];
    }

    function test_richTooltips(data) {
        const toggle = row(data.tag);
        compare(toggle.tooltipId, data.id);
        let marker = null;
        for (let i = 0; i < toggle.children.length; ++i) {
            if (toggle.children[i].tooltipId === data.id)
                marker = toggle.children[i];
        }
        verify(marker);
        verify(marker.known);
    }
}
