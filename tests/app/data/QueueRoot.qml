import QtQuick
import QtQuick.Window
import RivvelVantor

// Logs what QML sees of the job queue and whether it may make one, then quits.
Window {
    Timer {
        running: true
        interval: 0
        onTriggered: {
            let refusal = ""
            try {
                Qt.createQmlObject("import RivvelVantor\nRvVantorJobQueue {}", this)
            } catch (error) {
                refusal = error.qmlErrors.length > 0 ? error.qmlErrors[0].message : String(error)
            }
            console.log("probe: queue " + JSON.stringify({
                count: App.vantorJobQueue.count,
                accepts: App.vantorJobQueue.canAcceptUserUpload,
                unblocked: App.vantorJobQueue.uploadBlockReason() === RvVantorJobQueue.UploadBlockReason.None,
                unplotted: App.vantorJobQueue.queueUnplottedBlockedReason,
                refusal: refusal
            }))
            Qt.quit()
        }
    }
}
