import QtQuick
import QtQuick.Controls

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
        target: fileOpenHandler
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
        displayName: RVSVGDisplayName,
        version: RVSVGVersion,
        qt: QT_VERSION,
        maxScreenWidth: MaxScreenWidth,
        aboutIsHtml: AboutText.indexOf("<html>") === 0,
        tutorialIsHtml: TutorialText.indexOf("<html>") === 0,
        uiScale: uiScaleStartup,
        font: Qt.application.font.family + " " + Qt.application.font.pixelSize,
        link: networkManager ? networkManager.connectionUiState : "none"
    }))
}
