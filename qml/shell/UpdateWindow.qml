import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import RivvelVantor

// Shows the answer of the version check; it opens itself when a newer
// version is found and offers a new check.
Window {
    id: updateWindow

    // The JVersionUpdater to follow and the URL opener for its links.
    property JVersionUpdater updater: null
    property JUrlOpener opener: null
    property string status: ""
    property bool newVersionAvailable: false

    title: "Rivvel Vantor Updates"
    width: 480
    height: 260
    minimumWidth: 360
    minimumHeight: 200
    flags: Qt.Dialog

    function lastCheck(pattern) {
        return pattern.arg(new Date().toLocaleTimeString(Qt.locale(), Locale.ShortFormat))
    }

    // Links come from the network: only http and https are opened.
    function openLink(link) {
        if (opener)
            opener.openWebLink(link)
    }

    Connections {
        target: updateWindow.updater
        function onNewVersionFound() {
            updateWindow.newVersionAvailable = true
            updateWindow.status = updateWindow.lastCheck("New Version Available!<br>Last check: %1")
            updateWindow.visible = true
        }
        function onNewVersionNotFound() {
            updateWindow.newVersionAvailable = false
            updateWindow.status = updateWindow.lastCheck("Your version is up to date.<br>Last check: %1")
        }
        function onNewVersionError() {
            updateWindow.newVersionAvailable = false
            updateWindow.status = updateWindow.lastCheck("Couldn't check for new version.<br>Last check: %1")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            objectName: "updateStatus"
            Layout.fillWidth: true
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            text: updateWindow.status
        }

        Label {
            objectName: "updateVersions"
            Layout.fillWidth: true
            visible: updateWindow.newVersionAvailable
            text: updateWindow.updater
                  ? "Version " + updateWindow.updater.newVersionSemver
                    + " (you have " + updateWindow.updater.currentVersionSemver + ")"
                  : ""
        }

        Label {
            objectName: "updateReleaseNotesLink"
            visible: updateWindow.newVersionAvailable
            textFormat: Text.StyledText
            text: "<a href=\"notes\">Release notes</a>"
            onLinkActivated: updateWindow.openLink(updateWindow.updater.releaseNotesUrl)
        }

        Label {
            objectName: "updateDownloadLink"
            visible: updateWindow.newVersionAvailable
            textFormat: Text.StyledText
            text: "<a href=\"download\">Download</a>"
            onLinkActivated: updateWindow.openLink(updateWindow.updater.downloadUrl)
        }

        Item { Layout.fillHeight: true }

        Button {
            objectName: "checkForNewVersionButton"
            Layout.alignment: Qt.AlignRight
            text: "Check for new version"
            enabled: updateWindow.updater !== null
            onClicked: updateWindow.updater.checkForNewVersionAsync()
        }
    }
}
