import QtQuick
import QtTest
import RivvelVantor

TestCase {
    name: "UploadState"

    function test_enumeratorsOfTheLinkManager() {
        compare(UploadState.Verifying, 7)
        compare(UploadState.Idle, 0)
        compare(UploadState.WifiProbeAvailable, 2)
        compare(UploadState.Reconnecting, 3)
        compare(UploadState.UploadRetry, 1)
    }

    function test_cannotBeCreated() {
        let message = ""
        try {
            Qt.createQmlObject("import RivvelVantor; UploadState {}", this, "created")
        } catch (error) {
            message = error.qmlErrors.length > 0 ? error.qmlErrors[0].message : String(error)
        }
        compare(message, "UploadState is a namespace; cannot be instantiated from QML")
    }
}
