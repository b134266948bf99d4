import QtQuick
import QtQuick.Controls
import RivvelVantor

// Logs what the process entry published and what the command line brought,
// then quits once the three openable arguments have arrived.
ApplicationWindow {
    id: root

    property var received: []

    function note(line) {
        received.push(line)
        console.log("probe: " + line)
        if (received.length === 3)
            quitTimer.start()
    }

    function loadFileFromStartup(filePath) {
        note("file " + filePath)
    }

    function loadProjectFromStartup(fileUrl) {
        note("project " + fileUrl)
    }

    Connections {
        target: App.fileOpenHandler
        function onUrlSchemeReceived(action, data) {
            root.note("url " + action)
        }
    }

    // Anything that would arrive late still has time to show up.
    Timer {
        id: quitTimer
        interval: 300
        onTriggered: Qt.quit()
    }

    Component.onCompleted: console.log("probe: context " + JSON.stringify({
        displayName: App.displayName,
        version: App.versionText,
        qt: App.qtVersion,
        maxScreenWidth: App.maxScreenWidth,
        aboutIsHtml: App.aboutText.indexOf("<html>") === 0,
        tutorialIsHtml: App.tutorialText.indexOf("<html>") === 0,
        uiScale: App.uiScaleStartup,
        font: Qt.application.font.family + " " + Qt.application.font.pixelSize,
        link: App.networkManager ? App.networkManager.connectionUiState : "none"
    }))
}
